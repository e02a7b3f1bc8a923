// The storage folder of the translation files, "/i18n/<version>/panel_<language>-<country>.properties":
// the application's own twelve files for any version (a test build has none), so that the download
// at start and on a change of language works offline too.
#include <regex>

#include "devcloud.h"

namespace devcloud {

void Server::addLocaleRoutes() {
    routePrefix("GET", std::string(kLocalePrefix) + "/", [dir = _options.localeDir](Exchange& ex) {
        static const std::regex kFile(R"(^/i18n/[0-9A-Za-z.+_-]*/(panel_[a-z]{2}-[A-Z]{2}\.properties)$)");
        std::smatch m;
        std::string text;
        if (std::regex_match(ex.request.path, m, kFile)) text = readWholeFile(dir + "/" + m[1].str());
        if (text.empty()) {
            ex.json(Json{{"code", "404"}, {"msg", "no such translation"}}, 404);
            return;
        }
        ex.status = 200;
        ex.body = std::move(text);
        ex.headers["content-type"] = "text/plain; charset=utf-8";
    });
}

}  // namespace devcloud
