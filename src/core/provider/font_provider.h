#pragma once
// The application's font holder (the design workspace fills this in).
#include <QByteArray>
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>

#include "core/metadata/fontlist_model.h"

class FontProvider {
public:
    static constexpr const char* kOnlineFontsKey = "local_fonts_online_key";

    static constexpr const char* kDefaultFontAsset = "assets/fonts/Aclonica.ttf";

    // The current font starts as the default "Aclonica" record; both font bytes start as the
    // default font asset's.
    FontProvider();
    virtual ~FontProvider() = default;
    // Releases its text-input controller.
    virtual void dispose() {}

    // Fetches the online font list; a "200" reply with a non-empty list is stored whole in the
    // preference "local_fonts_online_key", anything else changes nothing. `done` runs when the
    // request has ended.
    void fetchOnlineFonts(std::function<void()> done = {});

    // Makes `font` the current font; when its file was downloaded before (the preference
    // "font_<name>" names it) its bytes become the current font bytes, else they stay.
    QFuture<void> downloadFont(std::shared_ptr<const FontData> font);

    QString defaultFontName = QStringLiteral("Aclonica");
    QByteArray defaultFontBytes;  // empty when the font asset cannot be read
    QByteArray currentFontBytes;
    std::shared_ptr<const FontData> currentFont;
};
