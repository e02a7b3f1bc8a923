/*
 * Builds and clears away the surroundings of the save dialog tests. SetUp starts the server before
 * signing in and wiring the shared client to it, and TearDown undoes this in reverse. make() then
 * produces controllers whose toasts, closing and rebuilds are recorded in the fixture, and the
 * wait helpers let a test continue once answers or saves are through.
 */
#include "cloudspace/space_fixture.h"

#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/network/http_api.h"
#include "support/cloud_session.h"

namespace sfx {

void SpaceTest::SetUp() {
    lfx::LayerBoardTest::SetUp();
    server = std::make_unique<devcloud::Server>();
    ASSERT_GT(server->start(), 0);
    auto& g = GlobalInstance::instance();
    g.paths = AppPaths::under(dir.path());
    token = testcloud::useDevcloud(*server, email());
    LoggerManager::instance().setCacheDir(dir.path());
    parts = testcloud::shareClient([this](const QString& t) { clientToasts << t; });
}

void SpaceTest::TearDown() {
    // The client is shared between tests, so its interceptors go first; the queue is then drained
    // while the server still runs.
    HttpClient::instance().clearInterceptors();
    testutil::drainEvents();
    server->stop();
    lfx::LayerBoardTest::TearDown();
}

std::unique_ptr<SaveProductionController> SpaceTest::make(int fileType, std::optional<int> mode,
                                                          std::optional<QList<ImageFileInfo>> info, bool init) {
    auto c = std::make_unique<SaveProductionController>(std::move(info), mode, fileType);
    c->toast = [this](const QString& t) { toasts << t; };
    c->popDialog = [this] { ++closed; };
    c->attachFileScroll(&gridBar);
    // Starts the count anew for this controller, since the wait below needs two rebuilds of its
    // own.
    rebuilds = 0;
    c->registerRefresh(QString::fromLatin1(SaveProductionController::kRefreshId), &refreshOwner, [this] { ++rebuilds; });
    if (init) {
        c->onInit();
        SaveProductionController* raw = c.get();
        // The list answer rebuilds once more; with a folder, its first page follows.
        EXPECT_TRUE(testutil::waitUntil([&] { return rebuilds >= 2 && (raw->folders.isEmpty() || raw->current > 1); }));
    }
    return c;
}

bool SpaceTest::waitRequests(const std::string& path, size_t count) {
    const bool seen = testutil::waitUntil([&] { return to(path).size() >= count; });
    // A request is seen before its answer has been handled.
    testutil::drainEvents();
    return seen;
}

bool SpaceTest::waitIdle(SaveProductionController& c) {
    return testutil::waitUntil([&] { return !c.isSaving; });
}

void SpaceTest::drawTwoShapes() {
    put({lfx::shape(QStringLiteral("red"), 100, 100, 200, 120, 0xFFFF0000),
         lfx::shape(QStringLiteral("blue"), 400, 300, 150, 150, 0xFF0000FF)});
}

}  // namespace sfx
