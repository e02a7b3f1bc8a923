/*
 * Builds the server, the sign-in and the shared HTTP client around each test and takes them down
 * again. The server must be running before the client is pointed at it, and the base fixture is
 * set up first and torn down last because the board and the log directory come from it. The two
 * helpers read what the server has received.
 */
#include "materials_fixture.h"

#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "support/cloud_session.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"
#include "support/build_paths.h"

namespace mfx {

void MaterialsTest::SetUp() {
    BoardTest::SetUp();
    GraphicBindings::setLibraryPath(build_paths::graphicLibrary());
    board = app->paintingBoard();
    firstPaint(*board);
    server = std::make_unique<devcloud::Server>();
    ASSERT_GT(server->start(), 0);
    token = testcloud::useDevcloud(*server, devcloud::Server::kDemoEmail);
    LoggerManager::instance().setCacheDir(dir.path());
    // The lambda holds its own shared pointer, so a late toast still has a list to write to.
    parts = testcloud::shareClient([toasts = toasts](const QString& t) { *toasts << t; }, QStringLiteral("1.2.3"));
}

void MaterialsTest::TearDown() {
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    testutil::drainEvents();
    HttpClient::instance().clearInterceptors();
    server->stop();
    EasyLoading::dismiss(false);
    ControllerRegistry::instance().clear();
    LoggerManager::instance().flush();
    BoardTest::TearDown();
}

std::vector<devcloud::Request> MaterialsTest::requestsUnder(const std::string& prefix) const {
    std::vector<devcloud::Request> out;
    for (const auto& r : server->requests())
        if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
}

// The count starts at 1, so 2 answers the second record. On a timeout the expectation fails and
// null JSON is returned.
nlohmann::ordered_json MaterialsTest::waitForRecord(size_t count) {
    const std::string path = std::string(devcloud::kSoftware) + "/record/device/recording";
    EXPECT_TRUE(testutil::waitUntil([&] { return server->requestsTo(path).size() >= count; }));
    const auto records = server->requestsTo(path);
    return records.size() >= count ? nlohmann::ordered_json::parse(records[count - 1].body) : nlohmann::ordered_json();
}

}  // namespace mfx
