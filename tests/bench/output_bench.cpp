// ADD_TO_TASK on a 5,000-shape design (each shape 20 to 40 segments), all of one colour and spread
// over 50 colours: every group selected, the press runs validation, the intermediate copies, one
// device SVG per colour and the queue hand-over; the task dialog is left out (a no-op seam) and the
// usage record goes to a closed loopback port. Prints the median and worst CPU time of a few presses.
// Run build/tests/bench/bench_output by hand.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_util.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/output_board.h"
#include "core/provider/cut_task_provider.h"
#include "core/provider/output_provider.h"
#include "foundation/network/http_api.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/output_layer_handler.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"

namespace {

// A closed star-like polygon of 20 to 40 line and curve segments inside the square at (x, y).
LayerPtr outputBenchShape(QRandomGenerator& rng, double x, double y, double s, QRgb colour) {
    const int segments = 20 + int(rng.bounded(21));
    Path p;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * M_PI * i / segments, r = s / 2 * (i % 2 ? 0.6 : 1.0);
        const float px = float(x + s / 2 + r * std::cos(a)), py = float(y + s / 2 + r * std::sin(a));
        if (i == 0) p.moveTo(px, py);
        else if (i % 3 == 0) p.quadTo(float(x + s / 2), float(y + s / 2), px, py);
        else p.lineTo(px, py);
    }
    p.close();
    return std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(QColor::fromRgba(colour)), std::nullopt});
}

void measure(Application* app, int colours) {
    QFile font(QStringLiteral(":/assets/fonts/Abel-Regular.ttf"));
    font.open(QIODevice::ReadOnly);
    app->setSessionCategory(std::make_shared<CanvasOutputSession>());
    OutputBoard* board = app->createPaintingBoard<OutputBoard>(font.readAll());
    auto folder = std::make_shared<FolderLayer>();
    QRandomGenerator rng(7);
    for (int i = 0; i < 5000; ++i) {
        const QRgb c = 0xFF000000u | QRgb((i % colours) * 4999);
        folder->addChild(outputBenchShape(rng, (i % 80) * 10.0, (i / 80) * 10.0, 9, c));
    }
    folder->layerHelper.needsPlacement = true;
    board->outputFolder = folder;
    QImage image(1400, 900, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    board->paint(painter, QSizeF(1400, 900));
    painter.end();

    OutputConfigController page;
    page.workMode = OutputWorkMode::drawing;
    page.showTaskList = [](const std::optional<QString>&) {};
    page.show();
    page.onInit();
    page.colorGroups = OutputLayerHandler::groupByLayerColor(folder);
    _CuttingLayersWidgetState list;
    list.selectAllLayers();

    std::vector<double> cpu;
    for (int run = 0; run < 5; ++run) {
        app->cutTaskProvider()->resetData();
        const double c0 = threadCpuMs();
        page.addToCutTaskList();
        cpu.push_back(threadCpuMs() - c0);
    }
    std::printf("ADD_TO_TASK, 5000 shapes in %2d colour(s): %lld tasks, CPU median %.1f ms, worst %.1f ms\n", colours,
                static_cast<long long>(app->cutTaskProvider()->cutTaskList.size()), median(cpu),
                *std::max_element(cpu.begin(), cpu.end()));
    page.close();
    app->deleteCanvasBoardById(board->id);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH));
    Application* app = startBenchApplication(dir, &context, &keys);
    // The usage record must go nowhere but a closed loopback port.
    GlobalInstance::instance().preferences()->setString(QString::fromLatin1(HttpApi::kApiRootKey),
                                                        QStringLiteral("http://127.0.0.1:9"));
    HttpApi::reload();
    measure(app, 1);
    measure(app, 50);
    return 0;
}
