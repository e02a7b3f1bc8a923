// The AI drawing page: sending a 6000 x 4000 reference picture (the longest main-thread stall from
// the press until the request has left, while a worker reduces and encodes it), and showing
// another result (the panel's rebuild and a full repaint of the dialog). devcloud runs in-process.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "bench/bench_util.h"
#include "devcloud.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "pages/ai/ai_drawing_controller.h"
#include "pages/ai/ai_drawing_view.h"
#include "widgets/modal_route/modal_route.h"
#include "support/cloud_session.h"

namespace {
// Replies and timers need the event loop, so waiting means turning it. On a timeout it returns
// just as it does on success, and the caller carries on without being told.
void spin(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    startBenchApplication(dir, &context, &keys);
    GlobalInstance::instance().paths = AppPaths::under(dir.path());

    // Declared after dir and before the controllers, so it outlives each of them.
    devcloud::Server server;
    if (server.start() < 0) return 1;
    testcloud::useDevcloud(server, devcloud::Server::kDemoEmail);
    testcloud::shareClient([](const QString&) {});

    // A 6000 x 4000 photo-like reference (noise keeps the encoders honest), under 5 MiB as JPEG.
    QImage ref(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < ref.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(ref.scanLine(y));
        // Red changes every 7 columns, green every 5 rows and blue with nearly every pixel. At x
        // 100, y 50 that gives 14, 10 and (86 * 31) & 255 = 106.
        for (int x = 0; x < ref.width(); ++x) line[x] = qRgb((x / 7) & 255, (y / 5) & 255, ((x ^ y) * 31) & 255);
    }
    const QString refPath = dir.filePath(QStringLiteral("reference.jpg"));
    ref.save(refPath, "JPEG", 60);

    std::vector<double> stalls;
    const std::string imagePath = std::string(devcloud::kSoftware) + "/paint/image-to-image";
    // Each round uses a new controller and adds one figure, its longest stall, so the median is
    // taken over five values.
    for (int round = 0; round < 5; ++round) {
        AiDrawingController c;
        c.toast = [](const QString& t) { std::fprintf(stderr, "toast: %s\n", qPrintable(t)); };
        c.onInit();
        spin([&] { return !c.styleList.isEmpty(); });
        c.changeWorkMode(AiWorkkMode::graphType);
        c.loadReferencePicture(refPath);
        c.promptController.setText(QStringLiteral("a fox"));
        // The server keeps the requests of earlier rounds, so the wait below looks for a count
        // above this one, not for a first request.
        const size_t before = server.requestsTo(imagePath).size();
        QElapsedTimer gaps;
        double longest = 0;
        QTimer tick;
        tick.setInterval(5);
        // Each tick measures the time since the previous one. An idle loop gives about 5 ms, while
        // work that holds the main thread for 80 ms delays the next tick and shows up as a gap of
        // at least about that length.
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, double(gaps.restart())); });
        gaps.start();
        tick.start();
        c.imageToImage();
        // No tick can fire inside the call above, so its own duration is read here. This also
        // restarts the clock for the gaps that follow.
        longest = std::max(longest, double(gaps.restart()));
        spin([&] { return server.requestsTo(imagePath).size() > before; });
        tick.stop();
        stalls.push_back(longest);
        c.onClose();
    }
    std::printf("reference 6000 x 4000 sent: longest main-thread stall median %.1f ms, worst %.1f ms\n", median(stalls),
                *std::max_element(stalls.begin(), stalls.end()));

    // Showing another of four results.
    QWidget window;
    window.setGeometry(0, 0, 1400, 950);
    ModalRoute::setMainWindow(&window);
    window.show();
    ModalRoute* route = AiDrawingView::open(&window);
    auto* view = route->findChild<AiDrawingView*>();
    AiDrawingController* c = view->controller();
    spin([&] { return !c->styleList.isEmpty(); });
    for (int i = 0; i < 4; ++i) {
        AIImageInfo info;
        char name[32];
        // Gives 00001000.png to 00001003.png, a different picture address for each result.
        std::snprintf(name, sizeof name, "%08x.png", 0x1000 + i);
        info.picPath = QString::fromStdString(server.baseUrl() + "/paint/picture/" + name);
        // The results are put in directly, so no drawing has to be requested first.
        c->results.push_back(info);
    }
    c->updateAbsortPoint(false);
    // The condition is never true, so this waits the full 1.5 seconds.
    spin([] { return false; }, 1500);  // let the pictures arrive and decode
    std::vector<double> shows, whole;
    QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 40; ++i) {
        // CPU time of this thread, unlike the wall time used for the stalls above, so time spent
        // waiting is not counted.
        const double t0 = threadCpuMs();
        c->changeImageIndex((c->imageIndex + 1) % 4);
        // Asked for again in each round, after the index has changed, because showing a result
        // rebuilds the panel. Allocating the image for it is part of the measured time.
        QWidget* panel = view->imagePanel();
        QImage panelFrame(panel->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter pp(&panelFrame);
        panel->render(&pp);
        pp.end();
        shows.push_back(threadCpuMs() - t0);
        const double t1 = threadCpuMs();
        QPainter p(&frame);
        view->render(&p);
        p.end();
        whole.push_back(threadCpuMs() - t1);
        // Runs after both readings, so events left over from the change are handled without
        // counting in either figure.
        QCoreApplication::processEvents();
    }
    std::printf("showing another result (panel rebuild + its paint): median %.2f ms, worst %.2f ms; the whole dialog's "
                "paint median %.2f ms\n",
                median(shows), *std::max_element(shows.begin(), shows.end()), median(whole));
    // The dialog is closed while its window still exists, and only then is the main window unset.
    route->pop();
    ModalRoute::setMainWindow(nullptr);
    return 0;
}
