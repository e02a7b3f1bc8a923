// The help centre's tour texts and the media the app plays: the tour's step clips and the intro
// film, served as "video/mp4" with byte ranges from the folder the build fills with ffmpeg.
#include <fstream>
#include <iterator>
#include <regex>

#include "devcloud.h"

namespace devcloud {

namespace {
struct GuideStep {
    const char* title;
    const char* content;  // "\n" here is a backslash and an n, as the server sends it
};
constexpr GuideStep kGuideSteps[] = {
    {"Welcome to Penwick", "Switch between the canvas, the material library\\nand your own space here."},
    {"Tools", "Draw shapes, write text, add images\\nand more from the left tool bar."},
    {"Canvas", "Arrange your design on the canvas.\\nZoom with the wheel, drag to move."},
    {"Layers", "Every shape is a layer: show, hide, lock\\nand reorder them here."},
    {"Make it", "Press MAKE to send the design\\nto your cutting machine."},
    {"Your account", "Your profile, settings and feedback\\nlive behind your picture."},
    {"Machines and help", "Connect and test your machine, or open\\nthe help whenever you need it."},
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file with one byte range ("bytes=a-b", "bytes=a-", "bytes=-n") when asked for.
void serveMedia(Exchange& ex, const std::string& path) {
    std::string bytes = readFile(path);
    if (bytes.empty()) {
        ex.json(Json{{"code", "404"}, {"msg", "no such media"}}, 404);
        return;
    }
    ex.headers["content-type"] = "video/mp4";
    ex.headers["accept-ranges"] = "bytes";
    const std::string range = ex.request.header("range");
    std::smatch m;
    static const std::regex kRange(R"(^bytes=(\d*)-(\d*)$)");
    if (range.empty() || !std::regex_match(range, m, kRange) || (m[1].length() == 0 && m[2].length() == 0)) {
        ex.status = 200;
        ex.body = std::move(bytes);
        return;
    }
    const long long size = static_cast<long long>(bytes.size());
    long long first = 0, last = size - 1;
    if (m[1].length() == 0) {
        first = std::max(0LL, size - std::stoll(m[2].str()));
    } else {
        first = std::stoll(m[1].str());
        if (m[2].length() > 0) last = std::min(last, std::stoll(m[2].str()));
    }
    if (first >= size || first > last) {
        ex.status = 416;
        ex.headers["content-range"] = "bytes */" + std::to_string(size);
        ex.body.clear();
        return;
    }
    // The HTTP layer cuts the asked range out of the whole body and writes "content-range".
    ex.status = 206;
    ex.body = std::move(bytes);
}
}  // namespace

std::string Server::guideClipPath(int step) { return "/media/guide/step" + std::to_string(step + 1) + ".mp4"; }

void Server::addGuideRoutes() {
    route("GET", std::string(kSoftware) + "/help-center/beginner/guide", [this](Exchange& ex) {
        Json data = Json::array();
        int sort = 1;
        for (size_t i = 0; i < std::size(kGuideSteps); ++i) {
            data.push_back({{"title", kGuideSteps[i].title},
                            {"content", kGuideSteps[i].content},
                            {"helpFile", baseUrl() + guideClipPath(static_cast<int>(i))},
                            {"sort", sort++}});
        }
        ex.json(Json{{"code", "200"}, {"msg", "success"}, {"data", data}});
    });
    const std::string media = _options.mediaDir;
    for (int i = 0; i < static_cast<int>(std::size(kGuideSteps)); ++i) {
        const std::string file = media + "/guide/step" + std::to_string(i + 1) + ".mp4";
        route("GET", guideClipPath(i), [file](Exchange& ex) { serveMedia(ex, file); });
    }
    route("GET", kIntroFilmPath, [file = media + "/film/introduction.mp4"](Exchange& ex) { serveMedia(ex, file); });
}

}  // namespace devcloud
