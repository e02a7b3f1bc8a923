// The top tool bar on a design board of 5,000 shapes with 1,000 selected: the bar's refresh after
// one CanvasDirtyEvent (enable rules and inputs), and drag frames at 1920 x 1080 with the bar
// subscribed (move step, bus delivery to the bar, repaint). Prints medians and worst cases.
// Run build/tests/bench/bench_toolbar by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/design_board.h"
#include "core/tool_handler/layer_handler.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "platform/hardware_keyboard.h"
#include "platform/pointer_event.h"

#include "board_drag_bench.h"

namespace {

// An even i gives a rectangle of s by 0.7 s, an odd i an oval in a square of side s; the hue is i
// modulo 360. x stays below 1600, y below 900 and s below 48, so each shape lies within 1920 x
// 1080.
LayerPtr shapeAt(QRandomGenerator& rng, int i) {
    const double x = 300 + rng.bounded(1300.0), y = 200 + rng.bounded(700.0), s = 8 + rng.bounded(40.0);
    Path p;
    if (i % 2) p.addOval(QRectF(x, y, s, s));
    else p.addRect(QRectF(x, y, s, s * 0.7));
    return std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(QColor::fromHsv(i % 360, 200, 220)), {}});
}

// Runs the events already posted in this thread. The bench never enters exec(), so queued work
// waits until this is called, which lets the timing decide when it happens.
void deliver() { QCoreApplication::sendPostedEvents(); }

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication is built, because its constructor picks the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    Application* app = startBenchApplication(dir, &context, &keys);

    PaintingBoard* board = app->paintingBoard();
    BoardFrame frame(board);
    frame.first();
    // The fixed seed gives the same 5,000 shapes on each run, so figures of two runs can be
    // compared.
    QRandomGenerator rng(42);
    for (int i = 0; i < 5000; ++i) board->layerProvider->addLayer(shapeAt(rng, i), false);
    frame();
    // 1,000 of them selected, as the select tool leaves them.
    const LayerList design = board->layerProvider->getLayers();
    const LayerList chosen(design.begin(), design.begin() + 1000);
    board->selectProvider->mode = SelectorMode::multiple;
    board->selectProvider->replaceAllLayers(chosen);
    board->redrawOverLayer(board->selectProvider->selected);
    frame();

    QWidget window;
    window.resize(1920, 60);
    auto* bar = new LayerToolBarWidget([] {}, &window);
    bar->resize(1920, 60);
    window.show();
    // Flushes what building and showing the bar has posted, so that it does not count in the first
    // measured refresh.
    deliver();

    std::vector<double> refresh;
    for (int i = 0; i < 200; ++i) {
        // The event is fired before the clock is read: the figure covers its delivery and the
        // bar's answer, not the firing.
        eventBus().fireNew<CanvasDirtyEvent>();
        const double c0 = threadCpuMs();
        deliver();
        refresh.push_back(threadCpuMs() - c0);
    }
    std::printf("bar refresh after one CanvasDirtyEvent (1,000 of 5,000 selected): CPU median %.3f ms, worst %.3f ms\n",
                median(refresh), *std::max_element(refresh.begin(), refresh.end()));
    std::vector<double> rules, inputs;
    // Calls two of the controller's steps directly, each between its own clock readings, to show
    // how much of the refresh they account for.
    for (int i = 0; i < 200; ++i) {
        double c0 = threadCpuMs();
        (void)bar->controller()->enableState();
        rules.push_back(threadCpuMs() - c0);
        c0 = threadCpuMs();
        bar->controller()->_getSelectorData();
        inputs.push_back(threadCpuMs() - c0);
    }
    std::printf("  enable rules alone: CPU median %.3f ms; input reload alone: CPU median %.3f ms\n", median(rules),
                median(inputs));

    LayerHandler& handler = app->getLayerHandler();
    const QPointF start = board->selectProvider->selected.front()->boundingBox()->center();
    // Both runs share the handler, press point, step and frame, so the bar is what differs between
    // the two printed results.
    const auto drags = [&](const char* what) {
        const std::string label = std::string("drag of 1,000 selected shapes, 1920 x 1080, ") + what;
        timedDrags(handler, start, QPointF(4, 2), 4, frame)->print(label.c_str());
    };
    drags("bar subscribed");
    // The bar is a child of window; deleting it here also takes it off the parent's list, so
    // window does not delete it again.
    delete bar;
    drags("no bar");
    // Clears the global application and preferences while qapp, dir, context and keys still exist,
    // since locals are destroyed only on return.
    Application::registerInstance(nullptr);
    GlobalInstance::instance().setPreferences(nullptr);
    return 0;
}
