// Dragging a selection of 1,000 shapes on a design board at 1920 x 1080: each frame is one move
// step through the select tool's onPointerMove plus the board's repaint. Prints the median and the
// worst frame of a 60-step drag (a few drags, after one to warm up).
// Run build/tests/bench/bench_tools by hand.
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
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/design_board.h"
#include "core/tool_handler/layer_handler.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "platform/hardware_keyboard.h"
#include "platform/pointer_event.h"

#include "board_drag_bench.h"

namespace {

LayerPtr shapeAt(QRandomGenerator& rng, int i) {
    const double x = 300 + rng.bounded(1300.0), y = 200 + rng.bounded(700.0), s = 8 + rng.bounded(40.0);
    Path p;
    if (i % 2) p.addOval(QRectF(x, y, s, s));
    else p.addRect(QRectF(x, y, s, s * 0.7));
    PathStyle style{FillStyle::fromColor(QColor::fromHsv(i % 360, 200, 220)), std::nullopt};
    if (i % 4 == 0) style.stroke = StrokeStyle::fromColor(Qt::black, 1);
    return std::make_shared<ShapeLayer>(p, style);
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
    std::optional<Matrix4> zoom;
    board->dispatchCommand = [&zoom](const UserInterfaceEvent& e) {
        if (auto z = dynamic_cast<const ZoomInOutCanvasEvent*>(&e)) zoom = z->matrix;
    };
    frame();
    if (zoom) {
        for (const LayerPtr& l : LayerList(board->layerProvider->layers)) l->transform(*zoom);
    }
    board->dispatchCommand = nullptr;
    QRandomGenerator rng(42);
    for (int i = 0; i < 1000; ++i) board->layerProvider->addLayer(shapeAt(rng, i), false);
    frame();
    // For comparison: the same board repainted while nothing moves (the design from the board's
    // kept picture).
    std::vector<double> still;
    for (int i = 0; i < 30; ++i) {
        const double c0 = threadCpuMs();
        frame();
        still.push_back(threadCpuMs() - c0);
    }
    std::printf("still frame, nothing selected: CPU median %.2f ms\n", median(still));

    LayerHandler& handler = app->getLayerHandler();
    handler.allFolderSelected();
    frame();

    // Press inside the frame, then 60 steps of 4 units right and 2 down, and back again.
    const QPointF start = board->selectProvider->selected.front()->boundingBox()->center();
    timedDrags(handler, start, QPointF(4, 2), 6, frame)->print("1,000 selected shapes, 1920 x 1080");
    Application::registerInstance(nullptr);
    GlobalInstance::instance().setPreferences(nullptr);
    return 0;
}
