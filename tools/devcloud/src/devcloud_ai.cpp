// The AI image service of devcloud: seeded drawing styles, generations from text or from a picture
// that are done after a set number of result queries, and the pictures themselves, drawn here as
// flat shapes on a plain background chosen by the prompt's hash (512 px PNGs).
//
// Scripting, in the area store "ai" (tests: withStore("ai", ...); the executable:
// POST /__devcloud/ai-script merges a JSON object into it, DELETE resets it):
//   "queriesUntilDone"  the query that reports the end (default 2)
//   "outcome"           "done" (default), "failed" (status 2 with "message"), "never" (runs for
//                       ever), "noImages" (done without images), "nullData" ("data" null),
//                       "wrongTypes" (a status sent as text)
//   "message"           the failure's message
// The store also keeps "uploads": one entry per reference picture received (file name, media type,
// size in bytes, pixel width and height, -1 when the header is not one of PNG, JPEG, WebP or BMP).
#include <cstdio>
#include <string>
#include <vector>

#include "devcloud.h"
#include "png_writer.h"

namespace devcloud {

namespace {

// Side of every picture drawn in this namespace, and the "width" and "height" reported for
// generated ones.
constexpr int kSide = 512;
constexpr const char* kPicturePrefix = "/paint/picture/";
constexpr const char* kIconPrefix = "/paint/style-icon/";

struct SeedStyle {
    const char* id;
    const char* name;
};
// The position in this list is also the icon's name: the first style gets "0.png", the last
// "5.png". Reordering the entries therefore changes which icon a style shows.
constexpr SeedStyle kStyles[] = {
    {"style-flat", "Flat"},         {"style-line", "Line art"}, {"style-sticker", "Sticker"},
    {"style-cartoon", "Cartoon"},   {"style-sketch", "Sketch"}, {"style-pop", "Pop art"},
};

// Unlike an envelope that drops empty data, this one writes "data" even when it is null; the
// "nullData" outcome depends on the key being there.
Json answer(const std::string& code, const std::string& msg, Json data = nullptr) {
    Json j;
    j["code"] = code;
    j["msg"] = msg;
    j["data"] = std::move(data);
    return j;
}

// The 32-bit FNV-1a hash, with the product wrapping modulo 2^32. The loop variable is unsigned so
// that UTF-8 bytes above 127 are not sign-extended. "a" gives 0xE40C292C, and an empty text gives
// the start value.
uint32_t fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Flat shapes (discs, squares, triangles) in strong colours on a pale plain background, all chosen
// by `seed`: the same seed draws the same picture.
std::string drawPicture(uint32_t seed) {
    // The xorshift steps below would yield zero for ever from a zero state, so seed 0 is drawn as
    // seed 1.
    uint32_t state = seed ? seed : 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    static constexpr uint32_t kInks[] = {0xE63946, 0x1D3557, 0x2A9D8F, 0xF4A261, 0x7B2CBF, 0x264653, 0xE76F51, 0x06D6A0};
    static constexpr uint32_t kPapers[] = {0xFFF8E7, 0xF1FAEE, 0xEAF4F4, 0xFDF0F5, 0xF5F3FF};
    // The generator's values are used in a fixed order: paper, number of shapes, then kind, ink,
    // size and centre of each shape. An extra or moved call to next() changes every picture drawn
    // after it.
    std::vector<uint32_t> px(size_t(kSide) * kSide, kPapers[next() % 5]);
    // Three to five shapes, each painted over the earlier ones where they overlap.
    const int shapes = 3 + int(next() % 3);
    for (int s = 0; s < shapes; ++s) {
        const int kind = int(next() % 3);
        const uint32_t ink = kInks[next() % 8];
        // Sizes run from 80 to 239 and centres from 60 to 451, so a shape can reach past the edge.
        // With a centre at 60 and a half size of 119 the left side would be -59; the loop bounds
        // clip it to 0.
        const int size = 80 + int(next() % 160);
        const int cx = 60 + int(next() % (kSide - 120)), cy = 60 + int(next() % (kSide - 120));
        const int half = size / 2;
        for (int y = std::max(0, cy - half); y < std::min(kSide, cy + half); ++y) {
            for (int x = std::max(0, cx - half); x < std::min(kSide, cx + half); ++x) {
                const int dx = x - cx, dy = y - cy;
                bool in = true;
                // Kind 1 keeps in true and fills the whole square. For kind 2 with half = 40, the
                // top row (dy = -40) takes only dx = 0, and the last row (dy = 39) takes dx from
                // -39 to 39.
                if (kind == 0) in = dx * dx + dy * dy <= half * half;
                else if (kind == 2) in = std::abs(dx) * 2 <= (dy + half);  // apex at the top
                if (in) px[size_t(y) * kSide + x] = ink;
            }
        }
    }
    return rgbPng(kSide, kSide, px);
}

// Pixel size from a picture's header: PNG, JPEG (SOFn), WebP (VP8, VP8L, VP8X) or BMP; -1, -1 when
// unknown.
std::pair<int, int> pictureSize(const std::string& b) {
    // Reads past the end give 0 instead of touching memory outside the string, so the readers
    // built on it may be called with any offset.
    auto u8 = [&](size_t i) { return i < b.size() ? int(static_cast<unsigned char>(b[i])) : 0; };
    auto be16 = [&](size_t i) { return (u8(i) << 8) | u8(i + 1); };
    auto le16 = [&](size_t i) { return u8(i) | (u8(i + 1) << 8); };
    auto be32 = [&](size_t i) { return (u8(i) << 24) | (u8(i + 1) << 16) | (u8(i + 2) << 8) | u8(i + 3); };
    // In a PNG the IHDR chunk comes first, which puts the big-endian width at byte 16 and the
    // height at byte 20.
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return {be32(16), be32(20)};
    // BMP numbers are little-endian. The height is negative when the rows are stored from the top
    // down, hence the absolute value.
    if (b.size() >= 26 && b.compare(0, 2, "BM") == 0) return {le16(18) | (le16(20) << 16), std::abs(le16(22) | (le16(24) << 16))};
    if (b.size() >= 30 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0) {
        // The lossy form keeps each size in the low 14 bits; the two bits above are a scaling hint
        // and are masked off.
        if (b.compare(12, 4, "VP8 ") == 0) return {le16(26) & 0x3FFF, le16(28) & 0x3FFF};
        if (b.compare(12, 4, "VP8L") == 0) {
            // The lossless form packs both sizes, each less one, into 14 bits apiece after the
            // signature byte at 20. For 512 x 300, the low bits hold 511 and the next 14 hold 299.
            const uint32_t v = uint32_t(u8(21)) | (uint32_t(u8(22)) << 8) | (uint32_t(u8(23)) << 16) | (uint32_t(u8(24)) << 24);
            return {int(v & 0x3FFF) + 1, int((v >> 14) & 0x3FFF) + 1};
        }
        // The extended form stores the canvas width and height as 24-bit little-endian numbers,
        // each less one.
        if (b.compare(12, 4, "VP8X") == 0)
            return {(u8(24) | (u8(25) << 8) | (u8(26) << 16)) + 1, (u8(27) | (u8(28) << 8) | (u8(29) << 16)) + 1};
    }
    if (b.size() >= 4 && u8(0) == 0xFF && u8(1) == 0xD8) {
        // Walks the JPEG's segments, starting after the two-byte start marker, until a frame
        // header gives the size.
        size_t i = 2;
        while (i + 9 < b.size()) {
            if (u8(i) != 0xFF) return {-1, -1};
            const int marker = u8(i + 1);
            // C4, C8 and CC lie in the same range but are not frame headers. In a frame header the
            // height comes before the width, so the later offset is read first to return width,
            // height.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                return {be16(i + 7), be16(i + 5)};
            // A segment's length includes its own two bytes but not the marker. A segment at 2
            // with length 16 is followed by one at 2 + 2 + 16 = 20. The step is at least 2, so the
            // walk ends even when a length is 0.
            i += 2 + size_t(be16(i + 2));
        }
    }
    return {-1, -1};
}

// The whole text must be a number: "3" gives 3, while "3px", an empty text and a number too large
// for int give the fallback.
int intField(const std::string& text, int fallback) {
    try {
        size_t used = 0;
        const int v = std::stoi(text, &used);
        return used == text.size() ? v : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace

void Server::addAiRoutes() {
    const std::string paint = std::string(kSoftware) + "/paint";
    // Registering the routes starts the generations, uploads and counter afresh. A "script"
    // already in the store is kept.
    withStore("ai", [](Json& s) {
        if (!s.is_object()) s = Json::object();
        s["generations"] = Json::object();
        s["uploads"] = Json::array();
        s["counter"] = 0;
    });

    route("GET", paint + "/list-style", [this](Exchange& ex) {
        Json list = Json::array();
        int i = 0;
        for (const auto& st : kStyles) {
            list.push_back(Json{{"id", st.id},
                                {"styleName", st.name},
                                {"icon", baseUrl() + kIconPrefix + std::to_string(i++) + ".png"}});
        }
        ex.json(answer("200", "success", std::move(list)));
    });

    // A new generation of the fields given; answers its id.
    auto start = [this](const std::map<std::string, std::string>& fields) {
        std::string id;
        withStore("ai", [&](Json& s) {
            const int n = s.value("counter", 0) + 1;
            s["counter"] = n;
            id = "gen-" + std::to_string(n);
            Json g = Json::object();
            for (const auto& [k, v] : fields) g[k] = v;
            // Written after the client's fields, so a field that happens to be called "queries"
            // cannot replace the number that the result query reads as an int.
            g["queries"] = 0;
            s["generations"][id] = std::move(g);
        });
        return id;
    };

    route("POST", paint + "/text-to-image", [start](Exchange& ex) {
        const Json body = ex.request.json();
        if (!body.is_object() || !body.contains("prompt") || !body["prompt"].is_string() ||
            body["prompt"].get<std::string>().empty()) {
            ex.json(answer("400", "prompt is required"));
            return;
        }
        std::map<std::string, std::string> fields;
        // Only text values are kept, because the result query reads the fields back as strings. A
        // "nums" of "3" asks for three pictures; a numeric 3 is left out and the default of one
        // applies.
        for (auto it = body.begin(); it != body.end(); ++it)
            if (it->is_string()) fields[it.key()] = it->get<std::string>();
        ex.json(answer("200", "success", Json{{"id", start(fields)}}));
    });

    route("POST", paint + "/image-to-image", [this, start](Exchange& ex) {
        const auto& parts = ex.request.parts;
        auto file = parts.find("file");
        auto prompt = parts.find("prompt");
        if (file == parts.end() || file->second.content.empty()) {
            ex.json(answer("400", "file is required"));
            return;
        }
        if (prompt == parts.end() || prompt->second.content.empty()) {
            ex.json(answer("400", "prompt is required"));
            return;
        }
        // The picture is read by its content, whatever type the client named.
        const auto [w, h] = pictureSize(file->second.content);
        // Recorded before the generation starts, and also when the size could not be read, so a
        // test can see what the client sent.
        withStore("ai", [&](Json& s) {
            s["uploads"].push_back(Json{{"name", file->second.filename},
                                        {"type", file->second.contentType},
                                        {"size", file->second.content.size()},
                                        {"width", w},
                                        {"height", h}});
        });
        std::map<std::string, std::string> fields;
        // Parts with a file name are left out, so the picture's bytes do not end up in the
        // generation's fields.
        for (const auto& [name, part] : parts)
            if (part.filename.empty()) fields[name] = part.content;
        ex.json(answer("200", "success", Json{{"id", start(fields)}}));
    });

    // Time is simulated by counting: each query of a known id adds one, and the script decides at
    // which count the generation ends and how. The script is read at every query, so a change also
    // affects generations already started.
    routePrefix("GET", paint + "/request/", [this, paint](Exchange& ex) {
        const std::string id = ex.request.path.substr(paint.size() + std::string("/request/").size());
        // g stays null when the id is unknown, which is the test for the 404 below. Both values
        // are copied so the answer can be built outside the store call.
        Json g, script;
        withStore("ai", [&](Json& s) {
            auto& gens = s["generations"];
            if (gens.contains(id)) {
                gens[id]["queries"] = gens[id]["queries"].get<int>() + 1;
                g = gens[id];
            }
            script = s.contains("script") ? s["script"] : Json::object();
        });
        if (g.is_null()) {
            ex.json(answer("404", "no such generation"), 404);
            return;
        }
        const int until = script.value("queriesUntilDone", 2);
        const std::string outcome = script.value("outcome", std::string("done"));
        // The count already includes this query. With the default of 2, the first query sees 1 >=
        // 2 and reports running, the second sees 2 >= 2 and reports the end.
        const bool ended = outcome != "never" && g["queries"].get<int>() >= until;
        if (outcome == "nullData" && ended) {
            ex.json(answer("200", "success", nullptr));
            return;
        }
        // Status 1 is running, 2 failed and 3 done. "noImages" has no branch of its own: it ends
        // with 3 and the empty list set here.
        Json data{{"id", id}, {"status", ended ? (outcome == "failed" ? 2 : 3) : 1}, {"images", Json::array()}};
        if (ended && outcome == "wrongTypes") data["status"] = "3";
        if (ended && outcome == "failed") data["message"] = script.value("message", std::string("Generation failed"));
        if (ended && outcome == "done") {
            const auto text = [&](const char* k) { return g.contains(k) ? g[k].get<std::string>() : std::string(); };
            // Between one and four pictures: "9" gives 4, "0" gives 1, and a missing or unreadable
            // number gives 1.
            const int count = std::clamp(intField(text("nums"), 1), 1, 4);
            // The bars keep neighbouring fields apart, so "ab" with "c" does not hash like "a"
            // with "bc". The id is not part of the text, so the same request gives the same
            // pictures again.
            const uint32_t seed = fnv1a(text("prompt") + "|" + text("styleId") + "|" + text("scenePrompt"));
            for (int i = 0; i < count; ++i) {
                // The first picture uses the seed itself. The factor is odd, so its multiples
                // modulo 2^32 differ and the pictures of one generation have different seeds.
                const uint32_t picture = seed + uint32_t(i) * 2654435761u;
                char name[32];
                // The seed as eight hex digits is the picture's whole record: servePicture parses
                // it back and draws the same image. Seed 42 becomes "0000002a.png".
                std::snprintf(name, sizeof name, "%08x.png", picture);
                // "fileSize" is found by drawing the picture here. It matches what is served later
                // because the drawing depends on the seed alone.
                data["images"].push_back(Json{{"id", id + "-" + std::to_string(i)},
                                              {"seed", picture},
                                              {"prompt", text("prompt")},
                                              {"negativePrompt", text("negativePrompt")},
                                              {"height", kSide},
                                              {"width", kSide},
                                              {"steps", intField(text("steps"), 30)},
                                              {"scale", intField(text("scale"), 7)},
                                              {"picPath", baseUrl() + kPicturePrefix + name},
                                              {"fileSize", drawPicture(picture).size()}});
            }
        }
        ex.json(answer("200", "success", std::move(data)));
    });

    // The pictures, drawn on request from the seed in their name.
    auto servePicture = [](Exchange& ex, const std::string& name, uint32_t salt) {
        const auto dot = name.find(".png");
        // One to eight lower-case hex digits must come before ".png". This keeps stoul from
        // throwing and the value within 32 bits: "0000002a.png" passes, nine digits or a capital
        // letter give a 404.
        if (dot == std::string::npos || dot == 0 || dot > 8 || name.find_first_not_of("0123456789abcdef") != dot) {
            ex.json(answer("404", "no such picture"), 404);
            return;
        }
        ex.status = 200;
        ex.body = drawPicture(uint32_t(std::stoul(name.substr(0, dot), nullptr, 16)) ^ salt);
        ex.headers["Content-Type"] = "image/png";
    };
    routePrefix("GET", kPicturePrefix, [servePicture](Exchange& ex) {
        servePicture(ex, ex.request.path.substr(std::string(kPicturePrefix).size()), 0);
    });
    // Icons are named by small numbers, and the salt is mixed in with XOR so that icon "0.png"
    // does not show the same drawing as picture "0.png".
    routePrefix("GET", kIconPrefix, [servePicture](Exchange& ex) {
        servePicture(ex, ex.request.path.substr(std::string(kIconPrefix).size()), 0x5EED1C0Du);
    });

    route("POST", "/__devcloud/ai-script", [this](Exchange& ex) {
        const Json body = ex.request.json();
        if (!body.is_object()) {
            ex.json(answer("400", "script must be a JSON object"), 400);
            return;
        }
        withStore("ai", [&](Json& s) {
            if (!s.contains("script")) s["script"] = Json::object();
            // Merged key by key: sending only "outcome" keeps an earlier "queriesUntilDone". Use
            // DELETE to return to the defaults.
            for (auto it = body.begin(); it != body.end(); ++it) s["script"][it.key()] = *it;
        });
        ex.json(answer("200", "success"));
    });
    route("DELETE", "/__devcloud/ai-script", [this](Exchange& ex) {
        // Only the script goes; generations, uploads and the id counter stay. Erasing a missing
        // key does nothing.
        withStore("ai", [](Json& s) { s.erase("script"); });
        ex.json(answer("200", "success"));
    });
}

}  // namespace devcloud
