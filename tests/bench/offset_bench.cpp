// The contour offset's external preview: 200 shapes spread over 1,000 x 1,000 canvas units at zoom 1,
// distance 5 mm. Each round moves the slider, then measures the wall time from that last change to
// the preview being in place, and the longest gap between turns of the main event loop meanwhile
// (a stall the user would feel). Prints the median and the worst of 7 rounds after one warm-up.
// Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_offset by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>

#include "app_board_scene.h"
#include "bench_util.h"
#include "core/graphic/layer/shape_layer.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "pages/canvas_design/layer_tool_bar/layer_offset_widget.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH));
    AppBoardScene scene;
    PaintingBoard* board = scene.board;
    QRandomGenerator rng(7);
    LayerList shapes;
    for (int i = 0; i < 200; ++i) {
        const double x = 100 + rng.bounded(940.0), y = 100 + rng.bounded(940.0), s = 10 + rng.bounded(50.0);
        Path p;
        if (i % 2) p.addOval(QRectF(x, y, s, s));
        else p.addRect(QRectF(x, y, s, s));
        auto shape = std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(Qt::red), std::nullopt});
        board->layerProvider->addLayer(shape, false);
        shapes.push_back(shape);
    }
    board->selectProvider->mode = SelectorMode::multiple;
    board->selectProvider->replaceAllLayers(shapes);

    QWidget window;
    auto* panel = new _LayerOffsetChildWidget(&window);
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (!Application::instance()->currentSessionType<ContourOffsetSession>() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    std::vector<double> latency, stall;
    for (int round = 0; round < 8; ++round) {
        const int before = panel->postedPreviews();
        // A short drag ending at 5 mm.
        for (double v : {4.6, 4.8, 5.0}) panel->_sliderValueChanged(round % 2 ? v : v - 0.05);
        QElapsedTimer t;
        t.start();
        qint64 last = 0, worst = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = std::max(worst, t.elapsed() - last);
            last = t.elapsed();
        });
        tick.start();
        while (panel->postedPreviews() == before && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        worst = std::max(worst, t.elapsed() - last);
        tick.stop();
        if (round == 0) continue;  // warm-up
        latency.push_back(double(t.elapsed()));
        stall.push_back(double(worst));
    }
    std::printf("external preview, 200 shapes, 1000 x 1000 units, 5 mm (%.0f x %.0f px picture)\n",
                1000 + 6 * 5 * LayerOffset::canvasUnitsPerMm(*board), 1000 + 6 * 5 * LayerOffset::canvasUnitsPerMm(*board));
    std::printf("  last slider change -> preview: median %.0f ms, worst %.0f ms\n", median(latency),
                *std::max_element(latency.begin(), latency.end()));
    std::printf("  longest main-thread stall:     median %.0f ms, worst %.0f ms\n", median(stall),
                *std::max_element(stall.begin(), stall.end()));
    delete panel;
    return 0;
}
