// The image result pages under load: the eraser surface's repaint after a new sample with 1,000
// samples at 376 x 452; an eraser commit on a 2000 x 1500 picture at 100 % until its entry is in
// the history; the depict import of ten colours of a 2000 x 2000 depiction until its folder is on
// the board. Each wait reports the longest main-thread stall, seen by a 2 ms timer. Run
// QT_QPA_PLATFORM=offscreen build/tests/bench/bench_results by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "app_board_scene.h"
#include "bench_util.h"
#include "core/graphic/layer/folder_layer.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_controller.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"
#include "pages/image_conversion/edit_image_conversion/eraser_view.h"
#include "pages/image_conversion/edit_image_conversion/image_scroll_view.h"
#include "pages/image_conversion/image_conversion_utils.h"
#include "platform/image_codec.h"
#include "support/tracer_pictures.h"

namespace {

// Runs the event loop until `done`, reporting the wall time and the longest gap between ticks.
struct StallWatch {
    // Milliseconds from the start of the watch until `done` was found true, so it includes the
    // last pass of the event loop.
    double wallMs = 0;
    // Milliseconds. The gap runs between marks set by the timer and by the loop itself, whichever
    // came last, so it stands for the longest time the main thread was kept from reaching either.
    double longestGapMs = 0;
};

// `done` is asked on the calling thread, once before the first pass and then between passes, so it
// may read widgets and controllers directly. The wait has no time limit: the condition has to come
// true through events handled here or through the passing of time.
StallWatch waitWatching(const std::function<bool()>& done) {
    QElapsedTimer wall, gap;
    wall.start();
    gap.start();
    StallWatch w;
    QTimer tick;
    tick.setInterval(2);
    // Marks inside a pass matter because one pass may handle several events. Two handlers of 3 ms
    // with a tick between them count as two gaps of about 3 ms, not as one of 6 ms.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        w.longestGapMs = std::max(w.longestGapMs, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    tick.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Marked after the pass as well, since a long handler may be the last thing before `done`
        // holds, and no later tick would then record it.
        w.longestGapMs = std::max(w.longestGapMs, gap.nsecsElapsed() / 1e6);
        gap.restart();
    }
    w.wallMs = wall.nsecsElapsed() / 1e6;
    return w;
}

// Makes a controller whose history already holds the uncut picture, and puts its raw pointer in
// the registry. Both callers take it out of the registry again before the returned unique_ptr goes
// out of scope, and any new caller must do the same.
std::unique_ptr<EditImageConversionController> benchEditController(const QImage& picture, const QByteArray& bytes) {
    auto c = std::make_unique<EditImageConversionController>(bytes, ConversionType::eraser, nullptr);
    c->showLoading = [](bool) {};
    // An error reported here is dropped and leaves no trace in the bench's output.
    c->showError = [](const QString&) {};
    EditImageInfo first = EditImageConversionController::fitPixels(picture.size(), 1.0);
    first.bytes = bytes;
    // This single entry is the base that benchCommit counts from: the commit's own entry makes the
    // size 2.
    c->history = {first};
    c->currentScale = 1;
    ControllerRegistry::instance().put<EditImageConversionController>(c.get());
    return c;
}

// Times two kinds of repaint on one page: one added sample over a stroke already painted, and a
// whole stroke after a clearing.
void benchSampleRepaint() {
    const QImage picture = tracerpictures::photo(376, 452, 3);
    const QByteArray bytes = ImageCodec::encodePng(picture);
    auto controller = benchEditController(picture, bytes);
    ImageScrollPosition h, v;
    EraserPage page(bytes, 376, 452, 0, 1, &h, &v, false);
    page.show();
    _EraserPageState* s = page.state();
    while (s->image().isNull()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The stroke opens with a tap and goes on with moves: one tap and 999 moves make the 1,000
    // samples.
    s->points()->addPoint({QPointF(10, 10), eraser::PointType::tap, 0});
    for (int i = 1; i < 1000; ++i)
        s->points()->addPoint({QPointF(10 + (i * 7) % 356, 10 + (i * 13) % 432), eraser::PointType::move, 40});
    // Paints the 1,000 samples outside the timing, so that the first timed repaint has just one
    // new sample to deal with.
    s->surface()->repaint();
    std::vector<double> cpu, wall;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        // x runs from 20 to 315 at y 200, so each new sample falls inside the picture. The stroke
        // grows from 1,000 to 1,060 samples over the loop.
        s->points()->addPoint({QPointF(20 + i * 5, 200), eraser::PointType::move, 40});
        s->surface()->repaint();
        cpu.push_back(threadCpuMs() - c0);
        wall.push_back(t.nsecsElapsed() / 1e6);
    }
    // The first paint after a scroll or a clearing draws every sample again.
    std::vector<double> full;
    for (int i = 0; i < 10; ++i) {
        // The stroke is built anew in each round, before the clock is read. This figure therefore
        // holds the repaint alone, while the loop above also counts the adding of its point.
        s->points()->clearSilently();
        for (int k = 0; k < 1000; ++k)
            s->points()->addPoint({QPointF(10 + (k * 7) % 356, 10 + (k * 13) % 432),
                                   k ? eraser::PointType::move : eraser::PointType::tap, 40});
        const double c0 = threadCpuMs();
        s->surface()->repaint();
        full.push_back(threadCpuMs() - c0);
    }
    std::printf("eraser: new sample over 1,000 at 376 x 452: median %.2f ms cpu, %.2f ms wall; full repaint of 1,000 "
                "samples %.2f ms cpu\n",
                median(cpu), median(wall), median(full));
    ControllerRegistry::instance().remove<EditImageConversionController>();
}

// Each round has its own controller and page, so each starts from a history of one entry and an
// untouched picture. The median of the waits is printed, but the worst stall of all three rounds.
void benchCommit() {
    const QImage picture = tracerpictures::photo(2000, 1500, 5);
    const QByteArray bytes = ImageCodec::encodePng(picture);
    std::vector<double> walls, gaps;
    for (int round = 0; round < 3; ++round) {
        auto controller = benchEditController(picture, bytes);
        ImageScrollPosition h, v;
        EraserPage page(bytes, 2000, 1500, 0, 1, &h, &v, true);
        page.show();
        _EraserPageState* s = page.state();
        while (s->image().isNull()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        s->points()->addPoint({QPointF(100, 100), eraser::PointType::tap, 0});
        // The last sample is at (1095, 697), so the whole stroke lies inside the 2000 x 1500
        // picture.
        for (int i = 1; i < 200; ++i) s->points()->addPoint({QPointF(100 + i * 5, 100 + i * 3), eraser::PointType::move, 40});
        EditImageConversionController* c = controller.get();
        QElapsedTimer t;
        t.start();
        s->createCanvas();
        const StallWatch w = waitWatching([c] { return c->history.size() == 2; });
        walls.push_back(w.wallMs);
        gaps.push_back(w.longestGapMs);
        ControllerRegistry::instance().remove<EditImageConversionController>();
    }
    std::printf("eraser: commit on 2000 x 1500 at 100 %%, release to entry: median %.0f ms wall, longest main-thread "
                "stall %.1f ms\n",
                median(walls), *std::max_element(gaps.begin(), gaps.end()));
}

// The depiction is made once, outside the timing, and its bytes and colours serve all three
// rounds.
void benchDepictImport() {
    AppBoardScene scene;
    const QByteArray photo = ImageCodec::encodePng(tracerpictures::photo(2000, 2000, 1));
    auto [depicted, colours] = ImageConversionUtils::doDepicting(photo);
    // Ten colours: the depiction's own, topped up with colours it does not hold.
    while (colours.size() < 10) colours.append(qRgb(1, 2, int(colours.size())));
    // With the loop above this gives exactly ten. Seven colours gain blue values 7, 8 and 9, which
    // differ because the list grows by one each time; a list of more than ten is cut.
    colours = colours.mid(0, 10);
    std::vector<double> walls, gaps;
    for (int round = 0; round < 3; ++round) {
        // Empties the board of the round before. A folder left there would satisfy the search
        // below before this round's own had arrived.
        for (const LayerPtr& l : scene.board->layerProvider->getLayers()) scene.board->layerProvider->remove(l);
        DepictImageConversionController c(colours, photo, depicted, nullptr);
        c.showLoading = [](bool) {};
        bool done = false;
        c.onImported = [&] { done = true; };
        PaintingBoard* board = scene.board;
        c.importOriginal();
        // Both conditions are needed: the callback must have run, and a folder must be among the
        // board's layers. The layers are not searched until `done` is set, which keeps the watch
        // itself cheap.
        const StallWatch w = waitWatching([&] {
            if (!done) return false;
            for (const LayerPtr& l : board->layerProvider->getLayers())
                if (std::dynamic_pointer_cast<FolderLayer>(l)) return true;
            return false;
        });
        walls.push_back(w.wallMs);
        gaps.push_back(w.longestGapMs);
    }
    std::printf("depict: import of ten colours of a 2000 x 2000 depiction to the folder on the board: median %.0f ms "
                "wall, longest main-thread stall %.1f ms\n",
                median(walls), *std::max_element(gaps.begin(), gaps.end()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH));
    // What the machine's load alone costs the event loop: the same watch over an idle second.
    QElapsedTimer idle;
    idle.start();
    // A stall printed by the later benches says little unless it is clearly longer than this gap.
    const StallWatch baseline = waitWatching([&] { return idle.elapsed() >= 1000; });
    std::printf("idle event loop: longest gap %.1f ms over 1 s\n", baseline.longestGapMs);
    benchSampleRepaint();
    benchCommit();
    benchDepictImport();
    return 0;
}
