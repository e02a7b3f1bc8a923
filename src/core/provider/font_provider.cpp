#include "core/provider/font_provider.h"

#include <QCoreApplication>
#include <QFile>
#include <nlohmann/json.hpp>

#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"

namespace {
// A "200" envelope whose data is a non-empty list.
bool isNonEmptyFontList(const HttpResult& r) {
    if (!r.ok || !r.data.is_object()) return false;
    const auto code = r.data.find("code");
    if (code == r.data.end()) return false;
    const std::string text = code->is_string() ? code->get<std::string>() : code->dump();
    const auto data = r.data.find("data");
    return text == "200" && data != r.data.end() && data->is_array() && !data->empty();
}
}  // namespace

FontProvider::FontProvider()
    : currentFont(std::make_shared<FontData>(FontListData{defaultFontName, defaultFontName, std::nullopt})) {
    QFile asset(QStringLiteral(":/") + QLatin1String(kDefaultFontAsset));
    if (asset.open(QIODevice::ReadOnly)) defaultFontBytes = asset.readAll();
    currentFontBytes = defaultFontBytes;
}

QFuture<void> FontProvider::downloadFont(std::shared_ptr<const FontData> font) {
    currentFont = font;
    if (!font) return QtFuture::makeReadyFuture();
    const QString name = font->data.fontName.value_or(QString());
    if (name.isEmpty()) {
        Log::d(QStringLiteral("FontProvider"), QStringLiteral("font without a name"));
        return QtFuture::makeReadyFuture();
    }
    const QString path = GlobalInstance::instance().ensurePreferences().getString(QStringLiteral("font_") + name).value_or(QString());
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        Log::d(QStringLiteral("FontProvider"), QStringLiteral("online font not available: ") + name);
        return QtFuture::makeReadyFuture();
    }
    currentFontBytes = file.readAll();
    return QtFuture::makeReadyFuture();
}

void FontProvider::fetchOnlineFonts(std::function<void()> done) {
    HttpClient::instance().get(HttpApi::getFontList_url(), QCoreApplication::instance(),
                               [done = std::move(done)](HttpResult r) {
                                   if (isNonEmptyFontList(r)) {
                                       GlobalInstance::instance().ensurePreferences().setString(
                                           QString::fromLatin1(kOnlineFontsKey), QString::fromStdString(r.data.dump()));
                                   }
                                   if (done) done();
                               });
}
