// The user menu's endpoints: the profile update with its picture, the daily picture allowance, the
// user settings, the feedback lists and submissions, and the release picture.
#include "devcloud.h"

#include "captcha_picture.h"
#include "png_writer.h"

#include <chrono>
#include <ctime>

namespace devcloud {

namespace {

// Builds the reply body of this menu's own answers. "data" is left out altogether when it is null,
// so a client can test for the key; a false value is not null and is still sent.
Json accountEnvelope(const std::string& code, const std::string& msg, Json data = nullptr) {
    Json j;
    j["code"] = code;
    j["msg"] = msg;
    if (!data.is_null()) j["data"] = std::move(data);
    return j;
}

// The UTC day as text, used as part of the upload counter's key. A new day gives a new key, so the
// allowance starts again at midnight UTC without any reset step.
std::string accountToday() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Null means the code is not in the table, and the profile update uses that as its validity check.
// The match is exact, so "DE" gives Germany while "de" or an empty code gives null.
const char* countryName(const std::string& code) {
    static const std::pair<const char*, const char*> names[] = {
        {"US", "United States"}, {"DE", "Germany"}, {"FR", "France"}, {"JP", "Japan"}, {"CN", "China"}};
    for (const auto& [c, n] : names)
        if (code == c) return n;
    return nullptr;
}

// Goes by the text after the last dot, so "a.b.webp" is WebP. A name without a dot, or with an
// ending not listed here, is answered as PNG.
std::string pictureType(const std::string& filename) {
    const auto dot = filename.find_last_of('.');
    const std::string ext = dot == std::string::npos ? "" : filename.substr(dot + 1);
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "webp") return "image/webp";
    return "image/png";
}

// The release notes picture: a teal band over a white card with three feature rows.
std::string releasePicture() {
    const int w = 452, h = 360;
    // Three bytes per pixel, filled with 0xFF, so whatever is not drawn below stays white.
    std::string rgb(static_cast<size_t>(w * h * 3), '\xFF');
    // Does no bounds check: callers must keep x below 452 and y below 360, as the loops below do.
    const auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        const size_t i = static_cast<size_t>((y * w + x) * 3);
        rgb[i] = static_cast<char>(r);
        rgb[i + 1] = static_cast<char>(g);
        rgb[i + 2] = static_cast<char>(b);
    };
    // The green part rises slowly from left to right: 0xCA (202) at x = 0, and 202 + 451 * 15 /
    // 452 = 216 at the right edge. The multiplication comes first because the integer division
    // would otherwise give 0.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < w; ++x) put(x, y, 0x1E, static_cast<unsigned char>(0xCA + x * 0x0F / w), 0xD3);
    // The rows are centred at y = 145, 220 and 295. Each has a disc of radius 11 around x = 45
    // (121 is 11 squared) and a grey bar.
    for (int row = 0; row < 3; ++row) {
        const int cy = 145 + row * 75;
        for (int y = cy - 11; y <= cy + 11; ++y)
            for (int x = 34; x <= 56; ++x)
                if ((x - 45) * (x - 45) + (y - cy) * (y - cy) <= 121) put(x, y, 0x1E, 0xCA, 0xD3);
        // The bars get shorter downwards: 300, 240 and 180 pixels. The longest ends before x =
        // 376, inside the picture.
        const int len = 300 - row * 60;
        for (int y = cy - 6; y <= cy + 6; ++y)
            for (int x = 76; x < 76 + len; ++x) put(x, y, 0xE5, 0xE6, 0xEB);
    }
    return rgbPng(w, h, rgb);
}

}  // namespace

void Server::addAccountRoutes() {
    const std::string sw = kSoftware;

    // Everything in the request is checked before anything is stored, so a refused update leaves
    // the profile as it was. The picture's allowance is counted last of the checks, which keeps a
    // bad name or country from using up an upload.
    route("PUT", sw + "/user/userinfo", [this](Exchange& ex) {
        const Request& r = ex.request;
        const std::string email = userOf(r);
        if (email.empty()) {
            ex.json(accountEnvelope("401", "Not signed in"), 401);
            return;
        }
        // Reads a form field as text. A part that carries a file name is a file and counts as
        // absent; an absent field (nullopt) stays distinct from one sent empty.
        const auto text = [&](const char* name) -> std::optional<std::string> {
            auto it = r.parts.find(name);
            if (it == r.parts.end() || !it->second.filename.empty()) return std::nullopt;
            return it->second.content;
        };
        const auto name = text("name"), surname = text("surname"), country = text("country");
        if (!name || name->empty() || !surname || surname->empty()) {
            ex.json(accountEnvelope("400", "name and surname are required"));
            return;
        }
        // The country may be left out, but one that is sent must be in the table. The write below
        // relies on this, because countryName then cannot return null.
        if (country && !countryName(*country)) {
            ex.json(accountEnvelope("400", "Unknown country"));
            return;
        }
        std::string avatarPath;
        if (auto file = r.parts.find("multipartFile"); file != r.parts.end()) {
            if (file->second.filename.empty() || file->second.content.empty()) {
                ex.json(accountEnvelope("400", "multipartFile must be a file"));
                return;
            }
            bool allowed = false;
            int serial = 0;
            // Test and increment happen in one withStore call, and the results leave it through
            // allowed and serial. With 2 uploads already counted today, used is 2 and the entry
            // becomes 3, provided 2 is below the limit.
            withStore("avatarUploads", [&](Json& s) {
                // Indexing with a new key makes a null entry, and turns a store that is still null
                // into an object, which the value() call below needs.
                Json& count = s[email + "/" + accountToday()];
                const int used = count.is_number() ? count.get<int>() : 0;
                allowed = used < kAvatarUploadsPerDay;
                if (allowed) count = used + 1;
                // The serial runs on across accounts and days and also advances on a refused
                // upload. It keeps two pictures with the same file name at different addresses.
                serial = s.value("serial", 0) + 1;
                s["serial"] = serial;
            });
            if (!allowed) {
                ex.json(accountEnvelope("1010", "The avatar upload limit was reached for today"));
                return;
            }
            avatarPath = std::string(kUploadedAvatarPrefix) + std::to_string(serial) + "-" + file->second.filename;
            // Copies for the handler to own: the picture is asked for long after this request and
            // its parts are gone.
            const std::string bytes = file->second.content, type = pictureType(file->second.filename);
            route("GET", avatarPath, [bytes, type](Exchange& e) {
                e.body = bytes;
                e.headers["Content-Type"] = type;
            });
        }
        const std::string base = baseUrl();
        withProfile(email, [&](Json& p) {
            p["name"] = *name;
            p["surname"] = *surname;
            if (country) {
                p["country"] = *country;
                p["countryName"] = countryName(*country);
            }
            // Only a request that brought a picture changes the address; a plain name change keeps
            // the earlier one.
            if (!avatarPath.empty()) p["avatarUrl"] = base + avatarPath;
        });
        ex.json(accountEnvelope("200", "success"));
    });

    // Answers whether today's allowance is used up, reading the same e-mail and day key that the
    // profile update counts under. Asking does not count as an upload.
    route("GET", sw + "/user/avatar", [this](Exchange& ex) {
        const std::string email = userOf(ex.request);
        if (email.empty()) {
            ex.json(accountEnvelope("401", "Not signed in"), 401);
            return;
        }
        int used = 0;
        withStore("avatarUploads", [&](Json& s) {
            const Json& count = s[email + "/" + accountToday()];
            used = count.is_number() ? count.get<int>() : 0;
        });
        // "data" true: the limit is reached.
        ex.json(accountEnvelope("200", "success", used >= kAvatarUploadsPerDay));
    });

    route("POST", sw + "/user/userConfig/saveOrUpd", [this](Exchange& ex) {
        const std::string email = userOf(ex.request);
        if (email.empty()) {
            ex.json(accountEnvelope("401", "Not signed in"), 401);
            return;
        }
        const Json b = ex.request.json();
        // The order of the tests matters: b is const, and indexing a const object with a missing
        // key is undefined, so contains must come before each lookup. Both values must be text,
        // but they are not compared with a list of known ones.
        if (!b.is_object() || !b.contains("language") || !b["language"].is_string() || !b.contains("unit") ||
            !b["unit"].is_string()) {
            ex.json(accountEnvelope("400", "language and unit are required"));
            return;
        }
        withProfile(email, [&](Json& p) {
            p["language"] = b["language"];
            p["unit"] = b["unit"];
        });
        ex.json(accountEnvelope("200", "success"));
    });

    // Two entries share a name in each list, as the real lists may.
    route("GET", sw + "/feedback/device/functions", [](Exchange& ex) {
        // The text goes under "message" here, not "msg" as in accountEnvelope, so the body is
        // written out by hand. The ids differ where names repeat (d1 and d3), so a choice has to
        // be told apart by id.
        ex.json({{"code", "200"},
                 {"message", "success"},
                 {"data", Json::array({{{"id", "d1"}, {"name", "Penwick Cut One"}},
                                       {{"id", "d2"}, {"name", "Penwick Cut Mini"}},
                                       {{"id", "d3"}, {"name", "Penwick Cut One"}},
                                       {{"id", "d4"}, {"name", "Other"}}})}});
    });
    route("GET", sw + "/feedback/software/functions", [](Exchange& ex) {
        ex.json({{"code", "200"},
                 {"message", "success"},
                 {"data", Json::array({{{"id", "f1"}, {"name", "Design"}},
                                       {{"id", "f2"}, {"name", "Cutting"}},
                                       {{"id", "f3"}, {"name", "Account"}},
                                       {{"id", "f4"}, {"name", "Design"}}})}});
    });
    // Works without sign-in; the entry's "user" is then empty. Only the presence of the two fields
    // is checked, and all other fields of the body are kept as sent.
    route("POST", sw + "/feedback/submit", [this](Exchange& ex) {
        const Json b = ex.request.json();
        if (!b.is_object() || !b.contains("mailbox") || !b.contains("feedbackContent")) {
            ex.json(accountEnvelope("400", "mailbox and feedbackContent are required"));
            return;
        }
        const std::string user = userOf(ex.request);
        withStore("feedback", [&](Json& s) {
            if (!s.is_array()) s = Json::array();
            Json entry = b;
            // Set after the copy, so a "user" field sent by the client is replaced by the account
            // found from the request.
            entry["user"] = user;
            s.push_back(std::move(entry));
        });
        ex.json(accountEnvelope("200", "success"));
    });

    route("GET", kReleasePicturePath, [](Exchange& ex) {
        // Drawn at the first request and kept for the life of the process; later requests copy the
        // same bytes.
        static const std::string png = releasePicture();
        ex.body = png;
        ex.headers["Content-Type"] = "image/png";
    });
}

}  // namespace devcloud
