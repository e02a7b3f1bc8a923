#pragma once
// The application's font holder (the design workspace fills this in).
#include <QByteArray>
#include <QString>
#include <functional>

class FontProvider {
public:
    static constexpr const char* kOnlineFontsKey = "local_fonts_online_key";

    FontProvider() = default;
    virtual ~FontProvider() = default;
    // Releases its text-input controller.
    virtual void dispose() {}

    // Fetches the online font list; a "200" reply with a non-empty list is stored whole in the
    // preference "local_fonts_online_key", anything else changes nothing. `done` runs when the
    // request has ended.
    void fetchOnlineFonts(std::function<void()> done = {});

    QString defaultFontName = QStringLiteral("Aclonica");
    QByteArray defaultFontBytes;  // empty until the font asset is read
    QByteArray currentFontBytes;
};
