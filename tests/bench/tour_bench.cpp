// The tour's pictures: one video frame rendered by libmpv's software renderer and painted by the
// view, at the step card's 400 × 226 and at the intro film's 1050 × 590 (clips served by an
// in-process devcloud), and one repaint of the tour overlay over a 1920 × 1080 window.
// Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_tour by hand; prints medians in ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include "bench_util.h"
#include "devcloud.h"
#include "pages/guide/app_guide.h"
#include "pages/guide/show_case_widget.h"
#include "platform/mpv_video_player.h"
#include "platform/video_view.h"

namespace {
// Keeps processing events, for up to 20 ms at a time, until done() holds or ms have passed. The
// final call to done() decides the result, so a condition met during the last slice still counts
// as success.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Returns the median time in ms of rendering and painting one frame at the given size, or -1 when
// no frame has arrived within 20 seconds.
double frameMs(const std::string& url, QSize size) {
    // The controller takes a pointer to the player and the view one to the controller. Declared in
    // this order, they are destroyed in reverse, so neither outlives what it points to.
    MpvVideoPlayer player(MpvVideoPlayer::Options{QStringLiteral("null")});
    VideoController controller(&player);
    VideoView view(&controller, false);
    view.resize(size);
    view.show();
    bool first = false;
    // Connected before open(), so the first frame cannot arrive unnoticed.
    QObject::connect(&controller, &VideoController::firstFrame, [&] { first = true; });
    player.setLoopPlaylist(true);
    player.open(QString::fromStdString(url));
    if (!waitFor([&] { return first; }, 20000)) {
        std::printf("no first frame from %s\n", url.c_str());
        return -1;
    }
    // Paused before the 60 rounds, so playback does not advance between them. Each round times the
    // render and the view's paint together; 3,500,000 ns is stored as 3.5.
    player.setPaused(true);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        controller.renderNow(true);
        view.render(&target);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    player.dispose();
    return median(times);
}

double overlayMs() {
    QWidget window;
    auto* page = new QWidget;
    auto* target = new QWidget(page);
    target->setGeometry(800, 10, 300, 40);
    GuideCard card;
    card.index = 0;
    card.cardTop = 45;
    // The key registered here must match the one given to startShowCase below, as it is what ties
    // the step to the target widget.
    Showcase::put(QStringLiteral("benchTarget"), target, card);
    auto* engine = new ShowCaseWidget(page, &window);
    // Set before the tour starts, because the step's card comes from this builder. A bare 400 x
    // 420 widget stands in for the card, so real card content is not part of the measurement.
    engine->state().cardBuilder = [](const QString&, const GuideCard&, ShowCaseWidgetState&, QWidget* parent) {
        auto* c = new QWidget(parent);
        c->setFixedSize(400, 420);
        return c;
    };
    auto* l = new QVBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(engine);
    window.resize(1920, 1080);
    window.show();
    engine->state().startShowCase({QStringLiteral("benchTarget")});
    QImage target1(window.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        engine->overlay()->render(&target1);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(times);
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    devcloud::Server server;
    if (server.start() < 0) return 1;
    const double small = frameMs(server.baseUrl() + devcloud::Server::guideClipPath(0), QSize(400, 226));
    const double large = frameMs(server.baseUrl() + devcloud::Server::kIntroFilmPath, QSize(1050, 590));
    const double overlay = overlayMs();
    // The budgets are printed for the reader and not checked: a slow result still exits with 0.
    std::printf("video frame render + paint 400 x 226: %.2f ms (budget 4)\n", small);
    std::printf("video frame render + paint 1050 x 590: %.2f ms (budget 12)\n", large);
    std::printf("overlay repaint 1920 x 1080: %.2f ms (budget 16)\n", overlay);
    server.stop();
    return 0;
}
