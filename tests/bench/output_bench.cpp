// ADD_TO_TASK on a 5,000-shape design (each shape 20 to 40 segments), all of one colour and spread
// over 50 colours: every group selected, the press runs validation, the intermediate copies, one
// device SVG per colour and the queue hand-over; the task dialog is left out (a no-op seam) and the
// usage record goes to a closed loopback port. Prints the median and worst CPU time of a few presses.
//
// Then the output page itself (view, side panels, list) over the same design in 50 colours, all
// groups selected, custom values shown: the pressure slider dragged across its track one mouse move
// at a time. A step is the move's handling (the field, the panel's rebuild, the hub, every selected
// row's arguments, the list's rebuild), the posted events it leaves, and the window's repaint.
// Run build/tests/bench/bench_output by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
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
#include "core/device/device_manager.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/device/output_config/widgets/cutting_parameter/cutting_parameter_widget.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_material/cutting_material_widget.h"
#include "foundation/extensions/text_editing_controller.h"
#include "widgets/slider/custom_slider.h"
#include "pages/device/output_config/output_layer_handler.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"

namespace {

// A closed star-like polygon of 20 to 40 line and curve segments inside the square at (x, y).
LayerPtr outputBenchShape(QRandomGenerator& rng, double x, double y, double s, QRgb colour) {
    // bounded(21) gives 0 to 20, hence 20 to 40 segments. The loop draws one fewer than that,
    // because its first point is only a move, and close() adds the last edge.
    const int segments = 20 + int(rng.bounded(21));
    Path p;
    for (int i = 0; i < segments; ++i) {
        // Odd points lie at 0.6 of the outer radius, which makes the star: with s = 9 the radius
        // alternates between 4.5 and 2.7.
        const double a = 2 * M_PI * i / segments, r = s / 2 * (i % 2 ? 0.6 : 1.0);
        const float px = float(x + s / 2 + r * std::cos(a)), py = float(y + s / 2 + r * std::sin(a));
        if (i == 0) p.moveTo(px, py);
        else if (i % 3 == 0) p.quadTo(float(x + s / 2), float(y + s / 2), px, py);
        else p.lineTo(px, py);
    }
    p.close();
    return std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(QColor::fromRgba(colour)), std::nullopt});
}

// Times the press without a view: the controller and the list state are driven directly, on a
// board that has been painted once into an image. The five presses reuse the same page and
// selection.
void measure(Application* app, int colours) {
    QFile font(QStringLiteral(":/assets/fonts/Abel-Regular.ttf"));
    font.open(QIODevice::ReadOnly);
    app->setSessionCategory(std::make_shared<CanvasOutputSession>());
    OutputBoard* board = app->createPaintingBoard<OutputBoard>(font.readAll());
    auto folder = std::make_shared<FolderLayer>();
    // The fixed seed gives the same 5,000 outlines on every call, as colours are not drawn from
    // it. Runs with 1 and 50 colours therefore differ in colour alone.
    QRandomGenerator rng(7);
    for (int i = 0; i < 5000; ++i) {
        // Steps of 4999 give each group its own opaque colour: group 0 is black, group 1 is
        // 0xFF001387 and group 49 is 0xFF03BCD7. The product must stay below 24 bits or it would
        // run into the alpha byte.
        const QRgb c = 0xFF000000u | QRgb((i % colours) * 4999);
        // Shapes 9 units wide on a pitch of 10 leave gaps of one unit. At 80 to a row, 5,000
        // shapes take 63 rows, the last one half full.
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
    // Assigned after onInit(), so these groups replace whatever it left there, and before the
    // selection below.
    page.colorGroups = OutputLayerHandler::groupByLayerColor(folder);
    _CuttingLayersWidgetState list;
    list.selectAllLayers();

    std::vector<double> cpu;
    for (int run = 0; run < 5; ++run) {
        // The reset comes before the clock is read, so its cost stays out of the figure for the
        // press.
        app->cutTaskProvider()->resetData();
        const double c0 = threadCpuMs();
        page.addToCutTaskList();
        cpu.push_back(threadCpuMs() - c0);
    }
    std::printf("ADD_TO_TASK, 5000 shapes in %2d colour(s): %lld tasks, CPU median %.1f ms, worst %.1f ms\n", colours,
                static_cast<long long>(app->cutTaskProvider()->cutTaskList.size()), median(cpu),
                *std::max_element(cpu.begin(), cpu.end()));
    // The page is closed while its board still exists; the board goes last.
    page.close();
    app->deleteCanvasBoardById(board->id);
}

void sendMouse(QWidget* w, QEvent::Type type, QPointF at) {
    // Qt reports the buttons held after the event, so a release carries none while a press already
    // includes the left one. A move, in turn, names no button as its cause but still has the left
    // one held, which makes it a drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    // sendEvent() returns only once the widget has handled the event, so a caller can time the
    // handling by reading the clock on both sides.
    QApplication::sendEvent(w, &e);
}

// Repeats because handling one event can post others. Deferred deletes need the explicit call,
// since processEvents() does not deliver them when no event loop is running.
void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds the same kind of design as measure(), then brings up the real view in stages: colour
// groups, cut mode, material, custom values. Each stage is followed by settle(), so that the
// widgets fetched next belong to the latest rebuild.
void measureSliderDrag(Application* app, int colours) {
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
    {
        QImage image(1400, 900, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        board->paint(painter, QSizeF(1400, 900));
    }
    DeviceInfoModel machine;
    machine.deviceId = QStringLiteral("usb-1");
    machine.deviceSn = QStringLiteral("SN0012345678");
    // The device manager is shared by the whole process, so this list is cleared again at the end
    // of the function.
    DeviceManager::instance().devices = {machine};

    OutputProvider& hub = *app->outputProvider();
    auto view = std::make_unique<OutputConfigView>();
    view->resize(1400, 900);
    view->show();
    OutputConfigController* page = view->controller();
    QElapsedTimer wait;
    wait.start();
    while (page->colorGroups.isEmpty() && wait.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    auto mode = std::make_shared<PatternInfoModel>(QStringLiteral("ORDINARY_CUTTING"));
    mode->name = QStringLiteral("STANDARD_CUT");
    hub.updateCutMode(mode);
    view->rebuild();
    settle();
    // Fetched only after the rebuild has settled, and checked, because either widget may be
    // absent.
    _CuttingLayersWidget* list = view->cuttingLayers();
    if (!list || !view->parameterPanel()) {
        std::printf("the parameter panel did not show\n");
        return;
    }
    list->state()->selectAllLayers();
    auto material = std::make_shared<MaterialInfoModel>();
    material->materialName = QStringLiteral("HEAT_TRANSFER_VINYL");
    // The list has to exist before the loop below appends through it.
    material->materialCutVO = QList<MaterialCutVOModel>{};
    for (const auto& [k, v] : {std::pair{"pressDefault", "400"}, {"pressMin", "280"}, {"pressMax", "700"},
                               {"speedDefault", "5"}, {"speedMin", "1"}, {"speedMax", "10"}, {"cuttingNumber", "2"}}) {
        MaterialCutVOModel e;
        e.materialKey = QString::fromLatin1(k);
        e.value = QString::fromLatin1(v);
        material->materialCutVO->append(e);
    }
    hub.updateCutMaterialType(material);
    hub.updateCutParameterType(CutParameterType::custom);
    view->rebuild();
    settle();
    _CuttingMaterialWidget* panel = view->parameterPanel()->material();
    CustomSlider* slider = panel ? panel->pressureSlider() : nullptr;
    // A disabled widget does not act on mouse events, so the drag would time nothing.
    if (!slider || !slider->isEnabled()) {
        std::printf("no live pressure slider\n");
        return;
    }
    qsizetype selected = 0;
    // Counts group rows only; the total number of rows is printed beside it.
    for (const CutLayerTreeEntry& r : list->state()->layerTreeEntries) selected += r.selected && r.isGroup();

    const QRectF track = slider->trackRect();
    const double y = slider->thumbCenter().y();
    sendMouse(slider, QEvent::MouseButtonPress, QPointF(track.left() + 1, y));
    // Lets the effects of the press finish, so the first step does not pay for them.
    settle();
    std::vector<double> cpu, wall, handling;
    const int steps = 100;
    for (int i = 1; i <= steps; ++i) {
        // The slider and the window as they are now: a rebuild may have made new widgets.
        slider = view->parameterPanel()->material()->pressureSlider();
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        // Step i lands at i hundredths of the track: on a track 300 pixels wide, each move is 3
        // pixels and step 100 reaches the right end.
        sendMouse(slider, QEvent::MouseMove, QPointF(track.left() + track.width() * i / steps, y));
        // Splits the step: up to here is the move's own handling, and what follows is the work it
        // left behind.
        const double c1 = threadCpuMs();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // repaint() paints at once, whereas update() would leave the painting to a later event,
        // outside this step.
        view->repaint();
        cpu.push_back(threadCpuMs() - c0);
        handling.push_back(c1 - c0);
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    sendMouse(slider, QEvent::MouseButtonRelease, QPointF(track.right(), y));
    settle();
    std::printf("pressure slider drag, %lld colour groups selected (%lld rows), %d steps: handling median %.2f ms; "
                "with posted events and repaint CPU median %.2f ms, worst %.2f ms; wall median %.2f ms\n",
                static_cast<long long>(selected), static_cast<long long>(list->state()->layerTreeEntries.size()), steps,
                median(handling), median(cpu), *std::max_element(cpu.begin(), cpu.end()), median(wall));
    // Shows the pressure in the field, in the hub and in the last row, to compare where the drag
    // ended up.
    std::printf("  pressure text %s, stored %s, a selected row %s\n", qPrintable(panel->state()->pressureController->text()),
                qPrintable(hub.cutArgs->pressure.value_or(QString())),
                qPrintable(list->state()->layerTreeEntries.last().cutArgs->pressure.value_or(QString())));
    // The view goes first and settle() delivers its pending deletes, all while the board is still
    // there.
    view.reset();
    settle();
    app->deleteCanvasBoardById(board->id);
    DeviceManager::instance().devices.clear();
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed.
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
    // Reloaded after the address is stored and before the first press, which sends a usage record.
    HttpApi::reload();
    measure(app, 1);
    measure(app, 50);
    measureSliderDrag(app, 50);
    return 0;
}
