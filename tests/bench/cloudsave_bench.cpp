// Saving a design of 5,000 shapes to the cloud space: the time from the save press to the upload
// request leaving, and the longest stall of the main thread while the cover is rendered and encoded
// on the worker. devcloud runs in-process on a free loopback port.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "bench/bench_util.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "devcloud.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "pages/save/save_production_controller.h"
#include "support/cloud_session.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    Application* app = startBenchApplication(dir, &context, &keys);
    GlobalInstance::instance().paths = AppPaths::under(dir.path());
    PaintingBoard* board = app->paintingBoard();
    board->dispatchCommand = [](const UserInterfaceEvent&) {};
    {
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        board->paint(painter, QSizeF(1920, 1080));
    }
    for (int i = 0; i < 5000; ++i) {
        Path p;
        const double x = 20 + (i % 100) * 9.5, y = 20 + (i / 100) * 9.5;
        if (i % 2) p.addOval(QRectF(x, y, 7, 7));
        else p.addRect(QRectF(x, y, 7, 7));
        auto s = std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(QColor::fromHsv(i % 360, 200, 220)), std::nullopt});
        board->layerProvider->addLayer(s, false);
    }

    devcloud::Server server;
    if (server.start() < 0) return 1;
    testcloud::useDevcloud(server, devcloud::Server::kDemoEmail);
    testcloud::shareClient([](const QString&) {});

    std::vector<double> pressToUpload, stalls;
    for (int round = 0; round < 5; ++round) {
        SaveProductionController c(std::nullopt, std::nullopt, 0);
        bool closed = false;
        c.popDialog = [&] { closed = true; };
        c.toast = [](const QString& t) { std::fprintf(stderr, "toast: %s\n", qPrintable(t)); };
        c.dispatchCommand = [](const UserInterfaceEvent&) {};
        c.onInit();
        QElapsedTimer wait;
        wait.start();
        while (c.current < 2 && wait.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        c.fileNameController.setText(QStringLiteral("Bench %1").arg(round));

        // A 5 ms ticker on the main thread: the longest gap between ticks is the longest stall.
        QElapsedTimer gaps;
        double longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, double(gaps.restart()));
        });
        const qint64 before = c.saveTimes().uploadSentMs;
        c.handleSaveMaterial();  // the main-thread part of the press: merge, move, document
        gaps.start();
        tick.start();
        while (c.saveTimes().uploadSentMs == before && c.isSaving) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tick.stop();
        pressToUpload.push_back(double(c.saveTimes().uploadSentMs - c.saveTimes().pressedMs));
        stalls.push_back(longest);
        while (!closed && c.isSaving) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        c.onClose();
    }
    std::printf("5000 shapes: press to upload request median %.0f ms (max %.0f); longest main-thread stall while the "
                "cover is made median %.0f ms (max %.0f)\n",
                median(pressToUpload), *std::max_element(pressToUpload.begin(), pressToUpload.end()), median(stalls),
                *std::max_element(stalls.begin(), stalls.end()));
    server.stop();
    return 0;
}
