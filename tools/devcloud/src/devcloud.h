#pragma once
// Local stand-in of the maker's cloud API: the endpoints the application calls, seeded data, a
// request log for assertions and scripted failures. Tests run it in-process on a free loopback
// port; the `devcloud` executable serves it for offline runs.
//
// Control over HTTP (for the executable; tests may call the members directly):
//   GET/DELETE /__devcloud/requests     the request log (JSON list) / clear it
//   POST/DELETE /__devcloud/faults      add one fault (JSON, fields as DevCloudFault) / clear all
//   POST /__devcloud/expire-tokens      every issued token answers 401 from now on
//   POST/DELETE /__devcloud/update-package   offer a package (JSON {"path": FILE, "chunked": bool,
//                                       "baseUrl": where it is served, "" for here}) / offer none
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace devcloud {

// The build tree's seed folders (generated from devcloud_paths.cpp.in).
std::string builtFontsDir();
std::string builtCatalogueDir();
std::string builtMediaDir();
std::string builtLocaleDir();

using Json = nlohmann::ordered_json;

struct Request {
    std::string method;
    std::string path;                            // without the query
    std::map<std::string, std::string> query;    // decoded
    std::string target;                          // the path with the raw query, as sent
    std::string queryText;                       // as sent, keys in their order
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    int status = 0;                              // what was answered
    // Multipart parts by field name; the file name is "" for a plain field.
    struct FormPart {
        std::string filename, contentType, content;
    };
    std::map<std::string, FormPart> parts;

    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
    Json json() const { return Json::parse(body, nullptr, false); }
};

// A scripted answer for matching requests, used `times` times (-1: for ever).
struct Fault {
    std::string method;    // "" matches any method
    std::string path;      // exact path, e.g. "/software_v2/user/userinfo"; "" matches any
    int status = 0;        // 0: the normal status of the endpoint
    std::string body;      // when not empty, answered instead of the endpoint's own body
    int delayMs = 0;       // wait before answering
    int times = 1;
    long cutAfterBytes = -1;  // >= 0: announce the whole length, send this many bytes, drop the connection

    static Fault fromJson(const Json& j);
};

// What a route handler gets and gives.
struct Exchange {
    const Request& request;
    int status = 200;
    std::string body;
    std::map<std::string, std::string> headers;  // extra response headers
    bool chunked = false;                        // send without "content-length"
    int paceMs = 0;                              // > 0: send the body in 64 KiB pieces this far apart

    void json(const Json& j, int st = 200) {
        status = st;
        body = j.dump();
    }
};

using Handler = std::function<void(Exchange&)>;

class Server {
public:
    struct Options {
        std::string aesKey = "Kq7mWd2Rt9LzHx4N";  // the sign-in cipher key; must match the app's
        std::string tokenName = "penwick-token";
        std::string certFile, keyFile;  // PEM files: serve HTTPS instead of HTTP
        std::string mediaDir = builtMediaDir();  // the tour clips and the intro film
        std::string localeDir = builtLocaleDir();  // the translation files it serves
        // How long a connection that reached a worker is waited on for its request.
        int requestWaitSeconds = 5;
    };

    Server();
    explicit Server(Options options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds (port 0: a free one) and serves on a thread of its own; answers the port, -1 on failure.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    void stop();
    int port() const { return _port; }
    std::string baseUrl() const;  // "http://127.0.0.1:<port>" (https with a certificate)

    // Routes: method + exact path. Later areas add theirs through `route`.
    void route(const std::string& method, const std::string& path, Handler h);
    // Routes for every path that starts with `prefix` (e.g. "/material_v2/material/detail/"), for
    // addresses that end in an identifier; an exact route wins, then the longest prefix.
    void routePrefix(const std::string& method, const std::string& prefix, Handler h);

    // Scripted failures and the request log.
    void addFault(const Fault& f);
    void clearFaults();
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;
    void clearRequests();

    // Accounts. `password` is the plain text the user types.
    void addAccount(const std::string& email, const std::string& password, Json profile,
                    bool oldAccount = false);
    Json& profile(const std::string& email);  // lock-free: call while no request is in flight
    // Signs `email` in without a request and answers the token (tests).
    std::string issueToken(const std::string& email);
    void expireTokens();
    std::string tokenName() const { return _options.tokenName; }
    // The e-mail whose token the request carries, "" when none or not valid.
    std::string userOf(const Request& r) const;

    // Cipher of the sign-in passwords (the same scheme as the app).
    std::string encrypt(const std::string& plain) const;
    std::string decrypt(const std::string& base64) const;  // "" on failure

    // A seeded user picture (a 16 x 16 PNG of one colour, 0xE0457B) served at this path.
    static constexpr const char* kSeedAvatarPath = "/static/avatar/seed.png";
    static const std::string& seedAvatarPng();

    static constexpr const char* kDemoEmail = "demo@penwick.test";
    static constexpr const char* kDemoPassword = "Demo1234";
    // An account from before the password rules: its sign-in answers the tag "1" until the
    // password is updated through /user/pwd/oldUser.
    static constexpr const char* kOldEmail = "old@penwick.test";
    static constexpr const char* kOldPassword = "oldpass";

    // The update the version query offers: the package's bytes, served at
    // kPackagePrefix + name, on `baseUrl` ("" for this server; another devcloud serves it there
    // with `servePackage`). `sha256` "" computes it. Without one the query offers no update.
    struct UpdatePackage {
        std::string name;
        std::string bytes;
        std::string baseUrl;
        std::string sha256;
        bool chunked = false;
        int paceMs = 0;  // a slow link: 64 KiB pieces this far apart
    };
    void setUpdatePackage(std::optional<UpdatePackage> p);
    // Serves `p` at kPackagePrefix + name without offering it.
    void servePackage(const UpdatePackage& p);
    static constexpr const char* kPackagePrefix = "/packages/";
    static constexpr const char* kVersionPath = "/api/software/app/getLatestVersionByType";
    static std::string sha256Hex(const std::string& bytes);

    // The tour's step clips (step from 0) and the intro film, served here with byte ranges.
    static std::string guideClipPath(int step);
    static constexpr const char* kIntroFilmPath = "/prod-us/software/desktop/video/introduction.mp4";

    // The translation storage: the app's twelve .properties files under
    // kLocalePrefix + "/<any version>/panel_<language>-<country>.properties".
    static constexpr const char* kLocalePrefix = "/i18n";

    // The code the captcha of `key` shows, "" when no such captcha is open (each is used once).
    std::string captchaCode(const std::string& key) const;

    // Runs `fn` on the account's profile under the server's lock (false: no such account).
    bool withProfile(const std::string& email, const std::function<void(Json&)>& fn);
    // Data kept by an area's routes, one JSON value per area name; `fn` runs under the lock.
    void withStore(const std::string& area, const std::function<void(Json&)>& fn);

    // The user menu's endpoints: a picture upload allowance of this many per user and day, the
    // release picture of the content storage.
    static constexpr int kAvatarUploadsPerDay = 5;
    static constexpr const char* kReleasePicturePath = "/prod-us/software/desktop/release/new_features.png";
    static constexpr const char* kUploadedAvatarPrefix = "/static/avatar/upload-";
    // ---- the cloud space (devcloud_cloudspace.cpp): folders and files per account ----
    // A new folder of that kind (0 designs, 1 AI images) listed first; answers its id.
    std::string addSpaceFolder(const std::string& email, int spaceType, const std::string& name);
    // A saved file in the folder with its document and cover bytes (served at unguessable
    // addresses); answers its record.
    Json addSpaceFile(const std::string& email, const std::string& folderId, int fileType, const std::string& name,
                      const std::string& content, const std::string& cover);
    // The folders of a kind, listed order, root first; the files of a folder, newest first.
    std::vector<Json> spaceFolders(const std::string& email, int spaceType) const;
    std::vector<Json> spaceFiles(const std::string& email, const std::string& folderId) const;
    // Bytes stored at a served address (full URL or path); nullopt when none.
    std::optional<std::string> storedFile(const std::string& url) const;
    // Every folder and file of the account gone (the root folders stay).
    void clearSpace(const std::string& email);
    // What an account may keep, counted in files (the capacity answer's "materialCount", "imgCount").
    static constexpr int kSpaceDesignAllowance = 50;
    static constexpr int kSpacePictureAllowance = 30;
    // The demo's AI picture that declares 100,000 x 100,000 pixels.
    static constexpr const char* kGiantPictureName = "Giant sky";

private:
    struct Impl;
    void seed();
    void addRoutes();
    void addUpdateRoutes();
    void addFontRoutes();
    void addMaterialRoutes(const std::string& sw);
    void addMaterialLibraryRoutes();
    void addAccountRoutes();
    void addCloudSpaceRoutes();
    std::shared_ptr<struct CloudSpace> _space;
    void addGuideRoutes();
    void addLocaleRoutes();
    void addAiRoutes();
    void addFirmwareRoutes();
    Options _options;
    std::unique_ptr<Impl> _impl;
    int _port = -1;
};

// The API prefixes the app's endpoint table uses.
// The folder make_material_catalogue filled at build time (DEVCLOUD_CATALOGUE overrides it).
std::string catalogueDir();
// A file's bytes; empty when it cannot be read.
std::string readWholeFile(const std::string& path);

inline constexpr const char* kSoftware = "/software_v2";
inline constexpr const char* kMaterial = "/material_v2";

// Material library fixtures: ids whose download goes wrong in one way each.
inline constexpr const char* kFixtureEmptyAddress = "fixture-empty-address";   // address ""
inline constexpr const char* kFixtureRefused = "fixture-refused";              // code "500"
inline constexpr const char* kFixtureFileUrl = "fixture-file-url";             // a "file:" address
inline constexpr const char* kFixtureMissing = "fixture-missing";              // the file answers 404
inline constexpr const char* kFixtureNotSvg = "fixture-not-svg";               // text that is no SVG
inline constexpr const char* kFixtureNotUtf8 = "fixture-not-utf8";             // bytes that are no UTF-8
inline constexpr const char* kFixtureOverCap = "fixture-over-cap";             // kFixtureOverCapBytes, length announced
inline constexpr const char* kFixtureOverCapChunked = "fixture-over-cap-chunked";  // the same without a length
inline constexpr const char* kFixtureSlow = "fixture-slow";                    // answers after a minute
inline constexpr const char* kFixtureBadPicture = "fixture-bad-picture";       // an embedded picture that does not decode
inline constexpr const char* kFixtureNothingReadable = "fixture-nothing-readable";  // an SVG with nothing drawable in it
inline constexpr size_t kFixtureOverCapBytes = 256 * 1024;

}  // namespace devcloud
