// ADD_TO_TASK: validation, one task per colour put in front of the queue, the task list and the
// usage record.
#include "localization/locale_manager.h"
#include "localization/string_ext.h"
#include "output_page_fixture.h"

namespace {

using opfx::kBlue;
using opfx::kRed;

// Tasks carry this id as their deviceId; the usage record names the machine by another value,
// SN-1.
const QString kTaskMachine = QStringLiteral("usb-SN0001");

// It has a pressure entry but none for speed, so a task made from it shows both paths: 400 comes
// from the material and the speed falls back to 5.
MaterialInfoPtr vinylMaterial() {
    auto m = std::make_shared<MaterialInfoModel>();
    m->id = QStringLiteral("mat-1");
    m->materialName = QStringLiteral("HEAT_TRANSFER_VINYL");
    m->materialCutVO = QList<MaterialCutVOModel>{{QStringLiteral("pressDefault"), QStringLiteral("400"), std::nullopt}};
    return m;
}

// An ordered_json object is walked in the order its keys were parsed, so the result can be
// compared with the order in which they were sent.
std::vector<std::string> keysOf(const nlohmann::ordered_json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

}  // namespace

class CutTasksTest : public OutputPageTest {
protected:
    // Red then blue on the board, the page and its list open, a machine chosen.
    void openRedAndBlue(OutputWorkMode mode = OutputWorkMode::cutting) {
        // Red has two shapes and blue one, so a test can tell one task per colour from one task
        // per shape.
        boardWith({opfx::shape(0, 0, 20, kRed), opfx::shape(40, 0, 20, kBlue), opfx::shape(80, 0, 10, kRed)});
        openOutput(mode);
        machine(kTaskMachine);
        makeList();
        // Drawing runs with no cut mode at all.
        hub().cutMode = mode == OutputWorkMode::cutting ? kCutMode() : nullptr;
    }
    // Works on the rows that exist now, so the list must be built first, and rows that are reset
    // later need their material again. Each matching row gets an object of its own, so changing
    // one row's material leaves the others alone.
    void giveMaterial(QRgb colour) {
        for (CutLayerTreeEntry& r : rows())
            if (r.color() == colour) r.material = vinylMaterial();
    }
    CutTaskProvider& queue() { return *app->cutTaskProvider(); }
};

// Each new task goes to the front of the queue. Red is selected first and lands before the old
// task, then blue lands before red, which gives blue, red, old.
TEST_F(CutTasksTest, redAndBlueQueueBlueThenRedAheadOfOlderTasks) {
    openRedAndBlue();
    auto older = std::make_shared<CutTaskListSvgModel>(CutTaskListSvgModel::Args{.taskId = QStringLiteral("old")});
    queue().addCutTaskList({older});
    giveMaterial(kRed);
    giveMaterial(kBlue);
    state().selectLayer(groupRow(kRed));
    state().selectLayer(groupRow(kBlue));
    // Layer rows follow their group row, so +1 is the first layer under blue.
    rows()[groupRow(kBlue) + 1].mirror = true;
    controller->addToCutTaskList();

    // This copy keeps the tasks of the first add, so their ids can still be compared after the
    // second add changes the queue.
    const QList<CutTaskPtr> q = queue().cutTaskList;
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ(*q[0]->fillColor, kBlue);
    EXPECT_EQ(*q[1]->fillColor, kRed);
    EXPECT_EQ(q[2], older);
    for (const CutTaskPtr& t : {q[0], q[1]}) {
        EXPECT_TRUE(dynamic_cast<CutTaskListSvgModel*>(t.get()));
        EXPECT_EQ(t->cutArgs->channel, "2");
        EXPECT_EQ(t->cutArgs->deviceId, kTaskMachine);
        EXPECT_EQ(t->deviceId, kTaskMachine);
        EXPECT_EQ(t->cutArgs->pressure, "400") << "the material's standard pressure";
        EXPECT_EQ(t->cutArgs->speed, "5") << "falls back without a speed entry";
        EXPECT_EQ(t->taskName, "HEAT_TRANSFER_VINYL");
        EXPECT_EQ(t->modeName, "STANDARD_CUT");
        EXPECT_FALSE(t->layerData);
        EXPECT_FALSE(t->tasks);
        EXPECT_EQ(t->status, 0);
        EXPECT_EQ(t->progress, "0.0");
        EXPECT_EQ(t->taskCount, "0");
        // The size is compared as text, so it has to be printed with all its digits; 864 would not
        // match.
        EXPECT_TRUE(t->cutArgs->svg.startsWith(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 "
                                                               "863.9999999999882 863.9999999999882\">")));
    }
    EXPECT_TRUE(q[0]->cutArgs->flipX) << "blue's first layer row is mirrored";
    EXPECT_FALSE(q[1]->cutArgs->flipX);
    EXPECT_EQ(q[1]->cutArgs->svg.count(QStringLiteral("<path ")), 2) << "both red shapes in red's task";
    EXPECT_NE(q[0]->taskId, q[1]->taskId);
    EXPECT_EQ(taskListsShown, (std::vector<std::optional<QString>>{kTaskMachine}));
    // Every row, selected or not, now names the machine; the board layers are untouched.
    for (const CutLayerTreeEntry& r : rows()) EXPECT_EQ(r.cutArgs->deviceId, kTaskMachine);
    EXPECT_FALSE(logLines().filter(QStringLiteral("||: 将选中图层添加进切割任务列表")).isEmpty());

    // The same selection can be added again: new tasks with new ids.
    controller->addToCutTaskList();
    // Two more tasks join the three already there, because adding neither clears the selection nor
    // looks for duplicates.
    EXPECT_EQ(queue().cutTaskList.size(), 5);
    EXPECT_NE(queue().cutTaskList[0]->taskId, q[0]->taskId);
}

// No row has a material here. Drawing accepts that, leaves the task name empty, since it would
// come from the material, and uses pressure 230 on channel 1, where cutting uses channel 2.
TEST_F(CutTasksTest, drawingAcceptsRowsWithoutMaterialOnThePenChannel) {
    openRedAndBlue(OutputWorkMode::drawing);
    state().selectLayer(groupRow(kRed));
    controller->addToCutTaskList();
    ASSERT_EQ(queue().cutTaskList.size(), 1);
    EXPECT_EQ(queue().cutTaskList[0]->cutArgs->channel, "1");
    EXPECT_FALSE(queue().cutTaskList[0]->taskName);
    EXPECT_EQ(queue().cutTaskList[0]->cutArgs->pressure, "230");
    ASSERT_TRUE(waitRecords(1));
    EXPECT_EQ(records()[0]["cuttingMode"], 1);
}

// One selected colour without a material stops the whole add: red has one, yet it is not queued
// either, and the task list does not open.
TEST_F(CutTasksTest, cuttingARowWithoutMaterialShowsTheToastAndMakesNothing) {
    openRedAndBlue();
    giveMaterial(kRed);
    state().selectLayer(groupRow(kRed));
    state().selectLayer(groupRow(kBlue));
    controller->addToCutTaskList();
    EXPECT_TRUE(EasyLoading::isShow());
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("LAYER_NOT_CONFIGURED_WITH_PARAMETERS")));
    EXPECT_TRUE(queue().cutTaskList.isEmpty());
    EXPECT_TRUE(taskListsShown.empty());

    // A later add that passes sends the only record there is.
    state().selectLayer(groupRow(kBlue));
    // Selecting blue a second time took it out of the selection, so only red, which has its
    // material, is left to check.
    controller->addToCutTaskList();
    ASSERT_TRUE(waitRecords(1));
    // Gives a record from the refused add a chance to arrive, so that a count of one means it sent
    // none.
    testutil::drainEvents();
    EXPECT_EQ(records().size(), 1u);
    EXPECT_EQ(queue().cutTaskList.size(), 1);
}

// The material check covers selected rows only, so with nothing selected it passes even though no
// row has a material. The record is still sent, with an empty array and not null.
TEST_F(CutTasksTest, noSelectionMakesNoTaskButOpensTheListAndRecordsNoMaterial) {
    openRedAndBlue();
    controller->addToCutTaskList();
    EXPECT_TRUE(queue().cutTaskList.isEmpty());
    EXPECT_EQ(taskListsShown.size(), 1u);
    ASSERT_TRUE(waitRecords(1));
    EXPECT_EQ(records()[0]["material"], nlohmann::ordered_json::array());
}

TEST_F(CutTasksTest, theRecordCarriesItsKeysAndValuesInOrder) {
    openRedAndBlue();
    giveMaterial(kRed);
    // The second red layer row is changed and the first left alone, so the two maps in the record
    // must differ and their order can be checked.
    rows()[groupRow(kRed) + 2].parameterType = CutParameterType::custom;
    rows()[groupRow(kRed) + 2].mirror = true;
    state().selectLayer(groupRow(kRed));
    controller->addToCutTaskList();
    ASSERT_TRUE(waitRecords(1));
    const nlohmann::ordered_json r = records()[0];
    EXPECT_EQ(keysOf(r), (std::vector<std::string>{"cuttingMode", "cuttingModeType", "cuttingPadType", "cuttingPadSize",
                                                   "deviceSn", "material", "behaviorCode", "behaviorType",
                                                   "terminalSource", "terminalVersion"}));
    EXPECT_EQ(r["cuttingMode"], 0);
    EXPECT_EQ(r["cuttingModeType"], 0);
    EXPECT_EQ(r["cuttingPadType"], "1778301917856501762");
    EXPECT_EQ(r["cuttingPadSize"], "12*12");
    EXPECT_EQ(r["deviceSn"], "SN-1");
    EXPECT_EQ(r["behaviorCode"], "CREATE_TASK");
    EXPECT_EQ(r["behaviorType"], 1);
    // Selecting the red group selects its two layer rows, and the group row adds no map of its
    // own.
    ASSERT_EQ(r["material"].size(), 2u) << "one map per selected layer row";
    const auto& first = r["material"][0];
    EXPECT_EQ(keysOf(first),
              (std::vector<std::string>{"typeBrand", "materialSize", "materialType", "parameterSetting", "mirrorType"}));
    EXPECT_EQ(first["typeBrand"], "1710840261396553729");
    // A value that is not known is sent as null with its key in place, so the key list stays the
    // same.
    EXPECT_EQ(first["materialSize"], nullptr);
    EXPECT_EQ(first["materialType"], "mat-1");
    // The record carries the translated text and not the key, so the expected value is looked up
    // in the current language.
    const QString standard = LocaleManager::instance().getLocaleString(QStringLiteral("STANDARD_PARAMETERS"),
                                                                       QStringLiteral("STANDARD_PARAMETERS"));
    const QString custom =
        LocaleManager::instance().getLocaleString(QStringLiteral("CUSTOMIZE"), QStringLiteral("CUSTOMIZE"));
    EXPECT_EQ(first["parameterSetting"], standard.toStdString());
    EXPECT_EQ(first["mirrorType"], false);
    EXPECT_EQ(r["material"][1]["parameterSetting"], custom.toStdString());
    EXPECT_EQ(r["material"][1]["mirrorType"], true);
}

TEST_F(CutTasksTest, printThenCutQueuesASeekMarkEntryOnTheA4Page) {
    openRedAndBlue();
    hub().updateCutMode(kPrintCutMode());
    // The mat turns A4 (and the rows are reset) once the mark sheet is parsed.
    ASSERT_TRUE(testutil::waitUntil([&] { return board->printMarkLayer != nullptr && board->materialSize.has_value(); }));
    // Must come after the wait: the reset would drop a material given earlier, and the add would
    // then be refused.
    giveMaterial(kRed);
    state().selectLayer(groupRow(kRed));
    controller->addToCutTaskList();
    ASSERT_EQ(queue().cutTaskList.size(), 1);
    const CutTaskPtr t = queue().cutTaskList[0];
    EXPECT_TRUE(dynamic_cast<CutTaskSeekMarkSvgModel*>(t.get()));
    EXPECT_EQ(t->cutArgs->dimensions, (QList<double>{595.3, 841.9}));
    EXPECT_TRUE(t->cutArgs->svg.contains(QStringLiteral("viewBox=\"0 0 595.3 841.9\"")));
    // The matrix turns the y axis over within the page height: y becomes 841.9 - y, so a point at
    // 100 ends up at 741.9 and x is unchanged.
    EXPECT_TRUE(t->cutArgs->svg.contains(QStringLiteral("matrix(1,0,0,-1,0.00,841.9) rotate(0)")));
    EXPECT_EQ(t->modeName, "PRINT_THEN_CUT");
}

// Drawing mode keeps the missing material out of the way, so only the missing machine is tested.
// The task, the opened list and the record each carry an empty value for it.
TEST_F(CutTasksTest, withoutAMachineTasksStillQueueForNoMachine) {
    openRedAndBlue(OutputWorkMode::drawing);
    hub().selectedDevice.reset();
    state().selectLayer(groupRow(kBlue));
    controller->addToCutTaskList();
    ASSERT_EQ(queue().cutTaskList.size(), 1);
    EXPECT_FALSE(queue().cutTaskList[0]->deviceId);
    EXPECT_EQ(taskListsShown, (std::vector<std::optional<QString>>{std::nullopt}));
    ASSERT_TRUE(waitRecords(1));
    EXPECT_EQ(records()[0]["deviceSn"], nullptr);
}

// A job of bare moves ran to its end and was reported done with nothing cut.
TEST_F(CutTasksTest, coloursWithNothingToCutAreRefusedWithOneMessageWhileTheOthersQueue) {
    // A path with a point but no line.
    Path moveAlone;
    moveAlone.moveTo(5, 5);
    Path noLength;
    // The line ends where it starts and closing adds nothing, so the path has segments but a
    // length of zero.
    noLength.moveTo(5, 5).lineTo(5, 5).close();
    // The outline itself could be cut; only its visibility rules it out.
    auto hidden = opfx::shape(60, 60, 10, 0xFFFFFF00);
    hidden->setVisible(false);
    struct Case {
        const char* name;
        QRgb colour;
        LayerPtr layer;
    };
    // Each case has a colour of its own, so each forms its own group and would become a task of
    // its own if it were accepted.
    const Case cases[] = {
        {"a move alone", opfx::kGreen, std::make_shared<ShapeLayer>(moveAlone, fx::fillStyle(opfx::kGreen))},
        {"a line of no length", kBlue, std::make_shared<ShapeLayer>(noLength, fx::fillStyle(kBlue))},
        {"a hidden square", 0xFFFFFF00, hidden},
    };
    LayerList layers{opfx::shape(0, 0, 20, kRed)};
    for (const Case& c : cases) layers.push_back(c.layer);
    boardWith(layers);
    // In cutting mode the missing materials would be refused first, and the check for empty paths
    // would not be reached.
    openOutput(OutputWorkMode::drawing);
    machine(kTaskMachine);
    makeList();
    state().selectLayer(groupRow(kRed));
    for (const Case& c : cases) state().selectLayer(groupRow(c.colour));
    controller->addToCutTaskList();

    ASSERT_EQ(queue().cutTaskList.size(), 1) << "only red has a line to cut";
    EXPECT_EQ(*queue().cutTaskList[0]->fillColor, kRed);
    // Unlike a missing material, a colour with nothing to cut is left out while the add goes on,
    // so red is queued and the task list still opens.
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("COLOR_WITH_NOTHING_TO_CUT")));
    EXPECT_EQ(taskListsShown.size(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asks the handler about each layer directly, so a failure names the case that was wrongly
        // taken as something to cut.
        EXPECT_FALSE(OutputLayerHandler::hasCutPath(*c.layer));
    }
}
