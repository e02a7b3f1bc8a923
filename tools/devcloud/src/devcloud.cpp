/*
 * Runs an HTTP or HTTPS server that answers account, material, device and update requests from
 * data held in memory. The constructor seeds two accounts and registers the handlers; start()
 * binds a port and runs the listener on its own thread. Requests pass through one dispatch
 * function, which copies them, answers the /__devcloud/ control paths directly, and for the rest
 * applies a scripted fault or a handler, logs the request and sends the reply. The state in Impl
 * is shared under one mutex, which handlers must take themselves because dispatch runs them
 * unlocked.
 */
#include "devcloud.h"

#include "captcha_picture.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace devcloud {

namespace {

// Header names and captcha codes are compared in this form. The cast to unsigned char is needed
// because tolower is undefined for negative char values.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Turns %XX into one byte and copies the rest: "%2B" becomes "+", while "%zz" and a "%" with fewer
// than two characters after it stay as they are. A plain "+" is kept, unlike in form decoding,
// which matters because the result is read as Base64, where "+" is a digit.
std::string percentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            auto hex = s.substr(i + 1, 2);
            char* end = nullptr;
            long v = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                out.push_back(static_cast<char>(v));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string base64Encode(const std::string& bytes) {
    // Every three bytes, or part of three, become four characters: 4 bytes give 4 * ((4 + 2) / 3)
    // = 8. The one extra byte takes the NUL that EVP_EncodeBlock writes, and the resize drops it
    // again.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(n);
    return out;
}

// Returns false for empty text, for a length that is not a multiple of four and for text that
// OpenSSL cannot decode. Use out only after true, since it is resized before the decoding is
// tried.
bool base64Decode(const std::string& text, std::string& out) {
    if (text.empty() || text.size() % 4 != 0) return false;
    out.assign(text.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts the zero bytes that stand for padding, so they are taken off here:
    // "QUI=" decodes to 3 bytes, one "=" is found, and the 2 bytes "AB" remain.
    size_t pad = 0;
    if (text.size() >= 1 && text[text.size() - 1] == '=') ++pad;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return true;
}

// AES-128 in ECB mode with OpenSSL's default block padding, for both directions. On failure it
// returns an empty string and sets ok to false; a wrong key usually shows up this way, through bad
// padding in the final step. An empty result alone does not mean failure, because an encrypted
// empty text also decrypts to nothing.
std::string aes(const std::string& key, const std::string& in, bool encrypt, bool& ok) {
    ok = false;
    if (key.size() != 16) return {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Padding adds 1 to 16 bytes, so 32 spare bytes are enough: 20 bytes of input encrypt to 32.
    std::string out(in.size() + 32, '\0');
    int len1 = 0, len2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                          encrypt ? 1 : 0) == 1 &&
        EVP_CipherUpdate(ctx, o, &len1, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, o + len1, &len2) == 1) {
        ok = true;
        // Update and Final each report how much they wrote; their sum is the real length, and the
        // rest of the buffer is cut off.
        out.resize(static_cast<size_t>(len1 + len2));
    }
    // Reached on success and on failure, so the context is released either way.
    EVP_CIPHER_CTX_free(ctx);
    return ok ? out : std::string();
}

// With null data the member is left out, and the reply has only code and msg. An empty array is
// not null and is sent as [].
Json envelope(const std::string& code, const std::string& msg, Json data = nullptr) {
    Json j;
    j["code"] = code;
    j["msg"] = msg;
    if (!data.is_null()) j["data"] = std::move(data);
    return j;
}

// A text member of a JSON object, "" when absent or not text.
std::string field(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json ok(Json data = nullptr) { return envelope("200", "success", std::move(data)); }


// ---- the material service: sizes, brands, cut modes and material relationships ----

const char* const kStandardModeId = "1714532454435000322";
const char* const kPrintModeId = "1714532454435000323";
const char* const kPaintModeId = "1714532454435000324";
const char* const kNorvelId = "1710840261396553729";
const char* const kHalvernId = "1714522990516514817";
const char* const kOtherBrandId = "1710840261396553730";

// A missing parameter and an empty one look the same to the caller.
std::string queryValue(const Request& r, const char* key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? std::string() : it->second;
}

Json materialSize(const char* id, const char* name, const char* inch, const char* cm, const char* mm, const char* type) {
    return {{"id", id}, {"scantlingName", name}, {"inch", inch}, {"centimeter", cm}, {"millimeter", mm},
            {"materialType", type}};
}

Json cutMode(const char* id, const char* name, const char* code, const char* type) {
    return {{"id", id}, {"createTime", "2024-01-17 14:28:09"}, {"name", name}, {"code", code},
            {"type", type}, {"status", "1"}, {"remark", name}};
}

Json material(const std::string& id, const char* name, const char* typeName, const char* remark,
              std::initializer_list<std::pair<const char*, const char*>> entries, bool withEntries = true) {
    // The id, name and remark are the same for each form of material; only the parameter list
    // below varies.
    Json m = {{"id", id}, {"materialName", name}, {"typeName", typeName}, {"remark", remark}};
    // Each pair becomes an element of materialCutVO that repeats the material's id. An empty pair
    // list still gives an empty array, as for the mats, while withEntries false leaves the member
    // out altogether, as for CARDSTOCK.
    if (withEntries) {
        Json list = Json::array();
        for (const auto& [k, v] : entries) list.push_back({{"materialKey", k}, {"value", v}, {"materialId", id}});
        m["materialCutVO"] = std::move(list);
    }
    return m;
}

// Mats offered for a cut mode (consumableType "0").
Json matsFor(const std::string& modeId) {
    Json mats = Json::array({material("1778301917856501762", "CUTTING_MAT", "CutMat", "", {})});
    // Other modes, and a request without a modeId, get the first mat alone.
    if (modeId == kStandardModeId)
        mats.push_back(material("1778301917856501763", "STRONG_GRIP_MAT", "CutMat", "", {}));
    return mats;
}

// Material types of a named brand for a cut mode (consumableType "1"); none for other brands.
Json materialTypesFor(const std::string& brandId, const std::string& modeId) {
    // Brand is checked before mode, so "OTHER" or a missing brandId gives an empty list whatever
    // the mode is.
    if (brandId != kNorvelId && brandId != kHalvernId) return Json::array();
    // Two more digits are added per material, which keeps ids distinct between the brands:
    // HEAT_TRANSFER_VINYL ends in 5137 for one brand and in 5237 for the other.
    const std::string prefix = brandId == kNorvelId ? "17145325541713551" : "17145325541713552";
    if (modeId == kPaintModeId) {
        return Json::array({material(prefix + "40", "PEN_ON_CARDSTOCK", "CuttingSupplies", "PEN_ON_CARDSTOCK_REMARK",
                                     {{"pressDefault", "450"}, {"pressMin", "300"}, {"pressMax", "600"},
                                      {"speedDefault", "5"}, {"speedMin", "1"}, {"speedMax", "9"},
                                      {"cuttingNumber", "1"}})});
    }
    if (modeId == kPrintModeId) {
        return Json::array({material(prefix + "30", "PRINTABLE_VINYL_STICKER_PAPER", "CuttingSupplies",
                                     "PRINTABLE_VINYL_STICKER_PAPER_REMARK",
                                     {{"pressDefault", "320"}, {"pressMin", "310"}, {"pressMax", "530"},
                                      {"speedDefault", "5"}, {"speedMin", "1"}, {"speedMax", "10"},
                                      {"cuttingNumber", "1"}})});
    }
    // From here on the mode is the standard one; an unknown or missing mode has no materials.
    if (modeId != kStandardModeId) return Json::array();
    return Json::array({
        material(prefix + "37", "HEAT_TRANSFER_VINYL", "CuttingSupplies", "HEAT_TRANSFER_VINYL_REMARK",
                 {{"pressDefault", "400"}, {"pressMin", "280"}, {"pressMax", "700"}, {"speedDefault", "5"},
                  {"speedMin", "1"}, {"speedMax", "10"}, {"cuttingNumber", "2"}}),
        // Without a pass count: the app keeps its default.
        material(prefix + "38", "ADHESIVE_VINYL", "CuttingSupplies", "ADHESIVE_VINYL_REMARK",
                 {{"pressDefault", "350"}, {"pressMin", "200"}, {"pressMax", "600"}, {"speedDefault", "6"},
                  {"speedMin", "2"}, {"speedMax", "8"}}),
        // Without parameters at all.
        material(prefix + "39", "CARDSTOCK", "CuttingSupplies", "CARDSTOCK_REMARK", {}, false),
    });
}

}  // namespace

// sw is the path prefix in front of these routes. The handlers capture nothing and answer from
// constants and the query, so they need no lock.
void Server::addMaterialRoutes(const std::string& sw) {
    route("GET", sw + "/materials/size", [](Exchange& ex) {
        // Type "0" asks for mat sizes; any other value, or none, gets the sizes of the cutting
        // supplies.
        if (queryValue(ex.request, "type") == "0") {
            ex.json(ok(Json::array({materialSize("1778309293846224898", "12*12", "12*12", "30.49*30.49", "304.80*304.80", "CutMat"),
                                    materialSize("1778309293846224899", "12*24", "12*24", "30.48*60.96", "304.80*609.60", "CutMat")})));
            return;
        }
        ex.json(ok(Json::array({materialSize("1778309293846224900", "12*12 Inch", "12*12", "30.48*30.48", "304.80*304.80", "CuttingSupplies"),
                                materialSize("1778309293846224901", "8.5*11 Inch", "8.5*11", "21.59*27.94", "215.90*279.40", "CuttingSupplies")})));
    });
    route("GET", sw + "/materials/brands", [](Exchange& ex) {
        ex.json(ok(Json::array({{{"id", kNorvelId}, {"brandName", "Norvel"}, {"status", "1"}, {"isDeleted", "0"}},
                                {{"id", kHalvernId}, {"brandName", "Halvern"}, {"status", "1"}, {"isDeleted", "0"}},
                                {{"id", kOtherBrandId}, {"brandName", "OTHER"}, {"status", "1"}, {"isDeleted", "0"}}})));
    });
    route("GET", sw + "/materials/pattern", [](Exchange& ex) {
        // Type "1" gets the painting mode; any other value, or none, gets the two cutting modes.
        if (queryValue(ex.request, "type") == "1") {
            // A mode's name is a translation key of the app, as the maker's service sends it.
            ex.json(ok(Json::array({cutMode(kPaintModeId, "PAINTING", "PAINTING", "PAINTING")})));
            return;
        }
        ex.json(ok(Json::array({cutMode(kStandardModeId, "STANDARD_CUT", "ORDINARY_CUTTING", "CUTTING"),
                                cutMode(kPrintModeId, "PRINT_THEN_CUT", "PRINTABLE", "CUTTING")})));
    });
    route("GET", sw + "/materials/device/relationship", [](Exchange& ex) {
        const std::string mode = queryValue(ex.request, "modeId");
        // Material types depend on brand and mode, mats on the mode alone, so brandId is read in
        // this branch only.
        if (queryValue(ex.request, "consumableType") == "1") {
            ex.json(ok(materialTypesFor(queryValue(ex.request, "brandId"), mode)));
        } else {
            ex.json(ok(matsFor(mode)));
        }
    });
}

// Left-out members get defaults: an empty method or path matches any request, times 1 uses the
// fault up after one request, and cutAfterBytes -1 means no cut. So {"path": "/x", "status": 500}
// fails the next request to /x once. j must be an object, because value() throws on other types.
Fault Fault::fromJson(const Json& j) {
    Fault f;
    f.method = j.value("method", "");
    f.path = j.value("path", "");
    f.status = j.value("status", 0);
    f.body = j.value("body", "");
    f.delayMs = j.value("delayMs", 0);
    f.times = j.value("times", 1);
    f.cutAfterBytes = j.value("cutAfterBytes", -1L);
    return f;
}

// The state behind Server, used by the thread that owns it and by the threads that serve requests.
struct Server::Impl {
    // start() puts an SSLServer in its place when a certificate is configured.
    std::unique_ptr<httplib::Server> http = std::make_unique<httplib::Server>();
    std::thread thread;
    // Guards the containers below, the captcha generator and the stopped flag. It is not
    // recursive: code that holds it must not call route(), issueToken(), userOf(), addAccount() or
    // another method that locks it, or the thread blocks on itself.
    mutable std::mutex mutex;
    std::map<std::string, Handler> routes;  // "METHOD path"
    std::map<std::string, Handler> prefixRoutes;  // "METHOD prefix"
    // Searched in the order of adding; the first match is used, even if a later one fits more
    // closely.
    std::vector<Fault> faults;
    // Grows with each request outside the control paths until clearRequests() empties it.
    std::vector<Request> log;
    struct Account {
        std::string password;
        Json profile;
        // While this is set, login succeeds but gives no token; /user/pwd/oldUser clears it
        // together with storing a new password.
        bool old = false;
    };
    std::map<std::string, Account> accounts;
    std::map<std::string, std::string> tokens;  // token -> e-mail
    // Atomic because issueToken() counts it up before taking the mutex.
    std::atomic<int> tokenCounter{0};
    std::optional<UpdatePackage> offered;
    // Withdrawing the offer does not remove entries here, so a download address that was already
    // handed out keeps working.
    std::map<std::string, UpdatePackage> served;  // name -> package
    std::map<std::string, std::string> captchas;  // key -> code, until used
    int captchaCounter = 0;
    std::mt19937 captchaRng{std::random_device{}()};
    std::map<std::string, Json> stores;  // area -> its data
    // Scripted delays end early when the server stops, so a long one never holds a test's end.
    std::condition_variable stopping;
    // Read and written under the mutex, as the wait on the condition variable requires; without
    // the flag, a delay that begins just after the notification would run its full time.
    bool stopped = false;
};

Server::Server() : Server(Options{}) {}

// _impl has to exist before the body runs, since seed() and the route methods all lock its mutex.
// A route registered later by the owner replaces a built-in one with the same method and path.
Server::Server(Options options) : _options(std::move(options)), _impl(std::make_unique<Impl>()) {
    seed();
    addRoutes();
    addUpdateRoutes();
}

// The listener thread must be joined before Impl goes away, because destroying a joinable
// std::thread ends the program.
Server::~Server() { stop(); }

// The port is known only after start(), so handlers that build addresses call this for each
// request and do not store the result from registration time.
std::string Server::baseUrl() const {
    return (_options.certFile.empty() ? "http://127.0.0.1:" : "https://127.0.0.1:") + std::to_string(_port);
}

// The key is method, blank and path, for example "GET /a". Registering the same key again replaces
// the handler. This also works while the server runs: dispatch copies the handler out under the
// mutex, so a request in progress finishes with the old one.
void Server::route(const std::string& method, const std::string& path, Handler h) {
    std::lock_guard lock(_impl->mutex);
    _impl->routes[method + " " + path] = std::move(h);
}

// These handlers are tried only when no exact route fits, and the longest matching prefix wins.
// The method is part of the key here too.
void Server::routePrefix(const std::string& method, const std::string& prefix, Handler h) {
    std::lock_guard lock(_impl->mutex);
    _impl->prefixRoutes[method + " " + prefix] = std::move(h);
}

void Server::addFault(const Fault& f) {
    std::lock_guard lock(_impl->mutex);
    _impl->faults.push_back(f);
}

void Server::clearFaults() {
    std::lock_guard lock(_impl->mutex);
    _impl->faults.clear();
}

// Returns a copy, so the caller can go through it while new requests are still being logged.
std::vector<Request> Server::requests() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->log;
}

// Filters the copy made by requests() and so takes no lock of its own. The path must match exactly
// and is compared without the query.
std::vector<Request> Server::requestsTo(const std::string& path) const {
    std::vector<Request> out;
    for (auto& r : requests())
        if (r.path == path) out.push_back(r);
    return out;
}

void Server::clearRequests() {
    std::lock_guard lock(_impl->mutex);
    _impl->log.clear();
}

// An account with the same e-mail is replaced as a whole. The e-mail is also written into the
// profile, so the two agree whatever the caller passed in.
void Server::addAccount(const std::string& email, const std::string& password, Json profile,
                        bool oldAccount) {
    std::lock_guard lock(_impl->mutex);
    profile["email"] = email;
    _impl->accounts[email] = {password, std::move(profile), oldAccount};
}

// Throws std::out_of_range for an unknown e-mail. The reference points at the stored profile, so
// changes through it show in later replies.
Json& Server::profile(const std::string& email) { return _impl->accounts.at(email).profile; }

std::string Server::issueToken(const std::string& email) {
    // The counter alone makes tokens unique within a run, even when two random parts are equal; a
    // token looks like "tok-3-48213".
    std::string token = "tok-" + std::to_string(++_impl->tokenCounter) + "-" +
                        std::to_string(std::random_device{}() % 100000);
    std::lock_guard lock(_impl->mutex);
    _impl->tokens[token] = email;
    return token;
}

// Lets a caller learn the code without reading the picture. Gives an empty string once the captcha
// has been used or when the key is unknown.
std::string Server::captchaCode(const std::string& key) const {
    std::lock_guard lock(_impl->mutex);
    auto it = _impl->captchas.find(key);
    return it == _impl->captchas.end() ? std::string() : it->second;
}

// fn runs with the mutex held, so it may change the profile in several steps unseen by requests,
// but it must not call locking methods of Server. Returns false without calling fn when the
// account is unknown.
bool Server::withProfile(const std::string& email, const std::function<void(Json&)>& fn) {
    std::lock_guard lock(_impl->mutex);
    auto it = _impl->accounts.find(email);
    if (it == _impl->accounts.end()) return false;
    fn(it->second.profile);
    return true;
}

// The first use of an area creates it as a null value, so fn has to cope with null and give it a
// shape. The mutex is held during fn, with the same restriction as in withProfile().
void Server::withStore(const std::string& area, const std::function<void(Json&)>& fn) {
    std::lock_guard lock(_impl->mutex);
    fn(_impl->stores[area]);
}

// Accounts stay, but userOf() no longer finds a user for any earlier token, so the app has to sign
// in again.
void Server::expireTokens() {
    std::lock_guard lock(_impl->mutex);
    _impl->tokens.clear();
}

// Request headers are stored under lower-case names, hence lower(). A missing or unknown token
// gives an empty string, which handlers take as not signed in.
std::string Server::userOf(const Request& r) const {
    auto token = r.header(lower(_options.tokenName));
    std::lock_guard lock(_impl->mutex);
    auto it = _impl->tokens.find(token);
    return it == _impl->tokens.end() ? std::string() : it->second;
}

// Padding makes even an empty text one full block, 16 bytes or 24 Base64 characters. The result is
// empty only when the cipher itself fails, for instance for a key of the wrong length.
std::string Server::encrypt(const std::string& plain) const {
    bool okay = false;
    return base64Encode(aes(_options.aesKey, plain, true, okay));
}

// Bad Base64, a wrong key and an empty text all come back as an empty string, so callers treat an
// empty result as a failure.
std::string Server::decrypt(const std::string& b64) const {
    std::string bytes;
    if (!base64Decode(b64, bytes)) return {};
    bool okay = false;
    auto plain = aes(_options.aesKey, bytes, false, okay);
    return okay ? plain : std::string();
}

// Returns the bound port, or -1 when the certificate cannot be used or the address cannot be
// bound. It returns only after the listener runs or has ended, so a caller can send requests or
// call stop() right away.
int Server::start(const std::string& host, int port) {
    {
        std::lock_guard lock(_impl->mutex);
        // Clears the mark left by an earlier stop(); otherwise scripted delays would end at once
        // after a restart.
        _impl->stopped = false;
    }
    // Runs on the server's worker threads, possibly several at a time, so the mutex is taken for
    // short steps only and not while a handler runs or a body is sent.
    auto dispatch = [this](const httplib::Request& hreq, httplib::Response& hres) {
        Request r;
        r.method = hreq.method;
        r.path = hreq.path;
        r.target = hreq.target;
        // A parameter that occurs more than once keeps a single value, the last one visited. The
        // same holds for the headers below.
        for (auto& [k, v] : hreq.params) r.query[k] = v;
        // Keeps the query as it was sent, before decoding: "/a?x=%20" gives "x=%20".
        if (auto q = hreq.target.find('?'); q != std::string::npos) r.queryText = hreq.target.substr(q + 1);
        for (auto& [k, v] : hreq.headers) r.headers[lower(k)] = v;
        r.body = hreq.body;
        for (auto& [name, file] : hreq.files) r.parts[name] = {file.filename, file.content_type, file.content};
        if (r.body.empty() && !r.parts.empty()) {
            // Multipart bodies: keep the field names and texts for assertions.
            Json parts = Json::object();
            for (auto& [name, part] : r.parts)
                parts[name] = part.filename.empty() ? part.content : "<file " + part.filename + ">";
            r.body = parts.dump();
        }

        Exchange ex{r, 200, {}, {}};
        // Control paths are answered before the fault search and the log, and return early. A
        // fault that matches every request therefore cannot block its own removal, and controls do
        // not show up in the list of requests.
        if (r.path.rfind("/__devcloud/", 0) == 0) {
            if (r.path == "/__devcloud/requests" && r.method == "GET") {
                Json list = Json::array();
                for (auto& q : requests()) {
                    Json e;
                    e["method"] = q.method;
                    e["path"] = q.path;
                    e["query"] = q.query;
                    e["headers"] = q.headers;
                    e["body"] = q.body;
                    e["status"] = q.status;
                    list.push_back(std::move(e));
                }
                // Sent as a bare array, without the code and msg envelope of the other controls.
                ex.json(list);
            } else if (r.path == "/__devcloud/requests" && r.method == "DELETE") {
                clearRequests();
                ex.json(ok());
            } else if (r.path == "/__devcloud/faults" && r.method == "POST") {
                // With exceptions switched off, broken JSON gives a discarded value that is not an
                // object, and so ends in the 400 below.
                auto j = Json::parse(r.body, nullptr, false);
                if (j.is_object()) {
                    addFault(Fault::fromJson(j));
                    ex.json(ok());
                } else {
                    ex.json(envelope("400", "fault must be a JSON object"), 400);
                }
            } else if (r.path == "/__devcloud/faults" && r.method == "DELETE") {
                clearFaults();
                ex.json(ok());
            } else if (r.path == "/__devcloud/update-package" && r.method == "DELETE") {
                setUpdatePackage(std::nullopt);
                ex.json(ok());
            } else if (r.path == "/__devcloud/update-package" && r.method == "POST") {
                auto j = Json::parse(r.body, nullptr, false);
                std::ifstream in(j.is_object() ? j.value("path", "") : std::string(), std::ios::binary);
                if (!in) {
                    ex.json(envelope("400", "no such package file"), 400);
                } else {
                    UpdatePackage p;
                    p.bytes.assign(std::istreambuf_iterator<char>(in), {});
                    // The file could be opened, so j is known to be an object here and value()
                    // cannot meet another type.
                    std::string path = j.value("path", "");
                    p.name = path.substr(path.find_last_of('/') + 1);
                    // With a baseUrl the version answer points there and the package is not served
                    // by this server; see setUpdatePackage().
                    p.baseUrl = j.value("baseUrl", "");
                    p.chunked = j.value("chunked", false);
                    setUpdatePackage(std::move(p));
                    ex.json(ok());
                }
            } else if (r.path == "/__devcloud/expire-tokens" && r.method == "POST") {
                expireTokens();
                ex.json(ok());
            } else {
                ex.json(envelope("404", "unknown control"), 404);
            }
            hres.status = ex.status;
            hres.set_content(ex.body, "application/json");
            return;
        }

        std::optional<Fault> fault;
        Handler handler;
        {
            std::lock_guard lock(_impl->mutex);
            // Fault and handler are picked under one lock and copied out, so later changes to the
            // lists do not touch this request.
            for (auto it = _impl->faults.begin(); it != _impl->faults.end(); ++it) {
                if ((it->method.empty() || it->method == r.method) &&
                    (it->path.empty() || it->path == r.path)) {
                    // Copied before the count goes down, because erase() would leave the iterator
                    // dangling. A fault with times 3 serves three requests and is then removed;
                    // with 0 or less it stays until clearFaults().
                    fault = *it;
                    if (it->times > 0 && --it->times == 0) _impl->faults.erase(it);
                    break;
                }
            }
            auto rt = _impl->routes.find(r.method + " " + r.path);
            if (rt != _impl->routes.end()) handler = rt->second;
            if (!handler) {
                const std::string key = r.method + " " + r.path;
                // Holds the longest match so far. With prefixes "GET /a/" and "GET /a/b/", the
                // request "GET /a/b/c" ends up with the second.
                size_t best = 0;
                for (const auto& [prefix, h] : _impl->prefixRoutes) {
                    if (prefix.size() > best && key.compare(0, prefix.size(), prefix) == 0) {
                        best = prefix.size();
                        handler = h;
                    }
                }
            }
            // Served packages come last, so a registered route can take over a package address.
            // What follows the prefix is looked up as the package name.
            if (!handler && r.method == "GET" && r.path.rfind(kPackagePrefix, 0) == 0) {
                auto pk = _impl->served.find(r.path.substr(std::string(kPackagePrefix).size()));
                if (pk != _impl->served.end()) {
                    // The handler owns a copy of the package, so a new one under the same name
                    // does not alter a download that has begun.
                    handler = [p = pk->second](Exchange& e) {
                        e.status = 200;
                        e.body = p.bytes;
                        e.chunked = p.chunked;
                        e.paceMs = p.paceMs;
                        e.headers["content-type"] = "application/zip";
                    };
                }
            }
        }
        if (fault && fault->delayMs > 0) {
            std::unique_lock lock(_impl->mutex);
            // The wait gives up the mutex while it sleeps, so other requests go on. It ends after
            // delayMs or as soon as stop() sets the flag.
            _impl->stopping.wait_for(lock, std::chrono::milliseconds(fault->delayMs), [this] { return _impl->stopped; });
        }

        // A fault with neither status nor body, only a delay or a cut, falls through to the real
        // handler. A body without a status is sent with 200, and a status without a body gets an
        // envelope that repeats it, such as code "500".
        if (fault && (fault->status != 0 || !fault->body.empty())) {
            ex.status = fault->status ? fault->status : 200;
            ex.body = fault->body.empty()
                          ? envelope(std::to_string(ex.status), "scripted failure").dump()
                          : fault->body;
        } else if (handler) {
            handler(ex);
        } else {
            ex.json(envelope("404", "no such endpoint"), 404);
        }
        // Set after the handler, so the log shows the final status. The entry is added before the
        // reply is sent: a client that has its answer will find its request in requests(), but
        // parallel requests are logged in the order they finish.
        r.status = ex.status;
        {
            std::lock_guard lock(_impl->mutex);
            _impl->log.push_back(r);
        }
        hres.status = ex.status;
        std::string contentType = "application/json";
        for (auto& [k, v] : ex.headers) {
            // The type is passed along with the body further down. Setting it as a header as well
            // would send it twice.
            if (lower(k) == "content-type") contentType = v;
            else hres.set_header(k, v);
        }
        const long cut = fault ? fault->cutAfterBytes : -1;
        if (cut >= 0) {
            // Shared ownership is needed because the library calls the provider after this
            // function has returned, when ex is gone. The chunked and paced replies below do the
            // same.
            auto body = std::make_shared<std::string>(std::move(ex.body));
            // The full size is announced but only the first part is sent. With a body of 1000 and
            // a cut of 100, the first call writes 100 bytes and the second, at offset 100, returns
            // false, which breaks off the transfer with 900 bytes missing.
            hres.set_content_provider(body->size(), contentType,
                                      [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset >= static_cast<size_t>(cut)) return false;
                                          sink.write(body->data() + offset, static_cast<size_t>(cut) - offset);
                                          return true;
                                      });
        } else if (ex.chunked || ex.paceMs > 0) {
            auto body = std::make_shared<std::string>(std::move(ex.body));
            // Sends up to 64 KiB per call and pauses before each piece but the first. A body of
            // 150000 bytes goes out as 65536, 65536 and 18928 bytes, with two pauses.
            auto piece = [body, pace = ex.paceMs](size_t offset, httplib::DataSink& sink) {
                if (pace > 0 && offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pace));
                sink.write(body->data() + offset, std::min<size_t>(64 * 1024, body->size() - offset));
                return true;
            };
            if (ex.chunked) {
                // A chunked reply carries no length, so the client cannot know the size
                // beforehand, and the end has to be marked with done().
                hres.set_chunked_content_provider(contentType, [body, piece](size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    return piece(offset, sink);
                });
            } else {
                // Here the length is announced, and the library stops calling once that many bytes
                // are written, so no end test is needed.
                hres.set_content_provider(body->size(), contentType,
                                          [piece](size_t offset, size_t, httplib::DataSink& sink) { return piece(offset, sink); });
            }
        } else {
            hres.set_content(ex.body, contentType);
        }
    };
    if (!_options.certFile.empty()) {
        // Must come before s is bound to the server below; options and handlers set on the old
        // object would be lost with it.
        _impl->http = std::make_unique<httplib::SSLServer>(_options.certFile.c_str(), _options.keyFile.c_str());
        // Fails when the certificate or key cannot be loaded.
        if (!_impl->http->is_valid()) return -1;
    }
    auto& s = *_impl->http;
    // One request per connection, so stopping never waits for idle keep-alive connections.
    s.set_keep_alive_max_count(1);
    // With one request per connection, this limits how long a worker waits for that request to
    // arrive.
    s.set_keep_alive_timeout(_options.requestWaitSeconds);
    // Nor for a connection that a client opens and sends nothing on (a burst of parallel requests
    // leaves a spare one): a connection reaches a worker once its request has come.
    s.set_socket_options([](socket_t sock) {
        // Setting a callback replaces the library's own, so its defaults are applied here first.
        httplib::default_socket_options(sock);
        const int seconds = 60;
        ::setsockopt(sock, IPPROTO_TCP, TCP_DEFER_ACCEPT, &seconds, sizeof seconds);
    });
    // One pattern for all paths: the choice of handler is made in dispatch, which is why routes
    // can be added after start().
    s.Get(".*", dispatch);
    s.Post(".*", dispatch);
    s.Put(".*", dispatch);
    s.Delete(".*", dispatch);
    s.Patch(".*", dispatch);

    // Binding happens before the thread starts, so the port is known here and a failure can be
    // returned to the caller.
    _port = port == 0 ? s.bind_to_any_port(host) : (s.bind_to_port(host, port) ? port : -1);
    if (_port < 0) return -1;
    // Tells the wait below that listening ended before it was seen to run; without it such a
    // failure would loop forever. The thread shares ownership, because it sets the flag after
    // start() may have returned.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    _impl->thread = std::thread([this, ended] {
        _impl->http->listen_after_bind();
        *ended = true;
    });
    // stop() only ends a loop that runs, so wait for it however long a busy machine takes to start it.
    while (!s.is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return _port;
}

// Does nothing when the server is not running, so calling it twice or from the destructor is fine.
// Delayed requests are woken first, since the join waits for the requests still being served.
void Server::stop() {
    if (_impl->thread.joinable()) {
        {
            std::lock_guard lock(_impl->mutex);
            _impl->stopped = true;
        }
        _impl->stopping.notify_all();
        _impl->http->stop();
        _impl->thread.join();
    }
}

// The length is passed explicitly because the data contains NUL bytes, at which a plain conversion
// from a literal would stop.
const std::string& Server::seedAvatarPng() {
    static const std::string png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00\x00\x10"
        "\x01\x03\x00\x00\x00\x25\x3d\x6d\x22\x00\x00\x00\x03\x50\x4c\x54\x45\xe0\x45\x7b\x44\x41\xfe\x8e"
        "\x00\x00\x00\x0c\x49\x44\x41\x54\x08\xd7\x63\x60\x20\x0d\x00\x00\x00\x30\x00\x01\xc7\xaa\x85\x8e"
        "\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        84);
    return png;
}

// Sets up one ordinary account and one that must change its password before it gets a token.
void Server::seed() {
    Json demo = {
        {"id", "10001"}, {"userId", nullptr}, {"nickName", "Demo"}, {"userName", "demo"},
        {"password", "server-side-hash"}, {"passwordSalt", "server-side-salt"},
        {"name", "Demo"}, {"surname", "User"}, {"country", "US"}, {"countryName", "United States"},
        {"avatarUrl", ""}, {"isFirstLogin", 1}, {"status", 1}, {"gender", 0},
        {"spaceSize", 1073741824}, {"usedSpaceSize", 0}, {"isTransfer", 1},
        {"unit", "mm"}, {"language", "en"}};
    addAccount(kDemoEmail, kDemoPassword, demo);
    // Starts as a copy of the demo profile, so fields not named below are the same in both; the
    // e-mail is set by addAccount().
    Json old = demo;
    old["id"] = "10002";
    old["nickName"] = "Old";
    old["userName"] = "old";
    old["name"] = "Old";
    old["isFirstLogin"] = 0;
    addAccount(kOldEmail, kOldPassword, old, true);
}

// Registers the built-in endpoints, partly here and partly through the add methods. Where two
// registrations have the same method and path, the later one is kept, so the order of the calls
// matters if paths ever overlap.
void Server::addRoutes() {
    const std::string sw = kSoftware;
    addGuideRoutes();
    addLocaleRoutes();
    addAiRoutes();

    route("POST", sw + "/user/login", [this](Exchange& ex) {
        auto body = ex.request.json();
        if (!body.is_object() || !body.contains("name") || !body.contains("pwd")) {
            ex.json(envelope("400", "name and pwd are required"));
            return;
        }
        // A name or password that is not text becomes empty and then fails as an incorrect
        // sign-in, without an exception from get().
        std::string email = body["name"].is_string() ? body["name"].get<std::string>() : "";
        std::string pwd = body["pwd"].is_string() ? body["pwd"].get<std::string>() : "";
        // The password arrives encrypted, in Base64 and percent-encoded, so the layers come off in
        // the reverse order.
        std::string plain = decrypt(percentDecode(pwd));
        bool known = false, old = false;
        {
            std::lock_guard lock(_impl->mutex);
            auto it = _impl->accounts.find(email);
            // The test for an empty text keeps a password that failed to decrypt from matching an
            // account whose password is empty.
            known = it != _impl->accounts.end() && it->second.password == plain && !plain.empty();
            old = known && it->second.old;
        }
        if (!known) {
            ex.json(envelope("1002", "Incorrect email or password"));
            return;
        }
        // The lock is released by now, which issueToken() needs because it takes the mutex itself.
        // An old account gets an empty tokenValue and tag "1" as the sign that its password must
        // be renewed.
        Json data = {{"tokenName", _options.tokenName},
                     {"tokenValue", old ? "" : issueToken(email)},
                     {"isLogin", true},
                     {"tokenTimeout", 2592000},
                     {"loginId", email},
                     {"loginType", "login"},
                     {"tag", old ? "1" : "0"}};
        ex.json(ok(data));
    });

    // Checks run in a fixed order: fields, captcha, then e-mail. Because the captcha is used up by
    // the second check, a refusal for a registered e-mail also costs the user a new captcha.
    route("POST", sw + "/user/register", [this](Exchange& ex) {
        auto b = ex.request.json();
        std::string email = b.is_object() ? b.value("email", "") : "";
        std::string plain = b.is_object() ? decrypt(percentDecode(b.value("password", ""))) : "";
        if (email.empty() || plain.empty()) {
            ex.json(envelope("400", "email and password are required"));
            return;
        }
        {
            // A captcha serves one attempt, right or wrong.
            std::lock_guard lock(_impl->mutex);
            auto it = _impl->captchas.find(field(b, "key"));
            const bool known = it != _impl->captchas.end();
            std::string expected = known ? it->second : std::string();
            if (known) _impl->captchas.erase(it);
            // Upper and lower case count as equal. The test of known is needed because an unknown
            // key leaves expected empty, which would match an empty code.
            if (!known || lower(expected) != lower(field(b, "verificationCode"))) {
                ex.json(envelope("1004", "Incorrect verification code"));
                return;
            }
        }
        {
            std::lock_guard lock(_impl->mutex);
            if (_impl->accounts.count(email)) {
                ex.json(envelope("1003", "This email is already registered"));
                return;
            }
        }
        size_t n = 0;
        {
            std::lock_guard lock(_impl->mutex);
            n = _impl->accounts.size();
        }
        // Called outside the locked blocks because addAccount() locks too. With two accounts
        // present, the new id is 20002.
        addAccount(email, plain,
                   Json{{"id", std::to_string(20000 + n)}, {"isFirstLogin", 1}, {"isTransfer", 1}});
        ex.json(ok());
    });

    // Gives an old account its new password. oldPassword is compared as sent, while the new
    // password is decrypted as in login. The reply has no token, so the client signs in again
    // afterwards.
    route("POST", sw + "/user/pwd/oldUser", [this](Exchange& ex) {
        auto b = ex.request.json();
        std::string email = b.is_object() ? b.value("email", "") : "";
        std::string oldPwd = b.is_object() ? b.value("oldPassword", "") : "";
        std::string plain = b.is_object() ? decrypt(percentDecode(b.value("password", ""))) : "";
        std::lock_guard lock(_impl->mutex);
        auto it = _impl->accounts.find(email);
        if (it == _impl->accounts.end() || it->second.password != oldPwd || plain.empty()) {
            ex.json(envelope("1002", "Incorrect email or password"));
            return;
        }
        it->second.password = plain;
        it->second.old = false;
        ex.json(envelope("200", "Password updated"));
    });

    route("GET", sw + "/user/userinfo", [this](Exchange& ex) {
        auto email = userOf(ex.request);
        if (email.empty()) {
            ex.json(envelope("401", "Not signed in"), 401);
            return;
        }
        std::lock_guard lock(_impl->mutex);
        Json& profile = _impl->accounts[email].profile;
        // The reply takes its copy of the profile before the flag is cleared below, so the first
        // call reports isFirstLogin 1 and later ones 0.
        Json j = {{"code", "200"}, {"message", "success"}, {"data", profile}};
        // A first sign-in is first only once per run.
        if (profile.contains("isFirstLogin") && profile["isFirstLogin"] == 1) profile["isFirstLogin"] = 0;
        ex.json(j);
    });

    route("GET", sw + "/user/logout", [this](Exchange& ex) {
        auto token = ex.request.header(lower(_options.tokenName));
        std::lock_guard lock(_impl->mutex);
        // An unknown or missing token erases nothing and gets the same success reply.
        _impl->tokens.erase(token);
        ex.json(ok());
    });

    route("GET", sw + "/user/country", [](Exchange& ex) {
        Json list = Json::array({{{"code", "US"}, {"cnName", "美国"}, {"name", "United States"}},
                                 {{"code", "DE"}, {"cnName", "德国"}, {"name", "Germany"}},
                                 {{"code", "FR"}, {"cnName", "法国"}, {"name", "France"}},
                                 {{"code", "JP"}, {"cnName", "日本"}, {"name", "Japan"}},
                                 {{"code", "CN"}, {"cnName", "中国"}, {"name", "China"}}});
        ex.json({{"code", "200"}, {"message", "success"}, {"data", list}});
    });

    route("GET", sw + "/user/country/ip", [](Exchange& ex) {
        ex.json({{"code", "200"},
                 {"message", "success"},
                 {"data", {{"code", "US"}, {"cnName", "美国"}, {"name", "United States"}}}});
    });

    route("GET", sw + "/user/captcha", [this](Exchange& ex) {
        // Leaves out 0, 1, I, L and O, which are easily confused. All 31 characters have a glyph
        // in the captcha font.
        static constexpr char kAlphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
        std::string key, code;
        std::uint32_t seed = 0;
        {
            // Covers the counter, the generator and the map. The picture is drawn after the lock
            // is released, so it does not hold up other requests.
            std::lock_guard lock(_impl->mutex);
            key = "captcha-" + std::to_string(++_impl->captchaCounter);
            // sizeof counts the closing NUL, so 1 is taken off; otherwise a NUL could be drawn as
            // part of the code.
            for (int i = 0; i < 4; ++i) code.push_back(kAlphabet[_impl->captchaRng() % (sizeof(kAlphabet) - 1)]);
            seed = _impl->captchaRng();
            _impl->captchas[key] = code;
        }
        ex.json({{"code", "200"},
                 {"msg", "success"},
                 {"data",
                  {{"verificationImg", "data:image/png;base64," + base64Encode(captchaPng(code, seed))},
                   {"verificationKey", key}}}});
    });

    route("GET", kSeedAvatarPath, [](Exchange& ex) {
        ex.status = 200;
        ex.body = seedAvatarPng();
        ex.headers["Content-Type"] = "image/png";
    });

    route("GET", sw + "/userspace/files/sync", [](Exchange& ex) { ex.json(ok()); });

    for (auto p : {"/record/sys/recording", "/record/device/recording", "/device/initial/init"})
        route("POST", sw + p, [](Exchange& ex) { ex.json(ok()); });

    // Small served pictures: machine logos and tutorial pages. The third machine's logo address
    // is never served, so the app's fallback picture shows.
    static const unsigned char kPictureA[] = {
        137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 42, 0, 0, 0, 13, 8, 2, 0, 0, 0, 80,
        8, 107, 130, 0, 0, 0, 29, 73, 68, 65, 84, 120, 218, 99, 144, 59, 117, 121, 0, 17, 195, 168, 245, 163, 214,
        143, 90, 63, 106, 253, 168, 245, 35, 198, 122, 0, 240, 229, 177, 4, 170, 67, 127, 195, 0, 0, 0, 0, 73, 69,
        78, 68, 174, 66, 96, 130};
    static const unsigned char kPictureB[] = {
        137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 42, 0, 0, 0, 13, 8, 2, 0, 0, 0, 80,
        8, 107, 130, 0, 0, 0, 29, 73, 68, 65, 84, 120, 218, 99, 48, 108, 254, 63, 128, 136, 97, 212, 250, 81, 235,
        71, 173, 31, 181, 126, 212, 250, 17, 99, 61, 0, 179, 66, 159, 244, 250, 91, 149, 236, 0, 0, 0, 0, 73, 69,
        78, 68, 174, 66, 96, 130};
    // Makes a handler that keeps only pointer and length, so the bytes must outlive the server;
    // the arrays above are static for this reason.
    auto picture = [](const unsigned char* bytes, size_t n) {
        return [bytes, n](Exchange& ex) {
            ex.body.assign(reinterpret_cast<const char*>(bytes), n);
            ex.headers["Content-Type"] = "image/png";
        };
    };
    route("GET", "/files/device/logo-one.png", picture(kPictureA, sizeof kPictureA));
    route("GET", "/files/device/logo-mini.png", picture(kPictureB, sizeof kPictureB));
    route("GET", "/files/device/tutorial-a.png", picture(kPictureA, sizeof kPictureA));
    route("GET", "/files/device/tutorial-b.png", picture(kPictureB, sizeof kPictureB));

    route("GET", sw + "/device/info", [this](Exchange& ex) {
        const std::string files = baseUrl() + "/files/device/";
        ex.json(ok(Json::array({{{"id", "1"}, {"deviceName", "Penwick Cut One"}, {"logo", files + "logo-one.png"},
                                 {"type", "1"}, {"remark", "Desktop cutting machine, 12 inch"}},
                                {{"id", "2"}, {"deviceName", "Penwick Cut Mini"}, {"logo", files + "logo-mini.png"},
                                 {"type", "2"}, {"remark", "Compact cutting machine, 8 inch"}},
                                {{"id", "3"}, {"deviceName", "Penwick Cut Studio"}, {"logo", files + "logo-studio.png"},
                                 {"type", "3"}, {"remark", "Studio cutting machine, 24 inch"}}})));
    });
    // Preparation tutorials by machine type and medium ("0" USB, "1" Bluetooth); the third type has none.
    route("GET", sw + "/help-center/device/tutorials", [this](Exchange& ex) {
        const std::string files = baseUrl() + "/files/device/";
        auto step = [&](const char* pic, const char* text) { return Json{{"picPath", files + pic}, {"describe", text}}; };
        // Built anew for each request, because the picture addresses contain the server's port.
        const Json all = Json::array({
            {{"deviceInfoId", "1"}, {"type", "0"},
             {"stepInfo", Json::array({step("tutorial-a.png", "Plug the USB cable into the machine"),
                                       step("tutorial-b.png", "Switch the machine on")})}},
            {{"deviceInfoId", "1"}, {"type", "1"},
             {"stepInfo", Json::array({step("tutorial-b.png", "Switch the machine on; its light blinks blue")})}},
            {{"deviceInfoId", "2"}, {"type", "0"},
             {"stepInfo", Json::array({step("tutorial-a.png", "Plug the USB cable into the machine")})}},
            {{"deviceInfoId", "2"}, {"type", "1"},
             {"stepInfo", Json::array({step("tutorial-a.png", "Switch the machine on"),
                                       step("tutorial-b.png", "Hold the Bluetooth key for two seconds")})}},
        });
        // deviceId is compared with deviceInfoId as text: "2" gives two entries, while "3" or no
        // deviceId gives an empty list.
        const auto it = ex.request.query.find("deviceId");
        Json data = Json::array();
        for (const Json& e : all)
            if (it != ex.request.query.end() && e["deviceInfoId"] == it->second) data.push_back(e);
        ex.json(ok(data));
    });
    addMaterialRoutes(sw);
    addMaterialLibraryRoutes();
    addAccountRoutes();
    addCloudSpaceRoutes();
    addFontRoutes();
    addFirmwareRoutes();
}

}  // namespace devcloud

namespace devcloud {

// Gives 64 lower-case characters for the 32 digest bytes, the high half of each byte first: 0x3C
// becomes "3c".
std::string Server::sha256Hex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// Makes the package downloadable under its name without offering it in the version query. A
// package with the same name is replaced.
void Server::servePackage(const UpdatePackage& p) {
    std::lock_guard lock(_impl->mutex);
    _impl->served[p.name] = p;
}

// Offers a package, or withdraws the offer when p is empty. A checksum that the caller supplies is
// kept and not compared with the bytes, so a mismatch can be offered on purpose.
void Server::setUpdatePackage(std::optional<UpdatePackage> p) {
    if (p && p->sha256.empty()) p->sha256 = sha256Hex(p->bytes);
    // Has to come before the lock below, since servePackage() takes the same mutex. It also means
    // that the file can be downloaded by the time the version query names it.
    if (p && p->baseUrl.empty()) servePackage(*p);
    std::lock_guard lock(_impl->mutex);
    _impl->offered = std::move(p);
}

void Server::addUpdateRoutes() {
    // The maker's web site answers the version query with its own envelope (code as a number).
    route("GET", kVersionPath, [this](Exchange& ex) {
        // Works on a copy, so the mutex is not held while the answer is put together.
        std::optional<UpdatePackage> p;
        {
            std::lock_guard lock(_impl->mutex);
            p = _impl->offered;
        }
        Json data;
        data["softwareType"] = "Windows";
        data["downloadUrl"] = "";
        data["versionList"] = Json::array();
        data["versionDesc"] = "";
        data["englishVersionDesc"] = "";
        data["createTime"] = "";
        data["downloadName"] = "";
        // Without an offer the three incPkg members are missing altogether, not empty.
        if (p) {
            const std::string base = p->baseUrl.empty() ? baseUrl() : p->baseUrl;
            // The part after the base must follow the same pattern as the package lookup in
            // dispatch, prefix and then name, or the download ends in a 404.
            data["incPkgDownloadUrl"] = base + kPackagePrefix + p->name;
            data["incPkgDownloadName"] = p->name;
            data["incPkgSha256"] = p->sha256;
        }
        Json answer;
        answer["code"] = 200;
        answer["success"] = true;
        answer["data"] = std::move(data);
        answer["msg"] = "success";
        ex.json(answer);
    });
}

}  // namespace devcloud
