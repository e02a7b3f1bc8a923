#pragma once
// The output page over a real output board: shapes of known colours placed relative to the mat's
// work area, the page's controller shown with its colour groups, and the colour-group list built
// over it. Usage records are read from the cloud stand-in's request log.
#include <QTest>
#include <nlohmann/json.hpp>

#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/provider/cut_task_provider.h"
#include "core/provider/select_provider.h"
#include "output_fixture.h"
#include "pages/device/output_config/output_layer_handler.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"
#include "widgets/easy_loading/easy_loading.h"

namespace opfx {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;

// A filled square in work-area units (moved onto the mat by the fixture).
inline std::shared_ptr<ShapeLayer> shape(double l, double t, double side, QRgb fill) {
    return fx::square(l, t, side, fx::fillStyle(fill));
}

}  // namespace opfx

class OutputPageTest : public OutputStateTest {
protected:
    void SetUp() override {
        OutputStateTest::SetUp();
        fired.clear();
        hub().updateCallCacheMap.clear();
        taskListsShown.clear();
    }
    void TearDown() override {
        list.reset();
        EasyLoading::dismiss(false);
        OutputStateTest::TearDown();
    }

    // An output board whose design folder holds `layers`, given in work-area coordinates (the
    // folder is moved by the work area's top-left once the mat exists).
    OutputBoard* boardWith(const LayerList& layers) {
        use<CanvasOutputSession>();
        QFile f(QStringLiteral(":/assets/fonts/Abel-Regular.ttf"));
        board = app->createPaintingBoard<OutputBoard>(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        auto folder = std::make_shared<FolderLayer>();
        for (const LayerPtr& l : layers) folder->addChild(l);
        board->outputFolder = folder;
        paint();
        const QPointF corner = workArea().topLeft();
        folder->transform(Matrix4::translation(corner.x(), corner.y()));
        return board;
    }
    QRectF workArea() const { return *board->cutPadWorkLayer->workAreaBounds(); }

    // The page as the output page opens it: shown, initialised, colour groups found.
    void openOutput(OutputWorkMode mode = OutputWorkMode::cutting) {
        controller = std::make_unique<OutputConfigController>();
        controller->workMode = mode;
        controller->showTaskList = [this](const std::optional<QString>& id) { taskListsShown.push_back(id); };
        controller->show();
        controller->onInit();
        controller->colorGroups = OutputLayerHandler::groupByLayerColor(board ? board->outputFolder : nullptr);
    }
    _CuttingLayersWidgetState& makeList() {
        list = std::make_unique<_CuttingLayersWidget>([this](bool ok) { reports.push_back(ok); });
        return *list->state();
    }
    _CuttingLayersWidgetState& state() { return *list->state(); }
    QList<CutLayerTreeEntry>& rows() { return state().layerTreeEntries; }
    int groupRow(QRgb color) {
        for (int i = 0; i < rows().size(); ++i)
            if (rows()[i].isGroup() && rows()[i].color() == color) return i;
        return -1;
    }
    // Clicks a group row's check box on the painted list.
    void clickCheck(int row) {
        list->resize(500, 400);
        QTest::mouseClick(list->rowsView(), Qt::LeftButton, {}, list->checkRect(row).center());
    }
    void machine(const QString& id, const QString& sn = QStringLiteral("SN-1")) {
        DeviceInfoModel d;
        d.deviceId = id;
        d.deviceSn = sn;
        DeviceManager::instance().devices.prepend(d);
        hub().selectedDevice = d;
    }
    LayerList boardSelection() const { return board->selectProvider->selectedAllLayers(); }

    // The usage records posted so far, in order.
    std::vector<nlohmann::ordered_json> records() {
        std::vector<nlohmann::ordered_json> out;
        for (const devcloud::Request& r : server->requests())
            if (r.path.ends_with("/record/device/recording"))
                out.push_back(nlohmann::ordered_json::parse(r.body));
        return out;
    }
    bool waitRecords(size_t n) {
        return testutil::waitUntil([&] { return records().size() >= n; });
    }

    std::unique_ptr<_CuttingLayersWidget> list;
    std::vector<bool> reports;
    std::vector<std::optional<QString>> taskListsShown;
};
