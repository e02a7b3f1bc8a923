// Dragging one node of a 1,000-segment path with the node-editing tool at 1920 x 1080: each frame
// is one move step (the nodes moved, the path rebuilt from them) plus the board's repaint. Prints
// the median and the worst frame of a 60-step drag (a few drags, after one to warm up).
// Run build/tests/bench/bench_drawing by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/design_board.h"
#include "core/tool_handler/layer_handler.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "platform/hardware_keyboard.h"
#include "platform/pointer_event.h"

#include "board_drag_bench.h"

namespace {

// 1,000 segments after the move: lines and cubics zigzagging across the view in ten rows.
Path thousandSegments() {
    Path p;
    p.moveTo(200, 150);
    for (int i = 0; i < 1000; ++i) {
        const int row = i / 100, col = i % 100;
        const float x = 200 + col * 15.0f + (row % 2 ? 7.5f : 0), y = 150 + row * 80.0f + (col % 2 ? 30 : 0);
        if (i % 2) p.cubicTo(x - 10, y - 25, x - 5, y + 25, x, y);
        else p.lineTo(x, y);
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    Application* app = startBenchApplication(dir, &context, &keys);

    PaintingBoard* board = app->paintingBoard();
    BoardFrame frame(board);
    frame.first();

    auto shape = std::make_shared<ShapeLayer>(thousandSegments(), LayerMixin::blackStrokeStyle());
    board->layerProvider->addLayer(shape, false);
    frame();
    board->selectProvider->replaceAllLayers({shape});
    board->redrawOverLayer(board->selectProvider->selected);
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<LayerAnchorPointSession>()));
    frame();
    auto anchors = std::dynamic_pointer_cast<NVAnchorPointOverlayer>(board->selectProvider->overlay);
    if (!anchors) {
        std::printf("node editing did not start\n");
        return 1;
    }
    std::printf("path of %zu segments, %zu node shapes\n", shape->path.verbs().size() - 1, anchors->children.size());

    {
        // Where a frame's time goes: the node overlay and the path alone.
        std::vector<double> overlayMs, shapeMs;
        for (int i = 0; i < 20; ++i) {
            QPainter p(&frame.image);
            const double c0 = threadCpuMs();
            anchors->paint(p, QSizeF(1920, 1080));
            const double c1 = threadCpuMs();
            shape->paint(p, QSizeF(1920, 1080));
            shapeMs.push_back(threadCpuMs() - c1);
            overlayMs.push_back(c1 - c0);
        }
        std::printf("painting the node overlay: CPU median %.2f ms; the path alone %.2f ms\n", median(overlayMs),
                    median(shapeMs));
    }

    LayerHandler& handler = app->getLayerHandler();
    // An anchor in the middle of the path, where a line meets a cubic.
    const std::vector<PathSegment> segments = shape->path.segments();
    const PathPoint mid = segments[500].points[segments[500].pointCount() - 1];
    const QPointF start(mid.x, mid.y);
    const auto figures = timedDrags(handler, start, QPointF(1, 0.5), 6, frame,
                                    [&] { return !board->selectProvider->selectedNodes.empty(); });
    if (!figures) return 1;
    figures->print("1,000-segment path, one node dragged, 1920 x 1080");
    std::printf("%zu undo records\n", board->layerProvider->undoStack.size());
    Application::registerInstance(nullptr);
    GlobalInstance::instance().setPreferences(nullptr);
    return 0;
}
