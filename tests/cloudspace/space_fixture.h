#pragma once
// The save dialog's world: the registered application with its first design board, a devcloud
// server on a free loopback port with the demo account signed in, and the shared client pointed
// at it. Controllers are made with fakes for the toast and the dialog's closing.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <memory>

#include "devcloud.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "pages/save/save_production_controller.h"
#include "support/layer_board_fixture.h"
#include "support/test_util.h"

namespace sfx {

using Json = nlohmann::ordered_json;

class SpaceTest : public lfx::LayerBoardTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A controller as the dialog makes it, with its toasts and closing recorded; `init` runs its
    // first step and waits until the first folder's first page (or the empty list) has arrived.
    std::unique_ptr<SaveProductionController> make(int fileType = 0, std::optional<int> mode = std::nullopt,
                                                   std::optional<QList<ImageFileInfo>> info = std::nullopt,
                                                   bool init = true);
    // Waits until every request to `path` so far has been answered and `count` of them were seen.
    bool waitRequests(const std::string& path, size_t count);
    std::vector<devcloud::Request> to(const std::string& path) const { return server->requestsTo(sw(path)); }
    static std::string sw(const std::string& path) { return std::string(devcloud::kSoftware) + path; }
    // Waits until the controller is idle again (no save under way).
    bool waitIdle(SaveProductionController& c);
    // The demo account's design folders, listed order.
    std::vector<Json> designFolders() const { return server->spaceFolders(email(), 0); }
    static std::string email() { return devcloud::Server::kDemoEmail; }
    // Two shapes on the board.
    void drawTwoShapes();

    std::unique_ptr<devcloud::Server> server;
    SharedHttpClientParts parts;
    QStringList toasts;        // the controller's toasts
    QStringList clientToasts;  // the request layer's own
    int closed = 0;
    int rebuilds = 0;
    QObject refreshOwner;
    QScrollBar gridBar{Qt::Vertical};
    std::string token;
};

}  // namespace sfx
