// The material library: the catalogue that make_material_catalogue generated at build time (list,
// filters, themes, banners, details, download addresses), favourites per account, the SVG files
// and covers, and fixture materials whose download goes wrong in one way each.
#include "devcloud.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace devcloud {

// A missing file and an empty one both give "", and callers treat the two alike. Binary mode keeps
// the bytes as they are on disk.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// DEVCLOUD_CATALOGUE wins over the folder of the build. The routes ask once, when they are added,
// so a later change of the variable has no effect on them.
std::string catalogueDir() {
    if (const char* env = std::getenv("DEVCLOUD_CATALOGUE")) return env;
    return builtCatalogueDir();
}

namespace {

const std::string kFiles = "/files/materials/";

std::string readFile(const std::string& path) { return readWholeFile(path); }

// `success` follows from the code, so the two can't disagree. `data` is always present, as null
// when there is nothing to give, and the HTTP status is set apart from `code`.
Json answer(const std::string& code, const std::string& msg, Json data) {
    Json j;
    j["code"] = code;
    j["msg"] = msg;
    j["data"] = std::move(data);
    j["success"] = code == "200";
    return j;
}

// Empty parts are dropped: "12,,7" gives "12" and "7", and "" gives an empty list, which the list
// route takes as no filter.
std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.push_back(part);
    return out;
}

// Json values compare by type as well as content, so the number 3 does not match the text "3".
// Callers must build `value` in the type the catalogue uses.
bool contains(const Json& list, const Json& value) {
    return list.is_array() && std::find(list.begin(), list.end(), value) != list.end();
}

std::string lowerCase(std::string s) {
    // std::tolower needs a value in the range of unsigned char; a plain char may be negative for
    // the bytes of UTF-8 text.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string query(const Request& r, const char* key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? std::string() : it->second;
}

// The whole text must be a number: "20" gives 20, while "20x" and "abc" give the fallback.
// Negative numbers pass through, so callers set their own lower limit.
int queryInt(const Request& r, const char* key, int fallback) {
    const std::string v = query(r, key);
    if (v.empty()) return fallback;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    return end && *end == '\0' ? static_cast<int>(n) : fallback;
}

// A plain SVG of one rectangle, padded with a comment to at least `size` bytes.
std::string paddedSvg(size_t size) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect x="10" y="10" width="80" height="60" fill="#1ECAD3"/></svg>)";
    // The 7 is the length of "<!--" and "-->" together, which makes a padded result exactly `size`
    // bytes long. The test also keeps the unsigned subtraction from wrapping; a size of 0 gives
    // the bare drawing.
    if (svg.size() + 7 < size) svg += "<!--" + std::string(size - svg.size() - 7, 'x') + "-->";
    return svg;
}

// The catalogue members are filled before the first route is added and only read afterwards, so
// handlers use them without a lock. `mutex` guards `favourites`, the one member that changes while
// the server runs.
struct LibraryState {
    std::mutex mutex;
    Json materials = Json::array();
    Json filters = Json::object();
    Json themes = Json::array();
    Json banners = Json::array();
    std::map<std::string, std::set<std::string>> favourites;  // e-mail -> material ids
    std::string dir;

    // The pointer leads into `materials` and would dangle if that array were ever changed after
    // start. An unknown id gives nullptr.
    const Json* find(const std::string& id) const {
        for (const Json& m : materials)
            if (m.value("id", "") == id) return &m;
        return nullptr;
    }
};

}  // namespace

void Server::addMaterialLibraryRoutes() {
    auto state = std::make_shared<LibraryState>();
    state->dir = catalogueDir();
    // Parsing runs with exceptions off. A missing or broken catalogue gives a value that is no
    // object, the empty defaults stay, and the routes still answer with empty lists.
    const Json catalogue = Json::parse(readFile(state->dir + "/catalogue.json"), nullptr, false);
    if (catalogue.is_object()) {
        state->materials = catalogue.value("materials", Json::array());
        state->filters = catalogue.value("filters", Json::object());
        state->themes = catalogue.value("themes", Json::array());
        state->banners = catalogue.value("banners", Json::array());
    }
    const std::string api = std::string(kMaterial) + "/material";
    // The base address is asked for on each request, not fixed when the routes are added.
    auto files = [this] { return baseUrl() + kFiles; };
    auto cover = [files](const std::string& id) { return files() + "covers/" + id + ".png"; };
    // Takes the mutex itself, and std::mutex can't be locked twice by one thread, so never call
    // this, or listRecord which uses it, with the lock held. It looks up with find() so that a
    // read adds no account.
    auto collected = [this, state](const Request& r, const std::string& id) {
        const std::string email = userOf(r);
        std::lock_guard lock(state->mutex);
        auto it = state->favourites.find(email);
        return !email.empty() && it != state->favourites.end() && it->second.count(id) > 0;
    };
    // `m` is const, and operator[] on a const Json needs the key to exist. Every material in the
    // catalogue must therefore have all the keys read here.
    auto listRecord = [cover, collected](const Request& r, const Json& m) {
        Json j;
        j["id"] = m["id"];
        j["name"] = m["name"];
        j["code"] = m["code"];
        j["price"] = m["price"];
        j["coverPicPath"] = cover(m["id"]);
        j["designType"] = m["designType"];
        j["isFree"] = m["isFree"];
        j["isCollection"] = collected(r, m["id"]) ? 1 : 0;
        return j;
    };
    auto page = [](const Request& r, std::vector<Json> rows, const std::function<Json(const Json&)>& record) {
        // Both values are raised to at least 1, which keeps the start index from going negative
        // and the page count from dividing by zero.
        const int current = std::max(1, queryInt(r, "current", 1));
        const int size = std::max(1, queryInt(r, "size", 20));
        Json records = Json::array();
        // With 45 rows, size 20 and current 3, this runs from 40 to 44. A page past the end gives
        // no records but still the true total.
        for (size_t i = size_t(current - 1) * size; i < rows.size() && i < size_t(current) * size; ++i)
            records.push_back(record(rows[i]));
        Json data;
        data["records"] = std::move(records);
        data["total"] = rows.size();
        data["size"] = size;
        data["current"] = current;
        // Rounds up: 45 rows at 20 a page give (45 + 19) / 20 = 3.
        data["pages"] = (rows.size() + size - 1) / size;
        return data;
    };

    route("GET", api + "/list", [state, page, listRecord](Exchange& ex) {
        const Request& r = ex.request;
        const std::string isFree = query(r, "isFree"), recommend = query(r, "recommendType");
        const auto designTypes = splitList(query(r, "designType"));
        const auto attrIds = splitList(query(r, "attrIds"));
        const std::string key = lowerCase(query(r, "key"));
        std::vector<Json> rows;
        // A material must pass every filter that was sent, and an empty parameter switches its
        // filter off. Within `designType` or `attrIds` one match out of the list is enough.
        for (const Json& m : state->materials) {
            if (!isFree.empty() && std::to_string(m.value("isFree", 0)) != isFree) continue;
            // `recommendTypes` is searched for a number and `attrIds` below for a text, because
            // contains() is strict about types.
            if (!recommend.empty() && !contains(m["recommendTypes"], Json(std::atoi(recommend.c_str())))) continue;
            if (!designTypes.empty() &&
                std::find(designTypes.begin(), designTypes.end(), std::to_string(m.value("designType", 0))) == designTypes.end())
                continue;
            if (!attrIds.empty() && std::none_of(attrIds.begin(), attrIds.end(), [&](const std::string& a) {
                    return contains(m["attrIds"], Json(a));
                }))
                continue;
            if (!key.empty() && lowerCase(m.value("name", "")).find(key) == std::string::npos) continue;
            rows.push_back(m);
        }
        // Any other `sort` value, or none, means newest first. Both sorts are stable, so equal
        // materials keep their catalogue order and don't jump between pages.
        if (query(r, "sort") == "collection") {
            std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) { return a.value("likes", 0) > b.value("likes", 0); });
        } else {
            std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
                // The times are compared as text, which gives date order only while the catalogue
                // writes them with the largest unit first and a fixed width.
                return a.value("createTime", "") > b.value("createTime", "");
            });
        }
        ex.json(answer("200", "success", page(r, std::move(rows), [&](const Json& m) { return listRecord(r, m); })));
    });

    route("GET", api + "/filter/list", [state](Exchange& ex) { ex.json(answer("200", "success", state->filters)); });

    route("GET", api + "/theme/list", [state, cover](Exchange& ex) {
        Json list = Json::array();
        // `t` is a copy that isn't const, so a missing "id" or "name" reads as null. The optional
        // keys further down are left out instead when the theme lacks them.
        for (Json t : state->themes) {
            Json j;
            for (const char* k : {"id", "name"}) j[k] = t[k];
            // A theme's `cover` holds the name of a picture without folder or extension; cover()
            // adds both.
            j["icon"] = cover(t.value("cover", ""));
            for (const char* k : {"description", "mateCount", "sort", "attrIds"})
                if (t.contains(k)) j[k] = t[k];
            list.push_back(std::move(j));
        }
        ex.json(answer("200", "success", list));
    });

    route("GET", api + "/theme/banner-list", [state, files](Exchange& ex) {
        Json list = Json::array();
        for (Json b : state->banners) {
            Json j;
            for (const char* k : {"id", "name"}) j[k] = b[k];
            // Unlike a cover, `picture` gets only the base address in front, so it must bring its
            // own folder and extension.
            j["picPath"] = files() + b.value("picture", "");
            for (const char* k : {"link", "attrIds"})
                if (b.contains(k)) j[k] = b[k];
            list.push_back(std::move(j));
        }
        ex.json(answer("200", "success", list));
    });

    routePrefix("GET", api + "/detail/", [state, cover, collected, api](Exchange& ex) {
        // 8 is the length of "/detail/" and must change together with the route.
        const std::string id = ex.request.path.substr(api.size() + 8);
        const Json* m = state->find(id);
        if (!m) {
            // An unknown id is answered as a success with null data, not as an error.
            ex.json(answer("200", "success", nullptr));
            return;
        }
        Json j;
        j["id"] = (*m)["id"];
        j["name"] = (*m)["name"];
        if (m->contains("description")) j["description"] = (*m)["description"];
        j["price"] = (*m)["price"];
        j["isFree"] = (*m)["isFree"];
        if (m->contains("author")) j["author"] = (*m)["author"];
        j["coverPicPath"] = cover(id);
        // A boolean here, while the list records give 1 or 0 for the same key.
        j["isCollection"] = collected(ex.request, id);
        j["createTime"] = (*m)["createTime"];
        // The same key carries the type's name here and the type's value in the list records.
        j["designType"] = (*m)["designTypeName"];
        ex.json(answer("200", "success", j));
    });

    // Builds the handler for adding or removing. The prefix given must be the very one the route
    // is registered with, since its length is cut from the path to get the id.
    auto favourite = [this, state, api](const std::string& prefix, bool add) {
        return [this, state, prefix, add](Exchange& ex) {
            const std::string email = userOf(ex.request);
            if (email.empty()) {
                ex.json(answer("401", "Not signed in", nullptr), 401);
                return;
            }
            const std::string id = ex.request.path.substr(prefix.size());
            // Checked before anything is stored, so the favourites only ever hold ids from the
            // catalogue.
            if (!state->find(id)) {
                ex.json(answer("500", "No such material", nullptr));
                return;
            }
            std::lock_guard lock(state->mutex);
            if (add) state->favourites[email].insert(id);
            else state->favourites[email].erase(id);
            ex.json(answer("200", "success", nullptr));
        };
    };
    routePrefix("POST", api + "/collect/add-collect/", favourite(api + "/collect/add-collect/", true));
    routePrefix("DELETE", api + "/collect/remove-collect/", favourite(api + "/collect/remove-collect/", false));

    // The favourites list (shown by the cloud space).
    route("GET", api + "/collect/list", [this, state, page, listRecord](Exchange& ex) {
        const std::string email = userOf(ex.request);
        if (email.empty()) {
            ex.json(answer("401", "Not signed in", nullptr), 401);
            return;
        }
        // `mateName`: the cloud space's search text, matched in the name.
        const std::string name = lowerCase(query(ex.request, "mateName"));
        std::vector<Json> rows;
        {
            // The block ends the lock before page() runs, because listRecord reaches collected(),
            // which takes the same mutex; holding it on would deadlock. The rows are copies, in
            // catalogue order rather than the order of marking.
            std::lock_guard lock(state->mutex);
            const auto& ids = state->favourites[email];
            for (const Json& m : state->materials)
                if (ids.count(m.value("id", "")) && lowerCase(m.value("name", "")).find(name) != std::string::npos)
                    rows.push_back(m);
        }
        ex.json(answer("200", "success", page(ex.request, std::move(rows), [&](const Json& m) { return listRecord(ex.request, m); })));
    });

    // Download addresses: the catalogue's own files, and the fixtures.
    routePrefix("GET", api + "/download/", [this, state, files, api](Exchange& ex) {
        // 10 is the length of "/download/" and must change together with the route.
        const std::string id = ex.request.path.substr(api.size() + 10);
        // The special ids are tested before the general "fixture-" rule and the catalogue, either
        // of which could otherwise answer for them.
        if (id == kFixtureEmptyAddress) return ex.json(answer("200", "success", ""));
        if (id == kFixtureRefused) return ex.json(answer("500", "Download refused", nullptr));
        if (id == kFixtureFileUrl) return ex.json(answer("200", "success", "file:///etc/hostname"));
        // Any id with this prefix gets an address without a lookup. Whether something is served
        // there is decided by the file route below.
        if (id.rfind("fixture-", 0) == 0) return ex.json(answer("200", "success", files() + id + ".svg"));
        if (!state->find(id)) return ex.json(answer("500", "No such material", nullptr));
        ex.json(answer("200", "success", files() + id + ".svg"));
    });

    // The files themselves, served plainly.
    routePrefix("GET", kFiles, [state](Exchange& ex) {
        const std::string name = ex.request.path.substr(kFiles.size());
        auto svg = [&ex](std::string body) {
            ex.status = 200;
            ex.body = std::move(body);
            ex.headers["Content-Type"] = "image/svg+xml";
        };
        // The fixture names are compared first, so they are answered from memory and need no file
        // in the catalogue folder.
        if (name == std::string(kFixtureNotSvg) + ".svg") return svg("this is not an SVG document");
        if (name == std::string(kFixtureNotUtf8) + ".svg")
            return svg("<svg xmlns=\"http://www.w3.org/2000/svg\"><desc>\xff\xfe\xfd</desc></svg>");
        if (name == std::string(kFixtureOverCap) + ".svg") return svg(paddedSvg(kFixtureOverCapBytes));
        if (name == std::string(kFixtureOverCapChunked) + ".svg") {
            // The same body as the fixture above, but marked for chunked sending. Such a reply has
            // no Content-Length, so the client learns the size only by counting what arrives.
            svg(paddedSvg(kFixtureOverCapBytes));
            ex.chunked = true;
            return;
        }
        // A complete drawing; what makes it slow is the fault registered at the end of this
        // method.
        if (name == std::string(kFixtureSlow) + ".svg") return svg(paddedSvg(0));
        if (name == std::string(kFixtureBadPicture) + ".svg")
            return svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                       "<image width=\"10\" height=\"10\" href=\"data:image/png;base64,AAAAAAAA\"/></svg>");
        // An empty group and a path beyond the range of float: parsed, yet nothing to place.
        if (name == std::string(kFixtureNothingReadable) + ".svg")
            return svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                       "<g/><path d=\"M0 0 L1e39 0 L0 10 Z\"/></svg>");
        // Pictures sit in "covers/" and "banners/", designs at the top.
        std::string folder = "svg", id = name;
        // "covers/12.png" becomes folder "covers" and id "12.png", while "12.svg" stays in "svg".
        // The folder names are the same in the address and on disk.
        for (const char* pictures : {"covers", "banners"}) {
            const std::string prefix = std::string(pictures) + "/";
            if (name.rfind(prefix, 0) == 0) {
                folder = pictures;
                id = name.substr(prefix.size());
            }
        }
        const bool isPicture = folder != "svg";
        // What is left must be a single file name. "covers/a/b.png" leaves "a/b.png", which is not
        // read and ends in the same 404 as a missing file.
        const bool safe = id.find('/') == std::string::npos && id.find("..") == std::string::npos;
        std::string body = safe ? readFile(state->dir + "/" + folder + "/" + id) : std::string();
        if (body.empty()) {
            ex.json(answer("404", "No such file", nullptr), 404);
            return;
        }
        ex.status = 200;
        ex.body = std::move(body);
        // The type follows the folder, not the extension, so covers and banners must be PNG files.
        ex.headers["Content-Type"] = isPicture ? "image/png" : "image/svg+xml";
    });
    // The slow fixture answers only after a long pause (it ends early when the server stops).
    Fault slow;
    slow.method = "GET";
    // Must equal the address the download route gives for this id and the name tested in the file
    // route, or the delay misses its request.
    slow.path = kFiles + kFixtureSlow + ".svg";
    slow.delayMs = 60000;
    slow.times = -1;
    addFault(slow);
}

}  // namespace devcloud
