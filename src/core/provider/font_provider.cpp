#include "core/provider/font_provider.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "foundation/config/global_instance.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"

void FontProvider::fetchOnlineFonts() {
    HttpClient::instance().get(HttpApi::getFontList_url(), QCoreApplication::instance(), [](HttpResult r) {
        if (!r.ok || !r.data.is_object()) return;
        const auto code = r.data.find("code");
        if (code == r.data.end()) return;
        const std::string text = code->is_string() ? code->get<std::string>() : code->dump();
        const auto data = r.data.find("data");
        if (text != "200" || data == r.data.end() || !data->is_array() || data->empty()) return;
        GlobalInstance::instance().ensurePreferences().setString(QString::fromLatin1(kOnlineFontsKey),
                                                                 QString::fromStdString(r.data.dump()));
    });
}
