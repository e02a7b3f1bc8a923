#pragma once
// The records of the cloud material service: sizes, brands, material types with their parameter
// entries, and the reply envelopes. Reading is strict: a text is kept, a missing or null value
// leaves the field absent, and any other kind throws JsonDecodeError (the reply then fails).
#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>

#include "core/metadata/pattern_info_model.h"

class JsonDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MaterialSizeModel {
    std::optional<QString> id;
    std::optional<QString> scantlingName;
    std::optional<QString> inch;  // "W*H" in inches
    std::optional<QString> centimeter;
    std::optional<QString> millimeter;
    std::optional<QString> materialType;  // "CutMat" or "CuttingSupplies"

    static MaterialSizeModel fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};

struct MaterialCutVOModel {
    std::optional<QString> materialKey;
    std::optional<QString> value;
    std::optional<QString> materialId;

    static MaterialCutVOModel fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};

struct MaterialInfoModel {
    std::optional<QString> id;
    std::optional<QString> materialName;
    std::optional<QList<MaterialCutVOModel>> materialCutVO;
    std::optional<QString> typeName;
    std::optional<QString> remark;

    static MaterialInfoModel fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};

namespace MaterialInfoEx {
// The value of the first parameter entry under `key`; none without such an entry or a list.
std::optional<QString> materialParameterValue(const MaterialInfoModel& m, const QString& key);
}  // namespace MaterialInfoEx

struct BrandInfoModel {
    std::optional<QString> id;
    std::optional<QString> brandName;  // "OTHER" marks the other-brands entry

    static BrandInfoModel fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};

// Reply envelopes: `code` "200" is success; `data` absent when the reply carried none.
struct MaterialSizeResponseModel {
    std::optional<QString> code;
    std::optional<QList<std::shared_ptr<MaterialSizeModel>>> data;
    static MaterialSizeResponseModel fromJson(const nlohmann::ordered_json& j);
};

struct BrandResponseModel {
    std::optional<QString> code;
    std::optional<QList<std::shared_ptr<BrandInfoModel>>> data;
    static BrandResponseModel fromJson(const nlohmann::ordered_json& j);
};

struct PatternResponseModel {
    std::optional<QString> code;
    std::optional<QList<std::shared_ptr<PatternInfoModel>>> data;
    static PatternResponseModel fromJson(const nlohmann::ordered_json& j);
};

struct MaterialTypeResponseModel {
    std::optional<QString> code;
    std::optional<QList<std::shared_ptr<MaterialInfoModel>>> data;
    static MaterialTypeResponseModel fromJson(const nlohmann::ordered_json& j);
};

namespace MaterialJson {
// The text form of a JSON value as the cloud replies are read: a text as is, a number in decimal,
// "null" for null or missing.
QString textForm(const nlohmann::ordered_json* value);
// The text, or null when absent (how every record writes an absent field).
nlohmann::ordered_json orNull(const std::optional<QString>& v);
}  // namespace MaterialJson
