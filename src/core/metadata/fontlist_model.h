#pragma once
// The online font catalogue's records: one font (`FontListData`), the catalogue answer
// (`Fontlist`) and the holder of one font that the font panels pass around and the font provider
// keeps as its current font (`FontData`).
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

struct FontListData {
    // The first three stay in this order: code builds records from {fontName, family, urlPath}.
    std::optional<QString> fontName;
    std::optional<QString> family;
    std::optional<QString> urlPath;
    QString id = QStringLiteral("null");  // any JSON value as text; "null" when missing
    std::optional<QString> language;      // display names, e.g. "English,Deutsch"
    std::optional<QString> suffix;
    std::optional<QString> remark;
    std::optional<QString> cssInfo;
    std::optional<qint64> isSingleLine;
    std::optional<qint64> isCharge;
    QString userId = QStringLiteral("null");
    QString isCollection = QStringLiteral("null");  // "1" favourite, "0" not
    std::optional<QString> logo;
    std::optional<QString> fontLoalPath;  // a local file (system fonts and their favourites)
    std::optional<QString> type;          // "collect": a system-font favourite

    // Throws std::runtime_error when a field holds a JSON type it cannot take.
    static FontListData fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};

// A JSON value as text: strings as they are, anything else as its JSON form ("null" when absent).
QString jsonValueText(const nlohmann::ordered_json* value);

struct Fontlist {
    QString code;
    std::optional<QString> message;
    std::optional<std::vector<FontListData>> data;

    // Records that do not decode are skipped (and logged); the rest keep their order. Throws
    // std::runtime_error when the answer is not an object or "message" / "data" have the wrong type.
    static Fontlist fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};

class FontData {
public:
    explicit FontData(FontListData data = {}) : data(std::move(data)) {}
    FontListData data;
};
