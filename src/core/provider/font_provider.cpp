#include "core/provider/font_provider.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "foundation/config/global_instance.h"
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
