// The popover in a 1920 x 1080 window: opening one with 12 entries up to its first painted frame
// (shadow blurred anew), a repaint of the open panel (shadow kept), and one frame of the scale-in
// (the panel's picture drawn scaled). Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_kit.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "widgets/modal_route/modal_route.h"
#include "widgets/popover/popover.h"
#include "widgets/popover/popover_button.h"

namespace {

// The anchor is a child of the window, which deletes it. Each benchmark builds its own Window
// first, so the main window is registered with ModalRoute before a popover is opened.
struct Window {
    QWidget window;
    QWidget* anchor;
    Window() {
        window.resize(1920, 1080);
        window.show();
        ModalRoute::setMainWindow(&window);
        anchor = new QWidget(&window);
        anchor->setGeometry(300, 40, 60, 32);
        anchor->show();
    }
};

// The builder makes twelve new labels at every call and captures nothing, so one request does not
// share row widgets with another.
PopoverRequest request(QWidget* anchor, double width, double height) {
    PopoverRequest r;
    r.context = anchor;
    r.width = width;
    r.height = height;
    r.arrowDyOffset = 8;
    r.bodyBuilder = [] {
        QList<QWidget*> rows;
        for (int i = 0; i < 12; ++i) rows << new QLabel(QStringLiteral("Entry %1").arg(i + 1));
        return PopoverButtons::entryList(rows, 10);
    };
    return r;
}

// Renders synchronously into the caller's image, so no image is allocated in the timed loops. The
// painter ends when it goes out of scope.
void paintOnce(QWidget* w, QImage& target) {
    QPainter p(&target);
    w->render(&p);
}

void BM_OpenToFirstFrame(benchmark::State& state) {
    Window w;
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // The argument is the width and the height is three quarters of it: 440 gives 440 x 330, the
    // size the other two benchmarks use.
    const double side = double(state.range(0));
    for (auto _ : state) {
        PopoverHandle h = showPopover(request(w.anchor, side, side * 0.75));
        auto* item = qobject_cast<PopoverItem*>(h.route()->page());
        // Keeps the current layout state and sets only the scale, to full size, so the paint does
        // not depend on how far the opening animation has run.
        item->position()->setLayoutState(item->position()->layoutState(), 1.0);
        paintOnce(item->position(), frame);
        h.route()->pop();
        // No event loop runs between iterations, so deferred deletions are delivered by hand;
        // otherwise objects released that way would pile up while the benchmark runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_OpenToFirstFrame)->Arg(220)->Arg(440)->Arg(900)->Unit(benchmark::kMillisecond);

void BM_OpenPanelRepaint(benchmark::State& state) {
    Window w;
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    PopoverHandle h = showPopover(request(w.anchor, 440, 330));
    auto* item = qobject_cast<PopoverItem*>(h.route()->page());
    item->position()->setLayoutState(item->position()->layoutState(), 1.0);
    // An untimed first paint, so the loop measures repaints only.
    paintOnce(item->position(), frame);
    for (auto _ : state) paintOnce(item->position(), frame);
    h.route()->pop();
}
BENCHMARK(BM_OpenPanelRepaint)->Unit(benchmark::kMillisecond);

void BM_ScaleInFrame(benchmark::State& state) {
    Window w;
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    PopoverHandle h = showPopover(request(w.anchor, 440, 330));
    auto* item = qobject_cast<PopoverItem*>(h.route()->page());
    double scale = 0.1;
    for (auto _ : state) {
        item->position()->setLayoutState(item->position()->layoutState(), scale);
        paintOnce(item->position(), frame);
        // Climbs from 0.1 in steps of 0.08 and restarts once 0.9 is reached. A value just under
        // 0.9 still steps to about 0.98, so the scale stays below 1.
        scale = scale >= 0.9 ? 0.1 : scale + 0.08;
    }
    h.route()->pop();
}
BENCHMARK(BM_ScaleInFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
