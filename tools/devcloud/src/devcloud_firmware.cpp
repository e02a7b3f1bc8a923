// The machine firmware service: the latest version and the version list per controller type
// ("S", "G"), the download address of an image, and the images themselves, made here from the
// version (deterministic bytes) and served plainly with their length, as a file host would.
#include <string>
#include <vector>

#include "devcloud.h"

namespace devcloud {
namespace {

struct SeedFirmware {
    Json id;  // numbers, and one decimal text, as the real list mixes them
    const char* versionType;
    const char* fileVersion;
    const char* createTime;
};

// Newest first within each type.
const std::vector<SeedFirmware>& seedFirmware() {
    static const std::vector<SeedFirmware> list = {
        {1003, "S", "1.0.5", "2026-11-20 10:00:00"},
        {1002, "S", "1.0.2", "2026-08-02 10:00:00"},
        {1001, "S", "1.0.0", "2026-03-15 10:00:00"},
        {2003, "G", "1.2.3", "2026-11-28 10:00:00"},
        {"2002", "G", "1.2.1", "2026-07-09 10:00:00"},
        {2001, "G", "1.2.0", "2026-02-01 10:00:00"},
    };
    return list;
}

constexpr const char* kImagePrefix = "/firmware/images/";

std::string idText(const Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

// An image of 96 KiB: a readable head naming the type and version, then bytes from a small
// generator seeded by them.
std::string imageBytes(const SeedFirmware& f) {
    std::string out = std::string("PWFW ") + f.versionType + " " + f.fileVersion + "\n";
    uint32_t state = 2166136261u;
    for (char c : out) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
    out.reserve(96 * 1024);
    while (out.size() < 96 * 1024) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        out.push_back(static_cast<char>(state & 0xff));
    }
    return out;
}

const SeedFirmware* firmwareById(const std::string& id) {
    for (const auto& f : seedFirmware())
        if (idText(f.id) == id) return &f;
    return nullptr;
}

Json firmwareRecord(const SeedFirmware& f) {
    Json r;
    r["id"] = f.id;
    r["fileType"] = "BIN";
    r["versionType"] = f.versionType;
    r["fileVersion"] = f.fileVersion;
    r["fileName"] = std::string("firmware_") + f.versionType + "_" + f.fileVersion + ".bin";
    r["fileSize"] = imageBytes(f).size();
    r["sha256"] = Server::sha256Hex(imageBytes(f));
    r["createTime"] = f.createTime;
    return r;
}

Json firmwareEnvelope(Json data) {
    Json j;
    j["code"] = "200";
    j["msg"] = "success";
    j["success"] = true;
    j["data"] = std::move(data);
    return j;
}

std::string queryOf(const Request& r, const char* key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? std::string() : it->second;
}

}  // namespace

void Server::addFirmwareRoutes() {
    const std::string api = std::string(kSoftware) + "/device/firmware";

    route("GET", api + "/latest", [](Exchange& ex) {
        const std::string type = queryOf(ex.request, "versionType");
        Json data = Json::object();
        for (const auto& f : seedFirmware()) {
            if (f.versionType == type) {
                data = firmwareRecord(f);
                break;
            }
        }
        ex.json(firmwareEnvelope(std::move(data)));
    });

    route("GET", api, [](Exchange& ex) {
        const std::string type = queryOf(ex.request, "versionType");
        Json list = Json::array();
        for (const auto& f : seedFirmware())
            if (f.versionType == type) list.push_back(firmwareRecord(f));
        ex.json(firmwareEnvelope(std::move(list)));
    });

    route("GET", api + "/download-res", [this](Exchange& ex) {
        const SeedFirmware* f = firmwareById(queryOf(ex.request, "firmwareId"));
        if (!f) {
            Json j;
            j["code"] = "404";
            j["msg"] = "no such firmware";
            j["success"] = false;
            ex.json(j);
            return;
        }
        ex.json(firmwareEnvelope(baseUrl() + kImagePrefix + idText(f->id) + ".bin"));
    });

    routePrefix("GET", kImagePrefix, [](Exchange& ex) {
        std::string name = ex.request.path.substr(std::string(kImagePrefix).size());
        const std::string suffix = ".bin";
        const SeedFirmware* f = nullptr;
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            f = firmwareById(name.substr(0, name.size() - suffix.size()));
        if (!f) {
            ex.status = 404;
            ex.body = "not found";
            return;
        }
        ex.status = 200;
        ex.headers["content-type"] = "application/octet-stream";
        ex.body = imageBytes(*f);
    });
}

}  // namespace devcloud
