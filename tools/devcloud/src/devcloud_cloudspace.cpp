// The cloud space of devcloud: folders of designs and AI images per account, the files in them,
// the upload of a design with its cover, and the stored files served at unguessable addresses.
#include "devcloud.h"
#include "png_writer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>
#include <mutex>
#include <random>

namespace devcloud {

// The state behind the cloud space routes and the Server methods at the end. One mutex guards it
// and is not recursive: storeBytes, addSpaceFolder, addSpaceFile and spaceFolders take it
// themselves, so a caller must not hold it when calling them.
struct CloudSpace {
    struct Folder {
        std::string id, name, owner, createTime;
        int type = 0;
        // One root exists per kind. Routes that rename, delete or fill folders skip roots.
        bool root = false;
        bool trashed = false;  // in the recycle bin with the files that were in it
        std::string trashTime;
    };
    // An uploaded design waiting for its record. The upload route stores the bytes and parks this
    // entry; the later request that names the fileLink turns it into a file of a folder.
    struct Upload {
        std::string fileLink, coverLink, fileName;
        size_t size = 0;
    };
    // Mutable so that const lookups such as spaceFiles can lock it.
    mutable std::mutex mutex;
    std::map<std::string, std::vector<Folder>> folders;  // e-mail -> listed order (roots first)
    std::map<std::string, std::vector<Json>> files;      // e-mail -> records, newest first
    std::map<std::string, Upload> uploads;               // fileLink -> upload, until recorded
    std::map<std::string, std::string> stored;           // served path -> bytes
    // Shared by root, folder and file ids and raised before each use, so a number is not given out
    // twice.
    long counter = 0;
    std::mt19937_64 rng{std::random_device{}()};
};

namespace {

const char* const kSpaceFiles = "/files/space/";

// UTC time to the second. Each field has a fixed width, largest unit first, so comparing two such
// texts compares the times; the recycle bin's sorting depends on that.
std::string now() {
    std::time_t t = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::gmtime(&t));
    return buf;
}

// "success" follows from the code, and the text is sent under both "msg" and "message". Codes such
// as 1201 travel in the body; only the sign-in failure passes an HTTP status too.
Json spaceAnswer(int code, const std::string& msg, Json data = nullptr) {
    Json j;
    j["code"] = code;
    j["success"] = code == 200;
    j["msg"] = msg;
    j["message"] = msg;
    j["data"] = std::move(data);
    return j;
}

// The kind is sent as text, and the name under two keys. "updateTime" repeats the creation time,
// as a folder keeps no time of its renaming.
Json folderJson(const CloudSpace::Folder& f) {
    return {{"id", f.id},          {"userId", f.owner},           {"parentId", f.root ? "0" : "root"},
            {"spaceName", f.name}, {"fileFolderName", f.name},    {"spaceType", std::to_string(f.type)},
            {"isRoot", f.root ? 1 : 0}, {"createTime", f.createTime}, {"updateTime", f.createTime}};
}

// A generated picture of the AI folder: a soft two-colour gradient with a disc.
std::string seedAiPicture(uint32_t from, uint32_t to, int side) {
    std::vector<uint32_t> px(size_t(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Runs along the diagonal from 0 in the top left corner to just under 1 in the bottom
            // right: for side 192 the last pixel has 382 / 384.
            const double t = double(x + y) / (2.0 * side);
            // Blends one colour channel and rounds. Red from 0x1E (30) to 0x31 (49) at t = 0.5
            // gives 39.5, which becomes 40.
            auto mix = [&](int shift) {
                return uint32_t(std::lround(((from >> shift) & 0xFF) * (1 - t) + ((to >> shift) & 0xFF) * t));
            };
            uint32_t rgb = (mix(16) << 16) | (mix(8) << 8) | mix(0);
            const double dx = x - side * 0.6, dy = y - side * 0.4;
            // The disc's radius is a fifth of the side, as 25 is 5 squared: 38.4 pixels for side
            // 192. Dividing by 25.0 keeps the fraction.
            if (dx * dx + dy * dy < side * side / 25.0) rgb = 0xFFF4D6;
            // The pixel layout here is red, green, blue, alpha from the high byte down; 0xFF makes
            // it opaque.
            px[size_t(y) * side + x] = (rgb << 8) | 0xFF;
        }
    }
    return rgbaPng(side, side, px);
}

// Keeps the bytes at a fresh unguessable path, served without sign-in; answers the path.
std::string storeBytes(Server& server, CloudSpace& space, const std::string& bytes, const std::string& suffix,
                       const std::string& type) {
    std::string path;
    {
        // Held for the generator and the map only, and released before the route is added.
        std::lock_guard lock(space.mutex);
        char token[40];
        // Two 64-bit numbers as 32 hex digits, which with the closing zero fit the 40 characters.
        std::snprintf(token, sizeof token, "%016llx%016llx", (unsigned long long)space.rng(), (unsigned long long)space.rng());
        path = std::string(kSpaceFiles) + token + suffix;
        space.stored[path] = bytes;
    }
    // The handler owns a copy of the bytes and needs no lock. The copy in stored is for
    // storedFile. Deleting a file record removes neither, so the address goes on answering.
    server.route("GET", path, [bytes, type](Exchange& ex) {
        ex.status = 200;
        ex.body = bytes;
        ex.headers["Content-Type"] = type;
    });
    return path;
}

// The suffix of a client's file name when it is a plain one; the name itself never reaches an address.
std::string plainSuffix(const std::string& name) {
    const auto dot = name.find_last_of('.');
    std::string suffix = dot == std::string::npos ? "" : name.substr(dot);
    if (suffix.size() > 8 || suffix.find_first_not_of(".abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
        return {};
    return suffix;
}

std::string lowered(std::string s) {
    // The parameter is unsigned because tolower is undefined for negative values, which plain char
    // can give for UTF-8 bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A small PNG that declares 100,000 x 100,000 pixels: the decompression bomb of the AI folder.
std::string giantPictureHeader() {
    // One stored row of zeros is all the data there is.
    return pngFile(100000, 100000, 2, std::string(16, '\0'));
}

}  // namespace

void Server::addCloudSpaceRoutes() {
    // Must come first: the seeding at the end of this function and the other space methods use
    // _space without testing it. A second call would start with an empty space.
    _space = std::make_shared<CloudSpace>();
    const std::string sw = kSoftware;

    // Stores uploaded bytes and gives the full address, host included. It locks inside storeBytes,
    // so it must be called without the mutex held.
    auto store = [this](const std::string& name, const std::string& bytes, const std::string& type) {
        return baseUrl() + storeBytes(*this, *_space, bytes, plainSuffix(name), type);
    };

    // On failure this has already sent the 401, so a handler that gets an empty e-mail has only to
    // return.
    auto signedIn = [this](Exchange& ex) {
        const std::string email = userOf(ex.request);
        if (email.empty()) ex.json(spaceAnswer(401, "Not signed in"), 401);
        return email;
    };

    route("GET", sw + "/userspace/folders", [this, signedIn](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        auto it = ex.request.query.find("spaceType");
        // Only "1" asks for pictures; a missing or other value lists designs. Creating a folder is
        // stricter and refuses other values.
        const int type = it != ex.request.query.end() && it->second == "1" ? 1 : 0;
        Json list = Json::array();
        for (Json& f : spaceFolders(email, type)) list.push_back(std::move(f));
        ex.json(spaceAnswer(200, "success", std::move(list)));
    });

    route("POST", sw + "/userspace/folders", [this, signedIn](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const Json body = ex.request.json();
        // The kind may come as a number or as text. A missing one stays null, matches none of the
        // four accepted values and is refused.
        const Json type = body.is_object() && body.contains("spaceType") ? body["spaceType"] : Json();
        const int kind = type == 1 || type == "1" ? 1 : 0;
        if (!(type == 0 || type == 1 || type == "0" || type == "1")) {
            ex.json(spaceAnswer(400, "spaceType must be 0 or 1"));
            return;
        }
        // The server names the folder: the first free "New Folder", "New Folder (2)", ...
        std::string name = "New Folder";
        {
            // Locked in a block of its own, because addSpaceFolder below takes the same mutex and
            // would otherwise block for ever.
            std::lock_guard lock(_space->mutex);
            const auto& list = _space->folders[email];
            for (int n = 2;; ++n) {
                // Compares with folders of the same kind only, those in the bin included, so
                // bringing one back cannot clash with a name chosen here. With "New Folder" and
                // "New Folder (2)" present, the third round settles on "New Folder (3)".
                if (std::none_of(list.begin(), list.end(), [&](const CloudSpace::Folder& f) {
                        return !f.root && f.type == kind && f.name == name;
                    }))
                    break;
                name = "New Folder (" + std::to_string(n) + ")";
            }
        }
        const std::string id = addSpaceFolder(email, kind, name);
        ex.json(spaceAnswer(200, "success", Json{{"id", id}}));
    });

    route("PUT", sw + "/userspace/folders", [this, signedIn](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const Json body = ex.request.json();
        // value() with a null default covers both a missing key and one of the wrong type; either
        // way the id is empty and no folder is found.
        const std::string id = body.is_object() && body.value("id", Json()).is_string() ? body["id"].get<std::string>() : "";
        const std::string name =
            body.is_object() && body.value("spaceName", Json()).is_string() ? body["spaceName"].get<std::string>() : "";
        // Held to the end, since it points into the list and the name test and the change must see
        // the same state.
        std::lock_guard lock(_space->mutex);
        auto& list = _space->folders[email];
        auto it = std::find_if(list.begin(), list.end(), [&](const CloudSpace::Folder& f) { return f.id == id && !f.root; });
        if (it == list.end()) {
            ex.json(spaceAnswer(1201, "The folder does not exist"));
            return;
        }
        // Catches empty names and names of blanks only. A name with other characters is stored as
        // sent, outer blanks included.
        if (name.find_first_not_of(" \t\r\n") == std::string::npos) {
            ex.json(spaceAnswer(1202, "The folder name cannot be empty"));
            return;
        }
        // The folder itself is left out of the comparison, so saving an unchanged name succeeds. A
        // design folder and a picture folder may share a name.
        const bool taken = std::any_of(list.begin(), list.end(), [&](const CloudSpace::Folder& f) {
            return f.id != id && !f.root && f.type == it->type && f.name == name;
        });
        if (taken) {
            ex.json(spaceAnswer(1203, "A folder named \"" + name + "\" already exists"));
            return;
        }
        it->name = name;
        ex.json(spaceAnswer(200, "success"));
    });

    route("GET", sw + "/userspace/files", [this, signedIn](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        auto q = [&](const char* key) {
            auto it = ex.request.query.find(key);
            return it == ex.request.query.end() ? std::string() : it->second;
        };
        // atol gives 0 for missing or unreadable text, so the page falls back to 1 and the page
        // size to 10.
        const long current = std::max(1L, std::atol(q("current").c_str()));
        long size = std::atol(q("size").c_str());
        if (size <= 0) size = 10;
        const std::string type = q("fileType"), spaceId = q("spaceId");
        std::vector<Json> all;
        {
            std::lock_guard lock(_space->mutex);
            for (const Json& f : _space->files[email]) {
                // The filters are joined by "and", and an empty one is skipped. The name filter
                // finds a part of the name regardless of case.
                if (!type.empty() && std::to_string(f["fileType"].get<int>()) != type) continue;
                if (!spaceId.empty() && f["spaceId"] != spaceId) continue;
                if (f["isDeleted"] != 0) continue;
                const std::string name = q("fileNameSave");
                if (!name.empty() && lowered(f["fileNameSave"].get<std::string>()).find(lowered(name)) == std::string::npos)
                    continue;
                // A copy goes into the result, so completing the addresses below leaves the stored
                // records with their relative paths.
                all.push_back(f);
                // Seeded addresses are paths until the port is known.
                for (const char* key : {"filePath", "coverPicPath"}) {
                    Json& v = all.back()[key];
                    // Only a text that starts with a slash gets the base address in front; full
                    // addresses from uploads pass unchanged.
                    if (v.is_string() && v.get<std::string>().rfind("/", 0) == 0) v = baseUrl() + v.get<std::string>();
                }
            }
        }
        Json records = Json::array();
        // Page 2 of size 10 takes the indexes 10 to 19. A page past the end gives no records, but
        // the totals are still filled in.
        for (size_t i = size_t((current - 1) * size); i < all.size() && i < size_t(current * size); ++i)
            records.push_back(all[i]);
        Json data;
        data["records"] = std::move(records);
        data["total"] = all.size();
        data["size"] = size;
        data["current"] = current;
        // Rounds up: 21 files at 10 a page give (21 + 9) / 10 = 3 pages, and no files give 0.
        data["pages"] = (long(all.size()) + size - 1) / size;
        ex.json(spaceAnswer(200, "success", std::move(data)));
    });

    // First of two steps: keeps the bytes and answers their addresses, but no folder shows the
    // design yet. The client sends the fileLink back as "filePath" to have it recorded.
    route("POST", sw + "/userspace/files/upload", [this, signedIn, store](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        auto file = ex.request.parts.find("file");
        auto cover = ex.request.parts.find("coverFile");
        if (file == ex.request.parts.end() || cover == ex.request.parts.end()) {
            ex.json(spaceAnswer(1301, "file and coverFile are required"));
            return;
        }
        CloudSpace::Upload up;
        up.fileName = file->second.filename;
        up.size = file->second.content.size();
        // The media types follow from the part's role, not from what the client named. Both calls
        // lock the space themselves, so they come before the lock below.
        up.fileLink = store(file->second.filename, file->second.content, "image/svg+xml");
        up.coverLink = store(cover->second.filename, cover->second.content, "image/png");
        {
            std::lock_guard lock(_space->mutex);
            _space->uploads[up.fileLink] = up;
        }
        ex.json(spaceAnswer(200, "success", Json{{"fileLink", up.fileLink}, {"coverLink", up.coverLink}}));
    });

    route("POST", sw + "/userspace/files", [this, signedIn](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const Json body = ex.request.json();
        auto text = [&](const char* key) {
            return body.is_object() && body.value(key, Json()).is_string() ? body[key].get<std::string>() : std::string();
        };
        const std::string spaceId = text("spaceId"), link = text("filePath"), name = text("fileNameSave");
        CloudSpace::Upload up;
        bool known = false, folder = false;
        {
            std::lock_guard lock(_space->mutex);
            auto it = _space->uploads.find(link);
            known = it != _space->uploads.end();
            if (known) up = it->second;
            // The target must be one of the account's own design folders (type 0) and not a root.
            for (const auto& f : _space->folders[email]) folder = folder || (f.id == spaceId && f.type == 0 && !f.root);
        }
        if (!known || !folder) {
            // When both are wrong, the unknown file is the one reported.
            ex.json(spaceAnswer(1302, !known ? "Unknown file" : "The folder does not exist"));
            return;
        }
        // Made with empty contents because the bytes are already stored; the addresses and the
        // size are filled in from the upload below.
        Json record = addSpaceFile(email, spaceId, 0, name, "", "");
        {
            std::lock_guard lock(_space->mutex);
            // The call above returned a copy and released the lock, so the stored record has to be
            // found again by its id. The answer is then taken from the completed record.
            for (Json& f : _space->files[email]) {
                if (f["id"] != record["id"]) continue;
                f["filePath"] = up.fileLink;
                f["coverPicPath"] = up.coverLink;
                f["fileSize"] = up.size;
                record = f;
            }
            // An upload can be recorded once; a second request with the same address gets "Unknown
            // file".
            _space->uploads.erase(link);
        }
        ex.json(spaceAnswer(200, "success", record));
    });

    // Saves generated pictures by address: no bytes are sent, and each entry of "fileInfo" becomes
    // one file whose document and cover are the same address. The folder must be a picture folder
    // (type 1) and not a root.
    route("POST", sw + "/userspace/files/aiImage", [this, signedIn](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const Json body = ex.request.json();
        const std::string spaceId = body.is_object() && body.value("spaceId", Json()).is_string() ? body["spaceId"].get<std::string>() : "";
        const std::string name = body.is_object() && body.value("fileNameSave", Json()).is_string()
                                     ? body["fileNameSave"].get<std::string>() : "";
        const Json info = body.is_object() ? body.value("fileInfo", Json()) : Json();
        bool folder = false;
        {
            std::lock_guard lock(_space->mutex);
            for (const auto& f : _space->folders[email]) folder = folder || (f.id == spaceId && f.type == 1 && !f.root);
        }
        if (!folder || !info.is_array() || info.empty()) {
            ex.json(spaceAnswer(1303, !folder ? "The folder does not exist" : "No image to save"));
            return;
        }
        int n = 0;
        for (const Json& img : info) {
            const std::string path = img.is_object() && img.value("filePath", Json()).is_string() ? img["filePath"].get<std::string>() : "";
            ++n;
            // Two pictures saved as "Cat" become "Cat 1" and "Cat 2", a single one stays "Cat",
            // and without a name they are "AI image 1" and so on.
            std::string shown = name.empty() ? "AI image " + std::to_string(n) : info.size() > 1 ? name + " " + std::to_string(n) : name;
            Json rec = addSpaceFile(email, spaceId, 1, shown, "", "");
            // Taken after addSpaceFile, which locks for itself, and released at the end of each
            // round so the next call can lock again.
            std::lock_guard lock(_space->mutex);
            for (Json& f : _space->files[email]) {
                if (f["id"] != rec["id"]) continue;
                f["filePath"] = path;
                f["coverPicPath"] = path;
                // Anything but a whole number becomes 0, as the recycle bin reads the size as a
                // number when it formats it.
                f["fileSize"] = img.is_object() && img.value("fileSize", Json()).is_number_integer() ? img["fileSize"] : Json(0);
            }
        }
        ex.json(spaceAnswer(200, "success"));
    });

    // ---- the recycle bin and the rest of the space's actions ----
    auto queryOf = [](const Exchange& ex, const char* key) {
        auto it = ex.request.query.find(key);
        return it == ex.request.query.end() ? std::string() : it->second;
    };
    auto bodyText = [](const Json& body, const char* key) {
        return body.is_object() && body.value(key, Json()).is_string() ? body[key].get<std::string>() : std::string();
    };
    // Uses steps of 1024 and one decimal above bytes: 1023 gives "1023B", 1536 gives "1.5KB" and
    // 1048576 gives "1.0MB". Larger sizes stay in MB.
    auto sizeText = [](long long bytes) {
        char buf[32];
        if (bytes < 1024) std::snprintf(buf, sizeof buf, "%lldB", bytes);
        else if (bytes < 1024 * 1024) std::snprintf(buf, sizeof buf, "%.1fKB", bytes / 1024.0);
        else std::snprintf(buf, sizeof buf, "%.1fMB", bytes / (1024.0 * 1024.0));
        return std::string(buf);
    };
    // Completes a stored path with the base address at the time of answering; null and full
    // addresses are returned unchanged.
    auto absolute = [this](Json v) {
        if (v.is_string() && v.get<std::string>().rfind("/", 0) == 0) v = baseUrl() + v.get<std::string>();
        return v;
    };

    route("DELETE", sw + "/userspace/folders", [this, signedIn, queryOf](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const std::string id = queryOf(ex, "id");
        std::lock_guard lock(_space->mutex);
        auto& list = _space->folders[email];
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const CloudSpace::Folder& f) { return f.id == id && !f.root && !f.trashed; });
        if (it == list.end()) return ex.json(spaceAnswer(1201, "The folder does not exist"));
        // The record stays in the list and is only marked, so restoring can bring it back under
        // the same id.
        it->trashed = true;
        it->trashTime = now();
        // Its files go with it; those deleted one by one before stay entries of their own.
        for (Json& f : _space->files[email])
            if (f["spaceId"] == id && f["isDeleted"] == 0) {
                f["isDeleted"] = 1;
                // Together with isDeleted this tells how a file got into the bin: 0 means it went
                // with its folder, 1 that it was deleted by itself. Listing, restoring and
                // removing a folder all go by this mark.
                f["trashRoot"] = 0;
                f["trashOperateTime"] = it->trashTime;
            }
        ex.json(spaceAnswer(200, "success"));
    });

    route("PUT", sw + "/userspace/files", [this, signedIn, bodyText](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const Json body = ex.request.json();
        const std::string id = bodyText(body, "id"), name = bodyText(body, "newName");
        // A blank name is refused before the file is looked up, so it is reported even when the id
        // is unknown.
        if (name.find_first_not_of(" \t\r\n") == std::string::npos)
            return ex.json(spaceAnswer(1304, "The file name cannot be empty"));
        std::lock_guard lock(_space->mutex);
        for (Json& f : _space->files[email]) {
            if (f["id"] != id || f["isDeleted"] != 0) continue;
            // Only the shown name changes; "fileName" and the addresses stay, so links already
            // given out still work. Two files may have the same shown name.
            f["fileNameSave"] = name;
            f["updateTime"] = now();
            return ex.json(spaceAnswer(200, "success"));
        }
        ex.json(spaceAnswer(1305, "The file does not exist"));
    });

    route("DELETE", sw + "/userspace/files", [this, signedIn, queryOf](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const std::string id = queryOf(ex, "id");
        std::lock_guard lock(_space->mutex);
        for (Json& f : _space->files[email]) {
            if (f["id"] != id || f["isDeleted"] != 0) continue;
            f["isDeleted"] = 1;
            // Marks the file as an entry of its own in the bin, so restoring its folder later does
            // not bring it back.
            f["trashRoot"] = 1;
            f["trashOperateTime"] = now();
            return ex.json(spaceAnswer(200, "success"));
        }
        ex.json(spaceAnswer(1305, "The file does not exist"));
    });

    // Counted in files: what is in the folders against what the account may keep.
    route("GET", sw + "/userspace/capacity", [this, signedIn](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        int designs = 0, pictures = 0;
        {
            std::lock_guard lock(_space->mutex);
            for (const Json& f : _space->files[email]) {
                // Files in the bin do not count towards the quantities.
                if (f["isDeleted"] != 0) continue;
                (f["fileType"] == 1 ? pictures : designs) += 1;
            }
        }
        ex.json(spaceAnswer(200, "success",
                            Json{{"materialQuantity", designs}, {"materialCount", kSpaceDesignAllowance},
                                 {"imgQuantity", pictures}, {"imgCount", kSpacePictureAllowance}}));
    });

    // The top level of the bin: files deleted one by one and deleted folders, newest first.
    route("GET", sw + "/userspace/recycle-bin/list", [this, signedIn, queryOf, sizeText, absolute](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const std::string search = lowered(queryOf(ex, "fileName"));
        std::vector<Json> entries;
        std::lock_guard lock(_space->mutex);
        for (const Json& f : _space->files[email]) {
            // Files that went with a folder are left out here and are reached through that
            // folder's entry.
            if (f["isDeleted"] == 0 || f["trashRoot"] != 1) continue;
            Json e;
            e["id"] = f["id"];
            e["fileType"] = f["fileType"];
            e["spaceName"] = f["fileNameSave"];
            e["fileSize"] = f["fileSize"];
            e["fileConvertSize"] = sizeText(f["fileSize"].get<long long>());
            e["filePath"] = absolute(f["filePath"]);
            e["coverPicPath"] = absolute(f["coverPicPath"]);
            e["trashOperateTime"] = f["trashOperateTime"];
            e["isFile"] = 1;
            e["day"] = "30";
            entries.push_back(std::move(e));
        }
        for (const CloudSpace::Folder& d : _space->folders[email]) {
            if (!d.trashed) continue;
            // A folder's size is the sum of the files that went with it. Files deleted by
            // themselves earlier have their own entries and would be counted twice.
            long long bytes = 0;
            for (const Json& f : _space->files[email])
                if (f["spaceId"] == d.id && f["isDeleted"] == 1 && f["trashRoot"] == 0) bytes += f["fileSize"].get<long long>();
            Json e;
            e["id"] = d.id;
            e["fileType"] = d.type;
            e["spaceName"] = d.name;
            e["fileSize"] = bytes;
            e["fileConvertSize"] = sizeText(bytes);
            e["filePath"] = "";
            e["coverPicPath"] = "";
            e["trashOperateTime"] = d.trashTime;
            e["isFile"] = 0;
            e["day"] = "30";
            entries.push_back(std::move(e));
        }
        // Both times are fixed-width text, so the text order is the time order. The sort is
        // stable: entries of the same second keep the order they were collected in, files before
        // folders.
        std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
            return a["trashOperateTime"].get<std::string>() > b["trashOperateTime"].get<std::string>();
        });
        // Files and folders both carry their shown name in "spaceName", so one search covers them.
        Json list = Json::array();
        for (Json& e : entries)
            if (search.empty() || lowered(e["spaceName"].get<std::string>()).find(search) != std::string::npos)
                list.push_back(std::move(e));
        ex.json(spaceAnswer(200, "success", std::move(list)));
    });

    // The files of a deleted folder; "fileType" is text here.
    route("GET", sw + "/userspace/recycle-bin/file", [this, signedIn, queryOf, sizeText, absolute](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const std::string spaceId = queryOf(ex, "spaceId"), search = lowered(queryOf(ex, "fileNameSave"));
        Json list = Json::array();
        std::lock_guard lock(_space->mutex);
        for (const Json& f : _space->files[email]) {
            // Files of the folder that were deleted by themselves are not shown here. An unknown
            // folder id is no error and gives an empty list.
            if (f["spaceId"] != spaceId || f["isDeleted"] != 1 || f["trashRoot"] != 0) continue;
            if (!search.empty() && lowered(f["fileNameSave"].get<std::string>()).find(search) == std::string::npos) continue;
            Json e;
            e["id"] = f["id"];
            e["fileType"] = std::to_string(f["fileType"].get<int>());
            e["fileNameSave"] = f["fileNameSave"];
            e["fileName"] = f["fileName"];
            e["filePath"] = absolute(f["filePath"]);
            e["coverPicPath"] = absolute(f["coverPicPath"]);
            e["fileSize"] = f["fileSize"];
            e["fileConvertSize"] = sizeText(f["fileSize"].get<long long>());
            e["fileSuffix"] = f["fileSuffix"];
            list.push_back(std::move(e));
        }
        ex.json(spaceAnswer(200, "success", std::move(list)));
    });

    // A deleted file back into a folder of its kind.
    route("PUT", sw + "/userspace/recycle-bin/file", [this, signedIn, bodyText](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const Json body = ex.request.json();
        const std::string id = bodyText(body, "id"), folderId = bodyText(body, "folderId");
        std::lock_guard lock(_space->mutex);
        for (Json& f : _space->files[email]) {
            // Either kind of deleted file can be restored here, so one file can be taken out of a
            // deleted folder without restoring the rest.
            if (f["id"] != id || f["isDeleted"] != 1) continue;
            const auto& folders = _space->folders[email];
            // The target must be in use, not a root, and of the file's own kind: a design cannot
            // go into a picture folder. A mismatch is answered before anything changes.
            const bool fits = std::any_of(folders.begin(), folders.end(), [&](const CloudSpace::Folder& d) {
                return d.id == folderId && !d.root && !d.trashed && Json(d.type) == f["fileType"];
            });
            if (!fits) return ex.json(spaceAnswer(1201, "The folder does not exist"));
            // The file takes the folder chosen in the request, which need not be the one it came
            // from. All marks of the bin are then cleared, as for a file never deleted.
            f["spaceId"] = folderId;
            f["isDeleted"] = 0;
            f["trashRoot"] = 0;
            f["trashOperateTime"] = nullptr;
            return ex.json(spaceAnswer(200, "success"));
        }
        ex.json(spaceAnswer(1305, "The file does not exist"));
    });

    route("PUT", sw + "/userspace/recycle-bin/folder", [this, signedIn, bodyText](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const std::string id = bodyText(ex.request.json(), "id");
        std::lock_guard lock(_space->mutex);
        auto& list = _space->folders[email];
        auto it = std::find_if(list.begin(), list.end(), [&](const CloudSpace::Folder& f) { return f.id == id && f.trashed; });
        if (it == list.end()) return ex.json(spaceAnswer(1201, "The folder does not exist"));
        it->trashed = false;
        it->trashTime.clear();
        // Brings back only what went with the folder; its files that were deleted by themselves
        // stay in the bin.
        for (Json& f : _space->files[email])
            if (f["spaceId"] == id && f["isDeleted"] == 1 && f["trashRoot"] == 0) {
                f["isDeleted"] = 0;
                f["trashOperateTime"] = nullptr;
            }
        ex.json(spaceAnswer(200, "success"));
    });

    route("DELETE", sw + "/userspace/recycle-bin/file", [this, signedIn, queryOf](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const std::string id = queryOf(ex, "fileId");
        std::lock_guard lock(_space->mutex);
        auto& files = _space->files[email];
        // Only a file already in the bin can be removed for good; the id of a file in use counts
        // as not found.
        const auto gone = std::erase_if(files, [&](const Json& f) { return f["id"] == id && f["isDeleted"] == 1; });
        ex.json(gone ? spaceAnswer(200, "success") : spaceAnswer(1305, "The file does not exist"));
    });

    route("DELETE", sw + "/userspace/recycle-bin/folder", [this, signedIn, queryOf](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const std::string id = queryOf(ex, "folderId");
        std::lock_guard lock(_space->mutex);
        const auto gone = std::erase_if(_space->folders[email], [&](const CloudSpace::Folder& f) { return f.id == id && f.trashed; });
        if (!gone) return ex.json(spaceAnswer(1201, "The folder does not exist"));
        // Files of this folder that were deleted by themselves stay in the bin. They can still be
        // restored, because a restore names its target folder.
        std::erase_if(_space->files[email],
                      [&](const Json& f) { return f["spaceId"] == id && f["isDeleted"] == 1 && f["trashRoot"] == 0; });
        ex.json(spaceAnswer(200, "success"));
    });

    route("DELETE", sw + "/userspace/recycle-bin/empty", [this, signedIn](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        std::lock_guard lock(_space->mutex);
        // Removes the marked folders and then every deleted file, whichever way it was deleted.
        std::erase_if(_space->folders[email], [](const CloudSpace::Folder& f) { return f.trashed; });
        std::erase_if(_space->files[email], [](const Json& f) { return f["isDeleted"] != 0; });
        ex.json(spaceAnswer(200, "success"));
    });

    // The address of an own file's document.
    const std::string download = sw + "/userspace/files/download/";
    // Everything after the prefix is the file's id. The answer holds the address, not the bytes,
    // and a file in the bin is answered too.
    routePrefix("GET", download, [this, signedIn, download, absolute](Exchange& ex) {
        const std::string email = signedIn(ex);
        if (email.empty()) return;
        const std::string id = ex.request.path.substr(download.size());
        std::lock_guard lock(_space->mutex);
        for (const Json& f : _space->files[email])
            if (f["id"] == id) return ex.json(spaceAnswer(200, "success", absolute(f["filePath"])));
        ex.json(spaceAnswer(1305, "The file does not exist"));
    });

    // The demo account's space: two folders of designs and one of generated pictures.
    const std::string demo = kDemoEmail;
    const std::string cards = addSpaceFolder(demo, 0, "Birthday cards");
    const std::string stickers = addSpaceFolder(demo, 0, "Stickers");
    // Each new folder is put right after the two roots, so the list now reads root, root,
    // stickers, cards. The swap must come before the next folder is added, or the indexes 2 and 3
    // would mean other folders.
    std::swap(_space->folders[demo][2], _space->folders[demo][3]);  // cards first, then stickers
    const std::string ai = addSpaceFolder(demo, 1, "Generated");
    // The designs and their covers, made at build time as the app's save makes them.
    const std::pair<const char*, const char*> designs[] = {
        {"Balloons", "balloons"}, {"Cake", "cake"}, {"Happy stars", "happy-stars"}, {"Cat face", "cat-face"}, {"Leaves", "leaves"}};
    for (size_t i = 0; i < std::size(designs); ++i) {
        const std::string base = catalogueDir() + "/space/" + designs[i].second;
        // The first three designs go to the cards, the other two to the stickers. Each file is put
        // at the front of the list, so the last one seeded is shown first.
        addSpaceFile(demo, i < 3 ? cards : stickers, 0, designs[i].first, readWholeFile(base + ".svg"), readWholeFile(base + ".png"));
    }
    const std::vector<std::pair<uint32_t, uint32_t>> skies = {{0x1ECAD3, 0x3183FF}, {0xF7BA1E, 0xE0457B}, {0xB57EDC, 0x1ECAD3}};
    for (size_t i = 0; i < skies.size(); ++i) {
        const std::string png = seedAiPicture(skies[i].first, skies[i].second, 192);
        // The same bytes serve as document and cover, and are stored under two addresses.
        addSpaceFile(demo, ai, 1, "Sunset " + std::to_string(i + 1), png, png);
    }
    // A picture that only claims to be huge: opening it must be refused.
    const std::string giant = giantPictureHeader();
    // The cover is an ordinary picture of 64 pixels, so only opening the document itself meets the
    // huge size.
    addSpaceFile(demo, ai, 1, kGiantPictureName, giant, seedAiPicture(0x3183FF, 0x1ECAD3, 64));
}

// Adds a folder at the front of the account's list and returns its id. The name is taken as given;
// checking that it is free is the caller's part.
std::string Server::addSpaceFolder(const std::string& email, int spaceType, const std::string& name) {
    std::lock_guard lock(_space->mutex);
    auto& list = _space->folders[email];
    // The first folder of an account also creates both roots, designs first. The insertion below
    // counts on exactly these two entries at the front.
    if (list.empty()) {
        // Every account has one root per kind; they are never listed as folders by the app.
        for (int t = 0; t < 2; ++t)
            list.push_back({"root-" + std::to_string(t) + "-" + std::to_string(++_space->counter), "", email, now(), t, true, false, {}});
    }
    // In a fresh space the roots take the counts 1 and 2, so the first folder is
    // "fld-1700000000003".
    CloudSpace::Folder f{"fld-" + std::to_string(1700000000000L + ++_space->counter), name, email, now(), spaceType, false, false, {}};
    // Newest first, after the roots.
    list.insert(list.begin() + 2, f);
    return f.id;
}

Json Server::addSpaceFile(const std::string& email, const std::string& folderId, int fileType, const std::string& name,
                          const std::string& content, const std::string& cover) {
    std::string fileLink, coverLink;
    // Runs before the lock below, because storeBytes takes the same mutex. Empty content or an
    // empty cover is not stored and leaves its address empty.
    auto keep = [this](const std::string& bytes, const char* suffix, const char* type) {
        return storeBytes(*this, *_space, bytes, suffix, type);
    };
    // Seeds keep relative addresses until the port is known: they are completed when answered.
    if (!content.empty()) fileLink = keep(content, fileType == 0 ? ".svg" : ".png", fileType == 0 ? "image/svg+xml" : "image/png");
    if (!cover.empty()) coverLink = keep(cover, ".png", "image/png");
    std::lock_guard lock(_space->mutex);
    const std::string id = "file-" + std::to_string(1800000000000L + ++_space->counter);
    Json r;
    r["id"] = id;
    r["createUser"] = 10001;
    r["createDept"] = 0;
    r["createTime"] = now();
    r["updateUser"] = 10001;
    r["updateTime"] = now();
    r["status"] = 1;
    r["isDeleted"] = 0;
    r["userId"] = email;
    r["spaceId"] = folderId;
    r["fileType"] = fileType;
    r["ossCode"] = "devcloud";
    // The server's own name, made from the id; "fileNameSave" is the one the user sees and may
    // change.
    r["fileName"] = id + (fileType == 0 ? ".svg" : ".png");
    r["fileNameSave"] = name;
    r["filePath"] = fileLink;
    r["coverPicPath"] = coverLink;
    r["fileSize"] = content.size();
    r["fileStatus"] = 1;
    // Null outside the bin. Deleting puts the time here and restoring sets it back to null.
    r["trashOperateTime"] = nullptr;
    r["fileSuffix"] = fileType == 0 ? "svg" : "png";
    r["trashRoot"] = 0;
    auto& list = _space->files[email];
    // Keeps the list newest first. The caller gets a copy, so later changes have to be made to the
    // record in the list.
    list.insert(list.begin(), r);
    return r;
}

std::vector<Json> Server::spaceFolders(const std::string& email, int spaceType) const {
    std::vector<Json> out;
    std::lock_guard lock(_space->mutex);
    // Looks up with find, since indexing would add an entry and is not possible in a const method.
    auto it = _space->folders.find(email);
    if (it == _space->folders.end()) {
        // An account that never touched its space still has its root.
        CloudSpace::Folder root{"root-" + std::to_string(spaceType), "", email, now(), spaceType, true, false, {}};
        out.push_back(folderJson(root));
        return out;
    }
    for (const auto& f : it->second)
        if (f.type == spaceType && !f.trashed) out.push_back(folderJson(f));
    return out;
}

// Gives the files in use of one folder as they are stored: seeded ones keep their relative
// addresses here. An unknown account or folder gives an empty list.
std::vector<Json> Server::spaceFiles(const std::string& email, const std::string& folderId) const {
    std::vector<Json> out;
    std::lock_guard lock(_space->mutex);
    auto it = _space->files.find(email);
    if (it == _space->files.end()) return out;
    for (const Json& f : it->second)
        if (f["spaceId"] == folderId && f["isDeleted"] == 0) out.push_back(f);
    return out;
}

// Returns the bytes kept for an address, or nothing when none are. It takes a full address or just
// the path, because uploads are known by the first and seeds by the second.
std::optional<std::string> Server::storedFile(const std::string& url) const {
    std::string path = url;
    if (auto scheme = path.find("://"); scheme != std::string::npos) {
        // The search starts after "://", so the first slash found is the start of the path. An
        // address with no path becomes "/", which is not a stored path.
        const auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    std::lock_guard lock(_space->mutex);
    auto it = _space->stored.find(path);
    if (it == _space->stored.end()) return std::nullopt;
    return it->second;
}

void Server::clearSpace(const std::string& email) {
    std::lock_guard lock(_space->mutex);
    auto& list = _space->folders[email];
    // The roots stay because addSpaceFolder puts new folders behind them. Files go whether in use
    // or in the bin, while stored bytes and their addresses remain.
    std::erase_if(list, [](const CloudSpace::Folder& f) { return !f.root; });
    _space->files[email].clear();
}

}  // namespace devcloud
