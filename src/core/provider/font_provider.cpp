/*
 * Keeps the bytes of the default and the current font, and registers loaded fonts by family name
 * so that text can use them. The default font is loaded during construction. Choosing another font
 * looks it up among the recorded downloads first and goes to the network only when it is not
 * listed there. The online catalogue is fetched separately and replaces the stored one only after
 * a usable reply.
 */
#include "core/provider/font_provider.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/manager/download_manager.h"
#include "foundation/manager/font_family_registry.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"

namespace {
const QString kFontProviderTag = QStringLiteral("FontProvider");

// A "200" envelope whose data is a non-empty list.
bool isNonEmptyCatalogue(const HttpResult& r) {
    // The type test comes first, since the lookups below expect an object.
    if (!r.ok || !r.data.is_object()) return false;
    const auto code = r.data.find("code");
    if (code == r.data.end()) return false;
    // The code may come as a text or a number: "200" is taken as it is and the number 200 dumps to
    // the same text, so one comparison covers both.
    const std::string text = code->is_string() ? code->get<std::string>() : code->dump();
    const auto data = r.data.find("data");
    return text == "200" && data != r.data.end() && data->is_array() && !data->empty();
}

QByteArray readFontFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

FontProvider::FontProvider() {
    FontListData aclonica;
    aclonica.fontName = defaultFontName;
    aclonica.family = defaultFontName;
    currentFont = std::make_shared<FontData>(aclonica);
    _init();
}

// A virtual call in a destructor reaches this class's own version, not an override. Releasing the
// controller twice does no harm, so an earlier dispose() is fine.
FontProvider::~FontProvider() { dispose(); }

void FontProvider::dispose() {
    _fontNameController.reset();
}

void FontProvider::_init() {
    // The asset is read at once, so text can be drawn from the first frame on.
    const QByteArray bytes = loadFont(QString::fromLatin1(kDefaultFontAsset)).result();
    // Both fields start with the same bytes, so the current font has the default's data until a
    // downloaded one is read.
    defaultFontBytes = bytes;
    currentFontBytes = bytes;
    FontFamilyRegistry::registerFamily(defaultFontName, bytes);
}

// Reads before it returns, so the future is already finished and result() on it does not wait.
// Whatever stands before "assets/fonts" is dropped: "x/assets/fonts/A.ttf" is read from the Qt
// resource ":/assets/fonts/A.ttf".
QFuture<QByteArray> FontProvider::loadFont(const QString& path) {
    if (path.contains(QStringLiteral("assets/fonts")))
        return QtFuture::makeReadyFuture(readFontFile(QStringLiteral(":/") + path.mid(path.indexOf(QStringLiteral("assets/fonts")))));
    return QtFuture::makeReadyFuture(readFontFile(path));
}

QFuture<std::optional<QString>> FontProvider::fetchOnlineFont(const QString& urlPath, const QString& fontName) {
    if (urlPath.isEmpty() || fontName.isEmpty()) {
        Log::d(kFontProviderTag, QStringLiteral("下载地址或字体名称为空: fontName = ") + fontName + QStringLiteral(" ; url = ") + urlPath);
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    Preferences& prefs = GlobalInstance::instance().ensurePreferences();
    const QStringList list = prefs.getStringList(QString::fromLatin1(DownloadManager::kFontListKey)).value_or(QStringList());
    // The name list decides whether a font counts as downloaded. A listed name without a recorded
    // path gives an empty path, not an absent one, and the caller's attempt to open it then fails.
    if (list.contains(fontName)) {
        return QtFuture::makeReadyFuture(
            std::optional<QString>(prefs.getString(QString::fromLatin1(DownloadManager::kFontPathPrefix) + fontName).value_or(QString())));
    }
    return DownloadManager::instance().downloadOnlineFont(urlPath, fontName).then([] { return std::optional<QString>(); });
}

QFuture<void> FontProvider::downloadFont(std::shared_ptr<const FontData> font) {
    // Set before any check, so the selection changes even when the name is empty or the file can't
    // be read; a null font clears it.
    currentFont = font;
    if (!font) return QtFuture::makeReadyFuture();
    const QString name = font->data.fontName.value_or(QString());
    if (name.isEmpty()) {
        Log::d(kFontProviderTag, QStringLiteral("字体名称为空"));
        return QtFuture::makeReadyFuture();
    }
    // The name is captured by value because this may run after downloadFont has returned and its
    // locals are gone.
    auto applyPath = [this, name](const std::optional<QString>& path) {
        if (!path) {
            Log::d(kFontProviderTag, QStringLiteral("在线字体获取失败"));
            return;
        }
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) {
            // The recorded file is gone: the bytes stay and the text operation applies nothing new.
            Log::d(kFontProviderTag, QStringLiteral("在线字体读取失败: ") + *path);
            return;
        }
        currentFontBytes = file.readAll();
        FontFamilyRegistry::registerFamily(name, currentFontBytes);
        Log::d(kFontProviderTag, QStringLiteral("字体解析成功..."));
    };
    QFuture<std::optional<QString>> fetched = fetchOnlineFont(font->data.urlPath.value_or(QString()), name);
    // A recorded font, or a missing address, gives a finished future. Applying it here means the
    // new bytes are in place when the call returns, without waiting for the event loop.
    if (fetched.isFinished()) {
        applyPath(fetched.result());
        return QtFuture::makeReadyFuture();
    }
    // The provider lives as long as the application object, which outlives the event loop's work.
    return fetched.then(QCoreApplication::instance(), applyPath);
}

void FontProvider::fetchOnlineFonts(std::function<void()> done) {
    HttpClient::instance().get(HttpApi::getFontList_url(), QCoreApplication::instance(),
                               [done = std::move(done)](HttpResult r) {
                                   // A failed request, another code or an empty list skips the
                                   // write, so the catalogue stored earlier stays available.
                                   if (isNonEmptyCatalogue(r)) {
                                       GlobalInstance::instance().ensurePreferences().setString(
                                           QString::fromLatin1(kOnlineFontsKey), QString::fromStdString(r.data.dump()));
                                   }
                                   // Runs after the write and on failure too, so the callback can
                                   // read the stored catalogue but can't tell from the call
                                   // whether it is new.
                                   if (done) done();
                               });
}
