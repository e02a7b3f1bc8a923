#pragma once
// The online font catalogue's records: one font (`FontListData`) and the holder of one font that
// the font panels pass around and the font provider keeps as its current font (`FontData`).
#include <QString>
#include <optional>

struct FontListData {
    std::optional<QString> fontName;
    std::optional<QString> family;
    std::optional<QString> urlPath;
};

class FontData {
public:
    explicit FontData(FontListData data = {}) : data(std::move(data)) {}
    FontListData data;
};
