#pragma once
// The canvas view tests: a registered application and a real MainCanvasWidget shown in a window
// of its own, with the first paint of the design board done through the widget (its 75 % zoom and
// the ruler values applied), and recorders for the tool handler and the text sub bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/graphic/layer/text_layer.h"
#include "core/painting_board/design_board.h"
#include "core/tool_handler/layer_handler.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"
#include "pages/canvas_design/main_canvas/main_canvas_controller.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "platform/pointer_event.h"
#include "platform/screen_controller.h"
#include "support/board_test.h"
#include "support/layer_fixtures.h"
#include "support/test_util.h"

namespace canvasfx {

using Log = std::vector<std::string>;

// A tool handler that writes each pointer call into a shared log under its name.
class RecordingHandler : public LayerHandler {
public:
    RecordingHandler(std::string name, Log* log) : _name(std::move(name)), _log(log) {}
    void onPointerDown(const PointerEvent& e) override { record("down", e); }
    void onPointerMove(const PointerEvent& e) override { record("move", e); }
    void onPointerUp(const PointerEvent& e) override { record("up", e); }
    void onPointerHover(const PointerEvent& e) override { record("hover", e); }
    std::vector<PointerEvent> events;

private:
    void record(const char* what, const PointerEvent& e) {
        _log->push_back(_name + ":" + what);
        events.push_back(e);
    }
    std::string _name;
    Log* _log;
};

// The text sub bar's commits, in the same log.
class RecordingSubToolBar : public LayerSubToolBarController {
public:
    explicit RecordingSubToolBar(Log* log) : _log(log) {}
    void onTextFontSizeTap() override { _log->push_back("text:size"); }
    void onTextFontSpaceTap() override { _log->push_back("text:space"); }
    void onTextFontLineSpaceTap() override { _log->push_back("text:lineSpace"); }

private:
    Log* _log;
};

inline std::shared_ptr<TextLayer> textLayer(double x, double y) {
    TextLayer::Options o;
    Path outline = fx::rectPath(x, y, 80, 40);
    return std::make_shared<TextLayer>(outline, fx::fillStyle(0xFF000000), QByteArray(), QStringLiteral("Aclonica"), 64,
                                       QStringLiteral("Hi"), o);
}

}  // namespace canvasfx

class MainCanvasTest : public BoardTest {
protected:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 640;

    void SetUp() override {
        BoardTest::SetUp();
        board = app->getTypeBoard<DesignBoard>();
        window = std::make_unique<QWidget>();
        window->resize(kWidth, kHeight);
        canvas = new MainCanvasWidget(window.get());
        canvas->setGeometry(0, 0, kWidth, kHeight);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        paintNow();
    }
    void TearDown() override {
        window.reset();  // the view takes its controllers out of the registry
        testutil::drainEvents();
        BoardTest::TearDown();
    }

    // Paints the canvas now (the board's first paint asks for its zoom through the dispatcher)
    // and delivers what that posted.
    void paintNow() {
        canvas->canvas()->repaint();
        testutil::drainEvents();
        canvas->canvas()->repaint();
        testutil::drainEvents();
    }
    // Pointer calls go to the recorders: the pen's in a pen session, the select tool's otherwise.
    void recordHandlers() {
        controller()->layerHandler = [this]() -> LayerHandler* {
            return app->currentSessionType<PenToolSession>() ? static_cast<LayerHandler*>(&penTool)
                                                             : static_cast<LayerHandler*>(&selectTool);
        };
    }
    MainCanvasController* controller() const { return canvas->controller(); }
    QWidget* surface() const { return canvas->canvas(); }
    QRectF boardRect() const { return board->boardLayerBounds().value_or(QRectF()); }

    std::unique_ptr<QWidget> window;
    MainCanvasWidget* canvas = nullptr;
    canvasfx::Log log;
    canvasfx::RecordingHandler penTool{"pen", &log};
    canvasfx::RecordingHandler selectTool{"select", &log};
};
