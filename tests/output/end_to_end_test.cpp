// From the design page to the machine: MAKE opens the output page over the design page, a colour
// group is drawn with the pen through ADD_TO_TASK, the task list starts it on a simulated USB
// machine, and the machine's saved job carries the task's device SVG unchanged; the task's card names
// the drawing operation in the interface language.
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>

#include "core/device/device_manager.h"
#include "core/device/device_message.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "cutterlink_plugin_ffi/cutterlink_plugin.h"
#include "simulated_machine_fixture.h"
#include "devcloud.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/utils/language_utils.h"
#include "localization/i18n_event.h"
#include "localization/locale_manager.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "platform/event_bus.h"
#include "pages/device/cut_task/cut_task_list_view.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"
#include "support/layer_fixtures.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/modal_route/modal_route.h"

class OutputEndToEnd : public SimulatedMachineTest {
protected:
    // MAKE over a red and a blue square: the output page with its two colour groups.
    OutputConfigView* openOutput() {
        build();
        auto red = fx::square(200, 200, 120, fx::fillStyle(0xFFFF0000));
        auto blue = fx::square(400, 260, 80, fx::fillStyle(0xFF0000FF));
        put({red, blue});
        select({red, blue});
        QPushButton* make = page->topToolBar()->makeButton();
        EXPECT_TRUE(testutil::waitUntil([&] { return make->isEnabled(); }));
        QTest::mouseClick(make, Qt::LeftButton);
        EXPECT_TRUE(testutil::waitUntil([&] { return page->outputOverlay() != nullptr; }));
        OutputConfigView* out = page->outputOverlay();
        if (out) {
            EXPECT_TRUE(testutil::waitUntil([&] { return out->controller()->colorGroups.size() == 2; }));
        }
        return out;
    }
    // DRAW, then the red group, then ADD_TO_TASK.
    void drawRedGroup(OutputConfigView* out) {
        OutputConfigController* c = out->controller();
        auto* sw = out->workModeSwitch();
        ASSERT_TRUE(sw);
        QTest::mouseClick(sw, Qt::LeftButton, {}, sw->segmentRects()[1].center().toPoint());
        ASSERT_TRUE(out->cuttingLayers());
        // The pen mode arrives from the cloud service.
        ASSERT_TRUE(testutil::waitUntil([&] { return app->outputProvider()->isPainting(); }));
        _CuttingLayersWidget* list = out->cuttingLayers();
        ASSERT_TRUE(testutil::waitUntil([&] { return list->isVisible() && list->rowsView()->isVisible(); }));
        const int redRow = 0;
        ASSERT_EQ(list->state()->layerTreeEntries[redRow].color(), 0xFFFF0000u);
        QTest::mouseClick(list->rowsView(), Qt::LeftButton, {}, list->checkRect(redRow).center());
        ASSERT_TRUE(c->hasSelectedLayer);
        ASSERT_TRUE(testutil::waitUntil([&] { return out->addToTaskButton()->isVisible() && c->addToTaskEnabled(); }));
        keepLook(page.get(), "red_selected");
        QTest::mouseClick(out->addToTaskButton(), Qt::LeftButton);
    }
    // The task list that ADD_TO_TASK opened, once it shows `cards` cards.
    static CutTaskListView* openedTaskList(int cards) {
        if (!testutil::waitUntil([] { return !ModalRoute::openRoutes().isEmpty(); })) return nullptr;
        auto* dialog = qobject_cast<CutTaskListView*>(ModalRoute::openRoutes().last()->page());
        if (!dialog || !testutil::waitUntil([&] { return dialog->cards().size() == cards; })) return nullptr;
        return dialog;
    }
    // The card's "OPERATION_TYPE" line.
    static QString operationText(CutTaskCard* card) {
        const QString head = StringExt::localString(QStringLiteral("OPERATION_TYPE")) + QStringLiteral(":");
        for (QLabel* l : card->findChildren<QLabel*>())
            if (l->text().startsWith(head)) return l->text();
        return {};
    }
};

TEST_F(OutputEndToEnd, aRedGroupDrawnWithThePenReachesTheMachineUnchanged) {
    connectUsb();
    OutputConfigView* out = openOutput();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->geometry(), page->rect()) << "the output page covers the design page";
    // The design sits on the mat.
    out->boardView()->repaint();
    OutputBoard* ob = app->getTypeBoard<OutputBoard>();
    ASSERT_TRUE(ob && ob->cutPadWorkLayer && ob->outputFolder);
    EXPECT_TRUE(ob->cutPadWorkLayer->materialAreaBounds()->contains(*ob->outputFolder->boundingBox()));
    keepLook(page.get(), "opened");
    ASSERT_NO_FATAL_FAILURE(drawRedGroup(out));

    // The task list shows the task.
    ASSERT_EQ(app->cutTaskProvider()->cutTaskList.size(), 1);
    const CutTaskPtr task = app->cutTaskProvider()->cutTaskList[0];
    EXPECT_EQ(task->cutArgs->channel, "1");
    CutTaskListView* dialog = openedTaskList(1);
    ASSERT_TRUE(dialog);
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

TEST_F(OutputEndToEnd, aDrawingTaskCardNamesItsOperationInTheInterfaceLanguage) {
    connectUsb();
    OutputConfigView* out = openOutput();
    ASSERT_TRUE(out);
    ASSERT_NO_FATAL_FAILURE(drawRedGroup(out));
    CutTaskListView* dialog = openedTaskList(1);
    ASSERT_TRUE(dialog);
    const CutTaskPtr task = app->cutTaskProvider()->cutTaskList[0];
    ASSERT_TRUE(task->modeName);
    const QString key = *task->modeName;
    const auto tr = [](const QString& k) { return StringExt::localString(k); };
    EXPECT_NE(tr(key), key) << "the mode's name has a text to show";
    const QString english = operationText(dialog->cards()[0]);
    EXPECT_EQ(english, tr(QStringLiteral("OPERATION_TYPE")) + QStringLiteral(":") + tr(key));

    // In German, the same road shows the German name on both cards.
    ModalRoute::openRoutes().last()->pop();
    testutil::drainEvents();
    testutil::EnglishAfterwards restore;
    const Locale german = LanguageUtils::getLanguage(QStringLiteral("de"));
    LocaleManager::instance().updateLocale(german, {}, false);
    eventBus().fireNew<LocaleChangeEvent>(german);
    testutil::drainEvents();
    ASSERT_TRUE(testutil::waitUntil([&] { return out->addToTaskButton()->isVisible() && out->controller()->addToTaskEnabled(); }));
    QTest::mouseClick(out->addToTaskButton(), Qt::LeftButton);
    dialog = openedTaskList(2);
    ASSERT_TRUE(dialog);
    for (CutTaskCard* card : dialog->cards()) {
        EXPECT_EQ(operationText(card), tr(QStringLiteral("OPERATION_TYPE")) + QStringLiteral(":") + tr(key));
        EXPECT_NE(operationText(card), english);
        EXPECT_FALSE(operationText(card).endsWith(key));
    }
}
