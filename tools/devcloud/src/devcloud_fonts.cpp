// The online font catalogue: eight fonts under free licences, their files served plainly (no
// sign-in, as a file host would) and the favourite flag kept per account.
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "devcloud.h"

namespace devcloud {
namespace {

// One catalogue row. The list route turns it into JSON and the loop at the end of addFontRoutes
// turns `file` and `logo` into file routes, so a new font needs a row here and its files in the
// seed folder.
struct SeedFont {
    Json id;  // numbers and texts, as the real catalogue mixes them
    const char* name;
    const char* file;  // in the seed folder
    const char* logo;  // "" for a preview address that is never served
    const char* language;
    const char* suffix;
};

// The vector is built on the first call and never changed, so the handlers can read it from
// several threads without a lock.
const std::vector<SeedFont>& seedFonts() {
    static const std::vector<SeedFont> fonts = {
        {101, "Lobster", "Lobster.otf", "Lobster.png", "English,Deutsch,Français,Español,Italiano", "otf"},
        {102, "Comfortaa", "Comfortaa-Regular.ttf", "Comfortaa.png", "English,Deutsch,Español", "ttf"},
        {"f-103", "Lato", "Lato-Regular.ttf", "Lato.png", "English,Deutsch,Français,Italiano", "ttf"},
        {"f-104", "Cantarell", "Cantarell-Regular.otf", "Cantarell.png", "English,Deutsch", "otf"},
        {105, "Open Sans", "OpenSans-Regular.ttf", "OpenSans.png", "English,Español,Français,Italiano,Deutsch", "ttf"},
        {106, "DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans.png", "English,Deutsch,Français", "ttf"},
        {"f-107", "Leckerli One", "LeckerliOne-Regular.ttf", "", "English", "ttf"},
        {108, "DejaVu Sans Mono", "DejaVuSansMono.ttf", "DejaVuSansMono.png", "English,Deutsch", "ttf"},
    };
    return fonts;
}

// A file that can't be opened and a file of zero bytes both come back as "", which the file routes
// answer with 404.
std::string readSeedFile(const std::string& name) {
    std::ifstream in(builtFontsDir() + "/" + name, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// Gives both kinds of id one text form: the number 101 becomes "101" through dump(), while "f-103"
// is taken as it is, since dump() would add quotes. Favourites are stored and looked up in this
// form.
std::string fontIdText(const Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

Json fontAnswer(const std::string& code, const std::string& message, Json data = nullptr) {
    Json j;
    j["code"] = code;
    j["message"] = message;
    // A null `data` leaves the key out altogether, so refusals carry only a code and a message.
    if (!data.is_null()) j["data"] = std::move(data);
    return j;
}

// Both handlers hold this through a shared_ptr, so it outlives addFontRoutes. Touch `byAccount`
// only with `mutex` held.
struct FontFavourites {
    std::mutex mutex;
    std::map<std::string, std::set<std::string>> byAccount;  // e-mail -> font ids (as text)
};

}  // namespace

void Server::addFontRoutes() {
    const std::string sw = kSoftware;
    auto favourites = std::make_shared<FontFavourites>();
    route("GET", sw + "/device/fonts", [this, favourites](Exchange& ex) {
        const std::string email = userOf(ex.request);
        std::set<std::string> marked;
        {
            std::lock_guard lock(favourites->mutex);
            // The set is copied so that the lock is gone before the answer is built. A caller who
            // is not signed in reads the entry of the empty e-mail, which stays empty because the
            // collection route refuses that caller.
            marked = favourites->byAccount[email];
        }
        const std::string files = baseUrl() + "/files/fonts/";
        Json data = Json::array();
        for (const SeedFont& f : seedFonts()) {
            Json j;
            j["id"] = f.id;
            j["family"] = f.name;
            j["language"] = f.language;
            j["remark"] = "";
            j["fontName"] = f.name;
            j["urlPath"] = files + f.file;
            // An empty `logo` still gives an address, such as "logo/Leckerli One-missing.png", for
            // which no route is added below.
            j["logo"] = files + "logo/" + (*f.logo ? f.logo : std::string(f.name) + "-missing.png");
            j["suffix"] = f.suffix;
            j["cssInfo"] = nullptr;
            j["isSingleLine"] = 0;
            j["isCharge"] = 0;
            j["userId"] = nullptr;
            j["isCollection"] = marked.count(fontIdText(f.id)) ? "1" : "0";
            data.push_back(std::move(j));
        }
        ex.json(fontAnswer("200", "success", std::move(data)));
    });
    route("POST", sw + "/device/font/collection", [this, favourites](Exchange& ex) {
        const std::string email = userOf(ex.request);
        if (email.empty()) {
            ex.json(fontAnswer("401", "Not signed in"), 401);
            return;
        }
        const Json body = ex.request.json();
        const auto text = [&](const char* key) {
            // Only a string value counts. A `fontId` sent as the number 101 reads as "" and is
            // refused below, so clients must send "101" even for fonts listed with a number.
            auto it = body.is_object() ? body.find(key) : body.end();
            return body.is_object() && it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const std::string id = text("fontId"), flag = text("isCollection");
        bool known = false;
        for (const SeedFont& f : seedFonts()) known = known || fontIdText(f.id) == id;
        if (!known || (flag != "0" && flag != "1")) {
            ex.json(fontAnswer("500", "No such font"));
            return;
        }
        // Marking a marked font or clearing an unmarked one changes nothing and still answers
        // success.
        std::lock_guard lock(favourites->mutex);
        if (flag == "1") favourites->byAccount[email].insert(id);
        else favourites->byAccount[email].erase(id);
        ex.json(fontAnswer("200", "success"));
    });
    for (const SeedFont& f : seedFonts()) {
        // The handler keeps its own copy of the name and reads the file anew on each request.
        const std::string file = f.file;
        route("GET", std::string("/files/fonts/") + file, [file](Exchange& ex) {
            ex.body = readSeedFile(file);
            if (ex.body.empty()) {
                ex.status = 404;
                return;
            }
            // The type comes from the file name, not from `suffix`: "Lobster.otf" gives
            // "font/otf".
            ex.headers["Content-Type"] = "font/" + file.substr(file.rfind('.') + 1);
        });
        if (!*f.logo) continue;
        const std::string logo = f.logo;
        route("GET", "/files/fonts/logo/" + logo, [logo](Exchange& ex) {
            ex.body = readSeedFile("logo/" + logo);
            if (ex.body.empty()) {
                ex.status = 404;
                return;
            }
            ex.headers["Content-Type"] = "image/png";
        });
    }
}

}  // namespace devcloud
