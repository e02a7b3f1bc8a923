#pragma once
// The application's font service: the default font, the font current for text editing, the online
// catalogue kept in the preferences, and downloaded fonts loaded for the text layers.
#include <QByteArray>
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/metadata/fontlist_model.h"

#include <QObject>

class FontProvider {
public:
    static constexpr const char* kOnlineFontsKey = "local_fonts_online_key";
    static constexpr const char* kUsedSystemFontsKey = "local_used_system_all_fonts_key";
    static constexpr const char* kSystemFontsCollectKey = "local_system_fonts_collect_list_key";

    static constexpr const char* kDefaultFontAsset = "assets/fonts/Aclonica.ttf";

    // The current font starts as the default "Aclonica" record; `_init` loads the default bytes.
    FontProvider();
    virtual ~FontProvider();
    // Releases the name-display controller.
    virtual void dispose();

    // A path holding "assets/fonts" is read from the application's assets, any other from disk;
    // the future holds empty bytes when the file cannot be read.
    static QFuture<QByteArray> loadFont(const QString& path);

    // Fetches the online font list; a "200" reply with a non-empty list is stored whole in the
    // preference "local_fonts_online_key", anything else changes nothing. `done` runs when the
    // request has ended.
    void fetchOnlineFonts(std::function<void()> done = {});

    // The recorded file of a downloaded font, with no network use; else downloads it and ends
    // with nothing (the next call then finds it).
    QFuture<std::optional<QString>> fetchOnlineFont(const QString& urlPath, const QString& fontName);

    // Makes `font` the current font at once; when its file was downloaded before, its bytes become
    // the current font bytes, else the download starts and the bytes stay.
    QFuture<void> downloadFont(std::shared_ptr<const FontData> font);

    // The controller of the current-font-name field (a FontPickerController of the font panels,
    // whose area lies above this one): the field makes it on its first build and registers it.
    QObject* fontNameController() const { return _fontNameController.get(); }
    void setFontNameController(std::unique_ptr<QObject> controller) { _fontNameController = std::move(controller); }

    QString defaultFontName = QStringLiteral("Aclonica");
    QByteArray defaultFontBytes;  // empty until `_init` completes or when the asset cannot be read
    QByteArray currentFontBytes;
    std::shared_ptr<const FontData> currentFont;

private:
    void _init();
    std::unique_ptr<QObject> _fontNameController;
};
