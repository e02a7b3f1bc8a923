// Frames of the canvas view (MainCanvasWidget: tabs, rulers, background, design board, scroll
// bars) holding 5,000 shapes at 1920 x 1080, flat and in 100 folders, each interaction driven by
// the events the view gets: warm frames where nothing changed, a 30-step drag of the horizontal
// scroll thumb, a 30-frame trackpad pan by fractions of a pixel, 10 Ctrl + wheel zoom steps in and
// 10 out, a 20-step pinch (trackpad zoom gesture) in and out, and a drag of 1,000 selected shapes.
// Then one imported folder of 5,000 shapes in nested groups is dragged, and the same shapes as a
// selection of 5,000 top-level shapes (a folder's frames must stay under 16 ms and no slower).
// Prints median and worst of the wall clock, of this thread's CPU time and of the process's CPU
// time (all threads: the board paints zoom steps in bands on several).
// Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_canvas by hand; `--folder` runs only the
// folder's case. With `--shot FILE.png [ms]` it instead shows a small design in the view for a
// while (2 s by default) and saves the view's picture.
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <typeinfo>
#include <vector>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/design_board.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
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

// An SVG document of 5,000 shapes like shapeAt's, in 10 groups of 10 groups of 50: what an import
// of a large design makes (a folder whose shapes sit three levels down).
QString nestedDesign() {
    QRandomGenerator rng(42);
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1900 1040\">");
    int i = 0;
    for (int outer = 0; outer < 10; ++outer) {
        svg += QStringLiteral("<g>");
        for (int inner = 0; inner < 10; ++inner) {
            svg += QStringLiteral("<g>");
            for (int k = 0; k < 50; ++k, ++i) {
                const double x = rng.bounded(1850.0), y = rng.bounded(1000.0), s = 8 + rng.bounded(40.0);
                const QString fill = QColor::fromHsv(i % 360, 200, 220).name();
                switch (i % 3) {
                case 0:
                    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                               .arg(x).arg(y).arg(s).arg(s * 0.7).arg(fill);
                    break;
                case 1:
                    svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>")
                               .arg(x + s / 2).arg(y + s / 2).arg(s / 2).arg(fill);
                    break;
                default:
                    svg += QStringLiteral("<path d=\"M%1 %2C%3 %4 %3 %5 %1 %5Q%6 %7 %1 %2Z\" fill=\"%8\"/>")
                               .arg(x).arg(y).arg(x + s).arg(y - s / 2).arg(y + s).arg(x - s / 2).arg(y + s / 2)
                               .arg(fill);
                }
            }
            svg += QStringLiteral("</g>");
        }
        svg += QStringLiteral("</g>");
    }
    return svg + QStringLiteral("</svg>");
}

// The shapes under a layer, depth first.
void leavesOf(const LayerPtr& layer, LayerList& out) {
    if (layer->children.empty()) {
        out.push_back(layer);
        return;
    }
    for (const LayerPtr& c : layer->children) leavesOf(c, out);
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
    std::vector<double> wall, cpu, all;
    void print(const char* what) const {
        std::printf("%s, %zu frames: median %.2f ms, worst %.2f ms; CPU median %.2f ms, worst %.2f ms; "
                    "all threads' CPU median %.2f ms\n",
                    what, wall.size(), median(wall), *std::max_element(wall.begin(), wall.end()), median(cpu),
                    *std::max_element(cpu.begin(), cpu.end()), median(all));
    }
    // Times one frame: `step` is what the input does, then the view paints.
    template <class F>
    void time(F&& step) {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs(), a0 = processCpuMs();
        step();
        wall.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - c0);
        all.push_back(processCpuMs() - a0);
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
    const bool folderOnly = argc > 1 && QByteArray(argv[1]) == "--folder";
    if (!shotMode) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH));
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
    PaintCounter paints;
    QWidget* surface = view.canvas();
    surface->installEventFilter(&paints);
    // A canvas notification repaints the canvas and both rulers.
    const auto frame = [&] {
        eventBus().fireNew<CanvasDirtyEvent>();
        drain();
    };
    // What the input did, then the repaint it asked for (a notification if it asked none).
    const auto settle = [&](int before) {
        drain();
        if (paints.count == before) frame();
    };
    const QPointF centre(surface->width() / 2.0, surface->height() / 2.0);
    const auto mouse = [&](QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, surface->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(surface, &e);
    };
    // A press at `start`, 60 moves of (4, 2) px and the release, then the same way back, three
    // times; the first round warms up. Answers the moves' frames; `release` gets the releases.
    const auto dragFrom = [&](QPointF start, Figures* release) {
        Figures moves;
        for (int round = 0; round < 3; ++round) {
            const QPointF step = round % 2 ? QPointF(-4, -2) : QPointF(4, 2);
            QPointF at = round % 2 ? start + QPointF(4, 2) * 60 : start;
            mouse(QEvent::MouseButtonPress, at);
            drain();
            for (int i = 0; i < 60; ++i) {
                at += step;
                const auto move = [&] {
                    const int before = paints.count;
                    mouse(QEvent::MouseMove, at);
                    settle(before);
                };
                if (round == 0) move();
                else moves.time(move);
            }
            const auto up = [&] {
                const int before = paints.count;
                mouse(QEvent::MouseButtonRelease, at);
                settle(before);
            };
            if (round > 0 && release) release->time(up);
            else up();
        }
        return moves;
    };

    // Argument: shapes per folder (1: every shape top-level).
    for (const int perFolder : {1, 50}) {
        if (folderOnly) break;
        if (perFolder > 1) EventDispatcher::dispatch(CreateCanvasBoardEvent());  // a fresh board in a new tab
        std::printf("== 5,000 shapes%s\n", perFolder > 1 ? ", 100 folders of 50" : ", flat");
        frame();  // the board's first paint asks for the 75 % zoom
        drain();
        frame();
        PaintingBoard* board = app->paintingBoard();
        QRandomGenerator rng(42);
        LayerList tops;
        std::shared_ptr<FolderLayer> folder;
        for (int i = 0; i < 5000; ++i) {
            LayerPtr s = shapeAt(rng, i);
            if (perFolder <= 1) {
                board->layerProvider->addLayer(s, false);
                tops.push_back(s);
                continue;
            }
            if (!folder || int(folder->children.size()) == perFolder) {
                folder = std::make_shared<FolderLayer>();
                board->layerProvider->addLayer(folder, false);
                tops.push_back(folder);
            }
            folder->addChild(s);
        }
        frame();
        drain();

        Figures warm;
        for (int i = 0; i < 60; ++i) warm.time(frame);
        warm.print("warm frame, 1920 x 1080 view");
        // For comparison: the board's own paint of the same frame, without the view around it.
        QImage boardOnly(surface->size(), QImage::Format_ARGB32_Premultiplied);
        Figures board_;
        for (int i = 0; i < 60; ++i) {
            board_.time([&] {
                QPainter p(&boardOnly);
                board->paint(p, QSizeF(surface->size()));
            });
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
                one.time([&] {
                    // What one mouse move of the thumb's drag does: the pan, its notifications, the
                    // repaint they ask for.
                    const int before = paints.count;
                    const double c0 = threadCpuMs();
                    bar->setValue(from + step * i);
                    panCpu.push_back(threadCpuMs() - c0);
                    settle(before);
                });
            }
            controller->setScrollbarDragging(false);
            if (round == 0) continue;  // warm-up
            drag.wall.insert(drag.wall.end(), one.wall.begin(), one.wall.end());
            drag.cpu.insert(drag.cpu.end(), one.cpu.begin(), one.cpu.end());
            drag.all.insert(drag.all.end(), one.all.begin(), one.all.end());
        }
        drag.print("thumb drag, 30 steps of 15 px");
        std::printf("  of which the board's pan alone: CPU median %.2f ms\n", median(panCpu));

        const QPointingDevice* pad = QPointingDevice::primaryPointingDevice();
        const auto gesture = [&](Qt::NativeGestureType type, double value, QPointF delta) {
            QNativeGestureEvent e(type, pad, 2, centre, centre, surface->mapToGlobal(centre), value, delta);
            QApplication::sendEvent(surface, &e);
        };
        // Two fingers on a trackpad: 30 moves of (-7.5, -2.5) px, and back.
        Figures pan;
        for (int round = 0; round < 3; ++round) {
            gesture(Qt::BeginNativeGesture, 0, {});
            const QPointF d = round % 2 ? QPointF(7.5, 2.5) : QPointF(-7.5, -2.5);
            Figures one;
            for (int i = 0; i < 30; ++i) {
                one.time([&] {
                    const int before = paints.count;
                    gesture(Qt::PanNativeGesture, 0, d);
                    settle(before);
                });
            }
            gesture(Qt::EndNativeGesture, 0, {});
            if (round == 0) continue;
            pan.wall.insert(pan.wall.end(), one.wall.begin(), one.wall.end());
            pan.cpu.insert(pan.cpu.end(), one.cpu.begin(), one.cpu.end());
            pan.all.insert(pan.all.end(), one.all.begin(), one.all.end());
        }
        pan.print("trackpad pan, 30 frames of (7.5, 2.5) px");

        // Ctrl + wheel: 10 notches in, 10 out, twice.
        const auto key = [&](QEvent::Type type) {
            QKeyEvent e(type, Qt::Key_Control, type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier);
            keys.handle(e);
        };
        key(QEvent::KeyPress);
        Figures zoomIn, zoomOut;
        for (int round = 0; round < 3; ++round) {
            for (int dir : {1, -1}) {
                for (int i = 0; i < 10; ++i) {
                    Figures& f = dir > 0 ? zoomIn : zoomOut;
                    const auto step = [&] {
                        const int before = paints.count;
                        QWheelEvent e(centre, surface->mapToGlobal(centre), QPoint(), QPoint(0, -120 * dir),
                                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
                        QApplication::sendEvent(surface, &e);
                        settle(before);
                    };
                    if (round == 0) step();
                    else f.time(step);
                }
            }
        }
        key(QEvent::KeyRelease);
        zoomIn.print("wheel zoom, 10 steps in");
        zoomOut.print("wheel zoom, 10 steps out");
        std::printf("  zoom after the wheel: %.3f\n", board->getScale());

        // A pinch on the trackpad: 20 steps of 3 % out, then 20 back in.
        Figures pinch;
        for (int round = 0; round < 3; ++round) {
            gesture(Qt::BeginNativeGesture, 0, {});
            const double v = round % 2 ? -0.03 : 0.03;
            for (int i = 0; i < 20; ++i) {
                const auto step = [&] {
                    const int before = paints.count;
                    gesture(Qt::ZoomNativeGesture, v, {});
                    settle(before);
                };
                if (round == 0) step();
                else pinch.time(step);
            }
            gesture(Qt::EndNativeGesture, 0, {});
        }
        pinch.print("pinch, 20 steps of 3 %");
        std::printf("  zoom after the pinch: %.3f\n", board->getScale());

        // Select 1,000 shapes (20 folders), press on one, drag 60 steps and back.
        LayerList chosen;
        const int count = perFolder > 1 ? 1000 / perFolder : 1000;
        for (int i = 0; i < count; ++i) chosen.push_back(tops[std::size_t(i * (int(tops.size()) / count))]);
        board->selectProvider->mode = SelectorMode::multiple;
        board->selectProvider->replaceAllLayers(chosen);
        board->redrawOverLayer(board->selectProvider->selected);
        frame();
        const QPointF start = chosen.front()->boundingBox()->center();
        const QRectF before0 = *chosen.back()->boundingBox();
        // The select tool keeps the selection's left and top edges on the board: a selection
        // reaching past them is pulled in by the first move step.
        const QRectF selection = LayerMixin::computeBoundingBox(board->selectProvider->selected).value_or(QRectF());
        const QRectF boardArea = board->boardLayerBounds().value_or(QRectF());
        const QPointF pulledIn(std::max(0.0, boardArea.left() - selection.left()),
                               std::max(0.0, boardArea.top() - selection.top()));
        const Figures dragShapes = dragFrom(start, nullptr);
        dragShapes.print("drag of 1,000 selected shapes, 60 steps of (4, 2) px");
        const QRectF after0 = *chosen.back()->boundingBox();
        std::printf("  a dragged shape moved by (%.1f, %.1f) ((240, 120) plus the pull onto the board, (%.1f, %.1f), "
                    "expected); selected %zu\n",
                    after0.left() - before0.left(), after0.top() - before0.top(), 240 + pulledIn.x(),
                    120 + pulledIn.y(), board->selectProvider->selected.size());
        board->selectProvider->resetAll();
        board->redrawOverLayer({});
        frame();
        std::printf("  canvas paints so far: %d\n", paints.count);
    }

    // One imported folder of 5,000 shapes, dragged; then the same shapes as 5,000 selected ones.
    std::printf("== one imported folder of 5,000 shapes in nested groups\n");
    EventDispatcher::dispatch(CreateCanvasBoardEvent());
    frame();
    drain();
    frame();
    PaintingBoard* board = app->paintingBoard();
    QFuture<void> imported = board->layerProvider->addLayerFromSvgString(nestedDesign());
    while (!imported.isFinished()) QCoreApplication::processEvents();
    drain();
    frame();
    const LayerList design = board->layerProvider->getLayers();
    const auto folderIt = std::find_if(design.begin(), design.end(), [](const LayerPtr& l) {
        return typeid(*l) == typeid(FolderLayer) && !l->children.empty();
    });
    if (folderIt == design.end()) {
        std::printf("  the import made no folder\n");
        return 1;
    }
    const LayerPtr folder = *folderIt;
    LayerList leaves;
    leavesOf(folder, leaves);
    const LayerPtr probe = leaves.front();
    const QRectF probeBefore = *probe->boundingBox();
    const QPointF onShape = probeBefore.center();
    Figures folderRelease;
    const Figures folderDrag = dragFrom(onShape, &folderRelease);
    folderDrag.print("drag of the folder, 60 steps of (4, 2) px");
    folderRelease.print("  its releases");
    std::printf("  selected: %zu layer(s), the folder %s; a shape in it moved by (%.1f, %.1f) after a round trip; "
                "%zu shapes\n",
                board->selectProvider->selected.size(),
                board->selectProvider->selected.size() == 1 && board->selectProvider->selected[0] == folder ? "yes"
                                                                                                           : "no",
                probe->boundingBox()->left() - probeBefore.left(), probe->boundingBox()->top() - probeBefore.top(),
                leaves.size());
    board->selectProvider->resetAll();
    board->redrawOverLayer({});

    EventDispatcher::dispatch(CreateCanvasBoardEvent());
    frame();
    drain();
    frame();
    board = app->paintingBoard();
    LayerList flat;
    for (const LayerPtr& leaf : leaves) {
        LayerPtr copy = leaf->copyWith();
        copy->updateLayerAncestorId(copy->id);
        board->layerProvider->addLayer(copy, false);
        flat.push_back(copy);
    }
    frame();
    board->selectProvider->mode = SelectorMode::multiple;
    board->selectProvider->replaceAllLayers(flat);
    board->redrawOverLayer(board->selectProvider->selected);
    frame();
    Figures selectionRelease;
    const Figures selectionDrag = dragFrom(flat.front()->boundingBox()->center(), &selectionRelease);
    selectionDrag.print("drag of the same 5,000 shapes selected, 60 steps of (4, 2) px");
    selectionRelease.print("  its releases");
    std::printf("  selected: %zu\n", board->selectProvider->selected.size());
    // On a busy machine the wall clock also counts other work: this thread's CPU time is the frame's own.
    const double worstWall = *std::max_element(folderDrag.wall.begin(), folderDrag.wall.end());
    const double worstCpu = *std::max_element(folderDrag.cpu.begin(), folderDrag.cpu.end());
    std::printf("the folder's frames: worst %.2f ms wall, %.2f ms CPU (%s 16 ms); median %.2f ms against the "
                "selection's %.2f ms (%s)\n",
                worstWall, worstCpu, worstCpu < 16 ? "under" : "NOT under", median(folderDrag.wall),
                median(selectionDrag.wall), median(folderDrag.wall) <= median(selectionDrag.wall) ? "no slower" : "SLOWER");
    return 0;
}
