#pragma once
// The AI drawing page's world: the registered application with its first design board, a devcloud
// server on a free loopback port with the demo account signed in, the shared client pointed at it,
// hand-driven poll and time-out timers, and a shown window for the dialogs.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "devcloud.h"
#include "foundation/network/http_client_setup.h"
#include "pages/ai/ai_drawing_controller.h"
#include "support/layer_board_fixture.h"
#include "support/fake_ai_timers.h"
#include "support/manual_ticker.h"
#include "support/test_util.h"

class AiDrawingView;

namespace aifx {

using Json = nlohmann::ordered_json;

using FakeAiTimers = ::FakeAiTimers;

class AiTest : public lfx::LayerBoardTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The real dialog opened over the window, its style list loaded.
    AiDrawingView* openDialog();
    // A controller on its own (no view), its styles loaded, toasts and saves recorded.
    std::unique_ptr<AiDrawingController> makeController();
    void record(AiDrawingController& c);
    // Every request to the AI path so far ("/list-style", "/request/gen-1", ...).
    std::vector<devcloud::Request> to(const std::string& path) const;
    std::vector<devcloud::Request> queries() const;  // the result queries
    bool waitRequests(const std::string& path, size_t count);
    void script(const Json& s);
    Json aiStore() const;
    // The log's lines so far.
    QStringList logLines() const;
    bool logHas(const QString& text) const;
    // A picture file of that size in the test folder; answers its path.
    QString pictureFile(int w, int h, const char* format = "PNG", const QString& name = {});

    std::unique_ptr<devcloud::Server> server;
    SharedHttpClientParts parts;
    std::shared_ptr<FakeAiTimers> timers;
    QStringList toasts;         // the page's toasts
    QStringList managerToasts;  // the service client's own
    QStringList clientToasts;   // the request layer's
    QList<QPair<QList<ImageFileInfo>, int>> saves;
    ManualTickerScope clock;
    QWidget window;
    std::string token;
};

}  // namespace aifx
