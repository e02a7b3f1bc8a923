// Frames of the canvas view (MainCanvasWidget: tabs, rulers, background, design board, scroll
// bars) holding 5,000 shapes at 1920 x 1080: warm frames where nothing changed, and the frames of
// a 30-step drag of the horizontal scroll thumb (each step pans the board, then the view paints).
// Prints median and worst, wall clock and thread CPU time.
// Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_canvas by hand. With `--shot FILE.png [ms]` it
// instead shows a small design in the view for a while (2 s by default) and saves the view's picture.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/design_board.h"
#include "core/provider/select_provider.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "pages/canvas_design/main_canvas/main_canvas_controller.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "platform/hardware_keyboard.h"

#include "bench_util.h"

namespace {

LayerPtr shapeAt(QRandomGenerator& rng, int i) {
    const double x = rng.bounded(1900.0), y = rng.bounded(1040.0), s = 8 + rng.bounded(40.0);
    Path p;
    switch (i % 3) {
    case 0: p.addRect(QRectF(x, y, s, s * 0.7)); break;
    case 1: p.addOval(QRectF(x, y, s, s)); break;
    default:
        p.moveTo(float(x), float(y));
        p.cubicTo(float(x + s), float(y - s / 2), float(x + s), float(y + s), float(x), float(y + s));
        p.quadTo(float(x - s / 2), float(y + s / 2), float(x), float(y));
        p.close();
    }
    PathStyle style{FillStyle::fromColor(QColor::fromHsv(i % 360, 200, 220)), std::nullopt};
    if (i % 4 == 0) style.stroke = StrokeStyle::fromColor(Qt::black, 1);
    return std::make_shared<ShapeLayer>(p, style);
}

void drain() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

struct Figures {
    std::vector<double> wall, cpu;
    void print(const char* what) const {
        std::printf("%s, %zu frames: median %.2f ms, worst %.2f ms; CPU median %.2f ms, worst %.2f ms\n", what,
                    wall.size(), median(wall), *std::max_element(wall.begin(), wall.end()), median(cpu),
                    *std::max_element(cpu.begin(), cpu.end()));
    }
};

}  // namespace

// A few shapes, two selected, the right-click menu open: what a user sees after some work.
int shot(const QString& file, int ms) {
    MainCanvasWidget view;
    view.resize(1200, 760);
    view.show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents();
    Application* app = Application::instance();
    PaintingBoard* board = app->paintingBoard();
    QRandomGenerator rng(7);
    LayerList added;
    for (int i = 0; i < 24; ++i) {
        LayerPtr s = shapeAt(rng, i);
        s->transform(Matrix4::scaling(0.55, 0.6));
        s->transform(Matrix4::translation(60, 60));
        board->layerProvider->addLayer(s, false);
        added.push_back(s);
    }
    board->selectProvider->mode = SelectorMode::multiple;
    board->selectProvider->replaceAllLayers({added[3], added[5]});
    board->redrawOverLayer(board->selectProvider->selected);
    QCoreApplication::processEvents();
    // A second board, then back to the first: two tabs.
    const QString first = board->id;
    EventDispatcher::dispatch(CreateCanvasBoardEvent());
    EventDispatcher::dispatch(ChangeCanvasBoardEvent(first));
    QCoreApplication::processEvents();
    const QPointF at = added[3]->boundingBox()->center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view.canvas()->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.canvas(), &press);
    t.restart();
    while (t.elapsed() < ms) QCoreApplication::processEvents();
    return view.grab().save(file) ? 0 : 1;
}

int main(int argc, char** argv) {
    const bool shotMode = argc > 2 && QByteArray(argv[1]) == "--shot";
    if (!shotMode) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    LoggerManager::instance().setConsoleEnabled(false);
    GlobalInstance::instance().setPreferences(std::make_unique<Preferences>(dir.filePath("prefs.json")));
    QWidget context;
    HardwareKeyboard keys;
    auto owned = std::make_unique<Application>(&context, &keys);
    Application* app = owned.get();
    Application::registerInstance(std::move(owned));
    app->onInit();
    if (shotMode) return shot(QString::fromLocal8Bit(argv[2]), argc > 3 ? QByteArray(argv[3]).toInt() : 2000);

    MainCanvasWidget view;
    view.resize(1920, 1080);
    view.show();
    while (!view.windowHandle() || !view.windowHandle()->isExposed()) QCoreApplication::processEvents();
    // A canvas notification repaints the canvas and both rulers.
    const auto frame = [&] {
        eventBus().fireNew<CanvasDirtyEvent>();
        drain();
    };
    PaintCounter paints;
    view.canvas()->installEventFilter(&paints);
    frame();  // the board's first paint asks for the 75 % zoom
    drain();
    frame();
    PaintingBoard* board = app->paintingBoard();
    QRandomGenerator rng(42);
    for (int i = 0; i < 5000; ++i) board->layerProvider->addLayer(shapeAt(rng, i), false);
    frame();
    drain();

    Figures warm;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        frame();
        warm.wall.push_back(t.nsecsElapsed() / 1e6);
        warm.cpu.push_back(threadCpuMs() - c0);
    }
    warm.print("warm frame, 5,000 shapes, 1920 x 1080 view");
    std::printf("  canvas paints so far: %d\n", paints.count);
    // For comparison: the board's own paint of the same frame, without the view around it.
    QWidget* surface = view.canvas();
    QImage boardOnly(surface->size(), QImage::Format_ARGB32_Premultiplied);
    Figures board_;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        QPainter p(&boardOnly);
        board->paint(p, QSizeF(surface->size()));
        p.end();
        board_.wall.push_back(t.nsecsElapsed() / 1e6);
        board_.cpu.push_back(threadCpuMs() - c0);
    }
    board_.print("  the board's paint alone");

    QScrollBar* bar = view.horizontalScrollBar();
    MainCanvasController* controller = view.controller();
    Figures drag;
    std::vector<double> panCpu;  // the board's pan alone (LayerHandler::panUpdate)
    for (int round = 0; round < 4; ++round) {
        controller->setScrollbarDragging(true);
        const int from = bar->value();
        const int step = round % 2 ? -15 : 15;
        Figures one;
        for (int i = 1; i <= 30; ++i) {
            QElapsedTimer t;
            t.start();
            const double c0 = threadCpuMs();
            // What one mouse move of the thumb's drag does: the pan, its notifications, the
            // repaint they ask for.
            const int before = paints.count;
            bar->setValue(from + step * i);
            panCpu.push_back(threadCpuMs() - c0);
            drain();
            if (paints.count == before) frame();
            one.wall.push_back(t.nsecsElapsed() / 1e6);
            one.cpu.push_back(threadCpuMs() - c0);
        }
        controller->setScrollbarDragging(false);
        if (round == 0) continue;  // warm-up
        drag.wall.insert(drag.wall.end(), one.wall.begin(), one.wall.end());
        drag.cpu.insert(drag.cpu.end(), one.cpu.begin(), one.cpu.end());
    }
    drag.print("thumb drag, 30 steps of 15 px, 5,000 shapes");
    std::printf("  of which the board's pan alone: CPU median %.2f ms; canvas paints: %d in all\n", median(panCpu),
                paints.count);
    std::printf("board left after the drags: %.1f, thumb %d\n", board->boardLayerBounds()->left(), bar->value());
    return 0;
}
