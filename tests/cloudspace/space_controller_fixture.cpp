/*
 * Runs the cloud space controller against devcloud and lets tests wait for what it does. makeSpace
 * builds the controller with hand-fired timers and an image opener that only records; the waits
 * then poll the server's request log, the loading flags or the toast. Requests are counted from
 * the last clearRequests, so a test clears the log before the step it measures.
 */
#include "cloudspace/space_controller_fixture.h"

#include "graphic_plugin_ffi/graphic_bindings.h"
#include "widgets/easy_loading/easy_loading.h"
#include "support/build_paths.h"

namespace sfx {

// A timer whose context object is gone is marked as fired and answered with true, but its function
// does not run.
bool SpaceManualTimers::fire(int ms) {
    for (Entry& e : entries) {
        if (e.fired || e.ms != ms) continue;
        e.fired = true;
        if (e.context) e.fn();
        return true;
    }
    return false;
}

// Also fires timers of the same length that a callback adds meanwhile, so a callback that always
// rearms itself would never let this end.
int SpaceManualTimers::fireAll(int ms) {
    int n = 0;
    while (fire(ms)) ++n;
    return n;
}

int SpaceManualTimers::pending(int ms) const {
    int n = 0;
    for (const Entry& e : entries) n += (!e.fired && e.ms == ms) ? 1 : 0;
    return n;
}

void SpaceControllerTest::SetUp() {
    SpaceTest::SetUp();
    GraphicBindings::setLibraryPath(build_paths::graphicLibrary());
    ControllerRegistry::instance().put<MainWindowController>(&window);
    window.tabIndex.set(SpaceNewController::kCloudSpaceTab);
    EasyLoading::dismiss(false);
}

void SpaceControllerTest::TearDown() {
    testutil::drainEvents();
    EasyLoading::dismiss(false);
    // The registry was given the address of the member window, so it is emptied before the fixture
    // is destroyed.
    ControllerRegistry::instance().clear();
    SpaceTest::TearDown();
}

std::unique_ptr<SpaceNewController> SpaceControllerTest::makeSpace(bool enter) {
    auto c = std::make_unique<SpaceNewController>();
    c->timer = timers.source();
    c->imageOpener = [this](const QByteArray& picture, std::function<void()> done) {
        opened.push_back(picture);
        afterImport.push_back(std::move(done));
    };
    if (enter) {
        // Only requests of the entry itself may satisfy the wait for the first file page.
        server->clearRequests();
        c->onInit();
        EXPECT_TRUE(waitCalls("GET", "/userspace/files", 1));
        EXPECT_TRUE(waitSettled(*c));
    }
    return c;
}

bool SpaceControllerTest::waitSettled(SpaceNewController& c) {
    const bool settled = testutil::waitUntil(
        [&] { return !c.isFilesLoading.value() && !c.isCollectLoading.value() && !c.isTrashLoading.value(); });
    testutil::drainEvents();
    return settled;
}

std::vector<devcloud::Request> SpaceControllerTest::calls(const std::string& method, const std::string& path) const {
    std::vector<devcloud::Request> out;
    for (const devcloud::Request& r : server->requests())
        if (r.method == method && (r.path == sw(path) || r.path == path)) out.push_back(r);
    return out;
}

bool SpaceControllerTest::waitCalls(const std::string& method, const std::string& path, size_t count) {
    const bool seen = testutil::waitUntil([&] { return calls(method, path).size() >= count; });
    testutil::drainEvents();
    return seen;
}

bool SpaceControllerTest::waitToast(const QString& text) {
    return testutil::waitUntil([&] { return EasyLoading::currentText() == text; });
}

std::vector<Json> SpaceControllerTest::demoFiles(int fileType) const {
    std::vector<Json> out;
    for (int kind : {fileType})
        for (const Json& folder : server->spaceFolders(email(), kind))
            for (Json& f : server->spaceFiles(email(), folder["id"].get<std::string>())) out.push_back(std::move(f));
    return out;
}

}  // namespace sfx
