#pragma once
// The output state against the cloud stand-in: a registered Application whose OutputProvider asks a
// devcloud server on a free loopback port, machines listed by hand, an output board painted once so
// it has its mat, and a callback for every OutputType that records its key in firing order.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <vector>

#include "core/device/device_manager.h"
#include "core/painting_board/output_board.h"
#include "core/provider/output_provider.h"
#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "pages/device/output_config/output_config_controller.h"
#include "support/app_fixture.h"
#include "support/layer_fixtures.h"
#include "support/test_util.h"
#include "support/cloud_session.h"


class OutputStateTest : public AppFixture {
protected:
    static constexpr OutputType kAllTypes[] = {
        OutputType::cutMode,         OutputType::popCutMode,          OutputType::cutPad,
        OutputType::popCutPad,       OutputType::cutParameter,        OutputType::popCutParameter,
        OutputType::cutLayers,       OutputType::cutAllParameter,     OutputType::cutPrint,
        OutputType::resetAllLayersParam, OutputType::updateSelectLayerMirror, OutputType::updateSelectLayerCutArgs,
        OutputType::updateSelectLayerMaterialSize, OutputType::updateSelectLayerBrand, OutputType::handleSelectLayer,
    };

    void SetUp() override {
        AppFixture::SetUp();
        server = std::make_unique<devcloud::Server>();
        ASSERT_GT(server->start(), 0);
        testcloud::useDevcloud(*server);
        LoggerManager::instance().setCacheDir(dir.path());
        hub().setHttpClient(&client);
        DeviceManager::instance().devices.clear();
        recordCallbacks();
    }
    void TearDown() override {
        if (controller) controller->close();
        controller.reset();
        hub().setHttpClient(nullptr);
        testutil::drainEvents();
        server->stop();
        DeviceManager::dispose();
        AppFixture::TearDown();
    }

    OutputProvider& hub() { return *app->outputProvider(); }

    void recordCallbacks() {
        for (OutputType t : kAllTypes) {
            const QString key = enumName(t).mid(QStringLiteral("OutputType.").size());
            hub().addUpdateCallToCacheMap([this, key] { fired << key; }, t);
        }
    }

    // Opens the page as the output page does: the controller shown, the defaults, the page open.
    void openPage(OutputWorkMode mode = OutputWorkMode::cutting) {
        controller = std::make_unique<OutputConfigController>();
        controller->workMode = mode;
        controller->show();
        hub().initParameter();
        hub().outputPageClosed = false;
    }
    void closePage() {
        hub().resetData();
        hub().outputPageClosed = true;
        if (controller) controller->close();
        controller.reset();
    }

    void addMachine(const QString& id) {
        DeviceInfoModel d;
        d.deviceId = id;
        DeviceManager::instance().devices.prepend(d);
    }

    OutputBoard* makeBoard() {
        use<CanvasOutputSession>();
        QFile f(QStringLiteral(":/assets/fonts/Abel-Regular.ttf"));
        board = app->createPaintingBoard<OutputBoard>(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        paint();
        return board;
    }
    QImage paint(int w = 1000, int h = 800) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0x80, 0x80, 0x80));
        QPainter p(&img);
        board->paint(p, QSizeF(w, h));
        p.end();
        return img;
    }

    // Saves the picture as output_<name>.png in $PENWICK_TEST_OUTPUT, when set, for a look.
    static void keep(const QImage& image, const char* name) {
        if (const QByteArray d = qgetenv("PENWICK_TEST_OUTPUT"); !d.isEmpty())
            image.save(QDir(QString::fromUtf8(d)).filePath(QStringLiteral("output_%1.png").arg(QLatin1String(name))));
    }

    // Requests to a material path, and waiting for the n-th of them to be answered and heard.
    std::vector<devcloud::Request> asked(const char* path) const {
        return server->requestsTo(std::string(devcloud::kSoftware) + path);
    }
    bool waitFired(const QString& key, int count = 1) {
        return testutil::waitUntil([&] { return fired.count(key) >= count; });
    }

    // The log lines written since the test started, in order.
    QStringList logLines() {
        LoggerManager::instance().flush();
        QFile f(LoggerManager::instance().currentFile());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::unique_ptr<devcloud::Server> server;
    HttpClient client;
    std::unique_ptr<OutputConfigController> controller;
    OutputBoard* board = nullptr;
    QStringList fired;
};
