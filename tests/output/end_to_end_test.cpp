// From the design page to the machine: MAKE opens the output page over the design page, a colour
// group is drawn with the pen through ADD_TO_TASK, the task list starts it on a simulated USB
// machine, and the machine's saved job carries the task's device SVG unchanged.
#include <QDir>
#include <QDirIterator>
#include <QPushButton>

#include "core/device/device_manager.h"
#include "core/device/device_message.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "cutterlink_plugin_ffi/cutterlink_plugin.h"
#include "simulated_machine_fixture.h"
#include "devcloud.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/device/cut_task/cut_task_list_view.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"
#include "support/layer_fixtures.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/modal_route/modal_route.h"

namespace {
const QString kUsbMachine = QStringLiteral("usb-SN0001");
}  // namespace

class OutputEndToEnd : public SimulatedMachineTest {
protected:
    void connectUsb() {
        ASSERT_EQ(control(R"({"op":"load_scenario","scenario":{"tick_ms":-1,"progress_ticks":3,"machines":[{"sn":"SN0001","product_name":"SimCutter","mainctrl":"S","paper":true}]}})"),
                  0);
        Cutterlink::sendDriverMessage(DeviceMessage::devConnectByUsb(kUsbMachine));
        ASSERT_TRUE(testutil::waitUntil([] {
            const auto& d = DeviceManager::instance().devices;
            return !d.isEmpty() && d[0].status.has_value();
        }));
    }
};

TEST_F(OutputEndToEnd, aRedGroupDrawnWithThePenReachesTheMachineUnchanged) {
    connectUsb();
    build();
    auto red = fx::square(200, 200, 120, fx::fillStyle(0xFFFF0000));
    auto blue = fx::square(400, 260, 80, fx::fillStyle(0xFF0000FF));
    put({red, blue});
    select({red, blue});
    QPushButton* make = page->topToolBar()->makeButton();
    ASSERT_TRUE(testutil::waitUntil([&] { return make->isEnabled(); }));
    QTest::mouseClick(make, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return page->outputOverlay() != nullptr; }));
    OutputConfigView* out = page->outputOverlay();
    EXPECT_EQ(out->geometry(), page->rect()) << "the output page covers the design page";
    OutputConfigController* c = out->controller();
    ASSERT_TRUE(testutil::waitUntil([&] { return c->colorGroups.size() == 2; }));
    // The design sits on the mat.
    out->boardView()->repaint();
    OutputBoard* ob = app->getTypeBoard<OutputBoard>();
    ASSERT_TRUE(ob && ob->cutPadWorkLayer && ob->outputFolder);
    EXPECT_TRUE(ob->cutPadWorkLayer->materialAreaBounds()->contains(*ob->outputFolder->boundingBox()));
    keepLook(page.get(), "opened");

    // DRAW, then the red group, then ADD_TO_TASK.
    auto* sw = out->workModeSwitch();
    ASSERT_TRUE(sw);
    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->segmentRects()[1].center().toPoint());
    ASSERT_TRUE(out->cuttingLayers());
    _CuttingLayersWidget* list = out->cuttingLayers();
    ASSERT_TRUE(testutil::waitUntil([&] { return list->isVisible() && list->rowsView()->isVisible(); }));
    const int redRow = 0;
    ASSERT_EQ(list->state()->layerTreeEntries[redRow].color(), 0xFFFF0000u);
    QTest::mouseClick(list->rowsView(), Qt::LeftButton, {}, list->checkRect(redRow).center());
    ASSERT_TRUE(c->hasSelectedLayer);
    ASSERT_TRUE(testutil::waitUntil([&] { return out->addToTaskButton()->isVisible() && c->addToTaskEnabled(); }));
    keepLook(page.get(), "red_selected");
    QTest::mouseClick(out->addToTaskButton(), Qt::LeftButton);

    // The task list shows the task.
    ASSERT_EQ(app->cutTaskProvider()->cutTaskList.size(), 1);
    const CutTaskPtr task = app->cutTaskProvider()->cutTaskList[0];
    EXPECT_EQ(task->cutArgs->channel, "1");
    ASSERT_TRUE(testutil::waitUntil([] { return !ModalRoute::openRoutes().isEmpty(); }));
    auto* dialog = qobject_cast<CutTaskListView*>(ModalRoute::openRoutes().last()->page());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog->cards().size() == 1; }));
    keepLook(ModalRoute::openRoutes().last(), "task_list");

    // START runs it; the machine's saved job carries the device SVG as it was made.
    QTest::mouseClick(dialog->cards()[0]->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return savedSvgs().size() == 1; }));
    EXPECT_EQ(savedSvgs()[0], task->cutArgs->svg);
    ASSERT_TRUE(testutil::waitUntil([&] { return task->status == CutTaskStatus::processing.number; }));
    ASSERT_EQ(control(R"({"op":"advance","count":10})"), 0);
    ASSERT_TRUE(testutil::waitUntil([&] { return task->status == CutTaskStatus::finish.number; }));
    // The machine's own start button runs it again, with the same document.
    ASSERT_EQ(control(R"({"op":"press_start","sn":"SN0001"})"), 0);
    ASSERT_TRUE(testutil::waitUntil([&] { return savedSvgs().size() == 2; }));
    EXPECT_EQ(savedSvgs()[1], task->cutArgs->svg);

    // Closing the list and CANCEL bring the design page back.
    ModalRoute::openRoutes().last()->pop();
    testutil::drainEvents();
    QTest::mouseClick(out->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return page->outputOverlay() == nullptr; }));
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_TRUE(app->getTypeBoards<OutputBoard>().empty());
    keepLook(page.get(), "back");
}
