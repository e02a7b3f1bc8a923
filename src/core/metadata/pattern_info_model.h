#pragma once
// A cut mode of the cloud material service. The output board reads it too.
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

struct PatternInfoModel {
    PatternInfoModel() = default;
    // A mode known only by its code (the board's rebuilds need no more).
    explicit PatternInfoModel(QString code) : code(std::move(code)) {}

    std::optional<QString> id;  // sent as `modeId`
    std::optional<QString> createTime;
    std::optional<QString> name;
    // "ORDINARY_CUTTING", "PRINTABLE" (print then cut) or "PAINTING".
    std::optional<QString> code;
    // "CUTTING" or "PAINTING".
    std::optional<QString> type;
    std::optional<QString> status;
    std::optional<QString> remark;

    bool isPrintable() const { return code == QStringLiteral("PRINTABLE"); }

    // Every field takes the text form of its value ("null" when missing or null, remark ""); an
    // entry that is not an object leaves the record empty.
    static PatternInfoModel fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};

namespace CutModeEx {
// The task page in points: A4 for print then cut, the 12-inch mat otherwise.
QList<double> dimensions(const PatternInfoModel& mode);
}  // namespace CutModeEx

namespace TypeStringEx {
// The query value of the cut mode request ("0", "1") to the `type` of its modes.
QString cutModeType(const QString& type);
}  // namespace TypeStringEx
