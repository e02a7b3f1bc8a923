/*
 * Drives the output state object behind hub() through callbacks, cut mode and brand changes,
 * material requests, cached lists and lost machines, and checks what it leaves behind. Effects are
 * read from the fields of hub(), from the fired list of callback keys in the order they ran, and
 * from recorded requests and log lines. openPage() supplies the controller and addMachine() the
 * device that relationship queries need. Replies arrive through the event loop, so a test waits
 * with waitUntil or waitFired for a result, and drains events before it checks that something did
 * not happen.
 */
#include "output_fixture.h"

#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/feature/nv_print_mark_layer.h"

namespace {

// The id of the machine the tests treat as selected. It goes into the device list through
// addMachine() and into selectedDevice.deviceId, and a disconnect is judged by whether the list
// still holds it.
const QString kMachine = QStringLiteral("usb-1");

// Counts the entries equal to the given pointer, so 2 shows a layer inserted twice and 0 one that
// was taken out.
int countOf(const LayerList& layers, const LayerPtr& layer) {
    return int(std::count(layers.begin(), layers.end(), layer));
}

// Searches the modes already loaded into the hub. The result is null while the list is empty or
// when no mode has the code, so wait for the pattern reply before calling it.
PatternPtr modeCoded(const OutputProvider& hub, const char* code) {
    for (const auto& m : hub.cutModeList)
        if (m->code == QString::fromLatin1(code)) return m;
    return nullptr;
}

}  // namespace

TEST_F(OutputStateTest, callbacksKeepTheFirstRegistrationAndIgnoreEmptyOnes) {
    int first = 0, second = 0;
    // A key keeps its first callback, so one already held under this key has to go before the
    // counting callback can take the place.
    hub().removeUpdateCall(OutputType::handleSelectLayer);
    hub().addUpdateCallToCacheMap([&] { ++first; }, OutputType::handleSelectLayer);
    hub().addUpdateCallToCacheMap([&] { ++second; }, OutputType::handleSelectLayer);
    // An empty function must neither replace the first callback nor be stored: calling an empty
    // std::function throws std::bad_function_call.
    hub().addUpdateCallToCacheMap(nullptr, OutputType::handleSelectLayer);
    hub().updateOutputWidget(OutputType::handleSelectLayer);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(hub().updateCallCacheMap.contains(QStringLiteral("OutputType.handleSelectLayer")));
    hub().resetData();
    EXPECT_TRUE(hub().updateCallCacheMap.empty());
}

TEST_F(OutputStateTest, printThenCutTwiceKeepsOneMarkLayerAndStandardCuttingRemovesIt) {
    openPage();
    makeBoard();
    // Opening the page and making the board may fire keys of their own, and the comparison below
    // is with the whole list.
    fired.clear();
    hub().updateCutMode(kPrintCutMode());
    // The repeated call is the point of the test: the mark layer is already among the layers and
    // must not be inserted a second time.
    hub().updateCutMode(kPrintCutMode());
    ASSERT_TRUE(board->printMarkLayer);
    const LayerPtr marks = board->printMarkLayer;
    const auto& layers = board->layerProvider->layers;
    EXPECT_EQ(countOf(layers, marks), 1);
    EXPECT_EQ(layers.at(2), marks);
    // A4 in inches: 210 / 25.4 and 297 / 25.4. The dimensions below are the same sheet in points,
    // rounded to a tenth: 8.2677 * 72 = 595.28, which becomes 595.3.
    EXPECT_EQ(board->materialSize, QSizeF(8.267716535433072, 11.692913385826772));
    EXPECT_EQ(hub().cutArgs->dimensions, (QList<double>{595.3, 841.9}));
    const QStringList once{"cutMode", "cutAllParameter", "cutPad", "cutPrint", "resetAllLayersParam"};
    // The second call fires the full set again although the mode did not change, so the expected
    // list is the five keys twice over.
    EXPECT_EQ(fired, once + once);

    hub().updateCutMode(kCutMode());
    EXPECT_EQ(countOf(board->layerProvider->layers, marks), 0);
    EXPECT_EQ(board->materialSize, QSizeF(12, 12));
    EXPECT_EQ(board->cutPadSize, QSizeF(12, 12));
    EXPECT_EQ(board->printMarkLayer, marks) << "made once per board";
}

// A mode change asks for two relationships, without and with the brand, and so logs two refusals
// when the machine is missing. The direct call without a mode adds the third line.
TEST_F(OutputStateTest, withoutMachineOrModeNothingIsAsked) {
    openPage();
    hub().updateCutMode(kCutMode());  // no machine
    addMachine(kMachine);
    hub().cutMode.reset();
    hub().getMaterialRelationship(true);  // no mode
    // Gives a request sent by mistake the chance to reach the server before the list is checked
    // for being empty.
    testutil::drainEvents();
    EXPECT_TRUE(asked("/materials/device/relationship").empty());
    QStringList info;
    for (const QString& l : logLines())
        if (l.contains(QStringLiteral("device not connect"))) info << l;
    ASSERT_EQ(info.size(), 3);
    EXPECT_TRUE(info[0].endsWith(QStringLiteral("device not connect or cut mode  is null ; isBrand = false")));
    EXPECT_TRUE(info[1].endsWith(QStringLiteral("device not connect or cut mode  is null ; isBrand = true")));
}

TEST_F(OutputStateTest, relationshipQueriesGoOutInOrder) {
    openPage();
    addMachine(kMachine);
    hub().getMaterialBrands();
    ASSERT_TRUE(waitFired(QStringLiteral("cutParameter")));
    // The brand list is in place before the mode changes, because one of the two queries carries a
    // brand id.
    ASSERT_EQ(hub().cutBrandList.size(), 3);
    hub().updateCutMode(kCutMode());
    ASSERT_TRUE(testutil::waitUntil([&] { return asked("/materials/device/relationship").size() >= 2; }));
    std::vector<std::string> queries;
    for (const auto& r : server->requests()) {
        // The server records the other material requests as well, so the list is narrowed to the
        // exact relationship path.
        if (r.path != std::string(devcloud::kSoftware) + "/materials/device/relationship") continue;
        queries.push_back(r.queryText);
    }
    // The two requests run side by side, so they may arrive in either order; each query keeps its own.
    const std::string mode = "1714532454435000322";
    std::sort(queries.begin(), queries.end());
    // Sorting puts consumableType=0 first whatever the arrival order. Whole query texts are
    // compared, so the order of the parameters counts, and so does the absence of a brandId in the
    // first one.
    EXPECT_EQ(queries, (std::vector<std::string>{
                           "consumableType=0&deviceModel=K310&modeId=" + mode,
                           "consumableType=1&deviceModel=K310&modeId=" + mode + "&brandId=1710840261396553729"}));
}

TEST_F(OutputStateTest, materialTypesFallBackToDefaults) {
    openPage();
    addMachine(kMachine);
    hub().getMaterialPattern();
    ASSERT_TRUE(waitFired(QStringLiteral("cutMode")));
    hub().getMaterialBrands();
    ASSERT_TRUE(testutil::waitUntil([&] { return !hub().cutBrandList.isEmpty(); }));
    const PatternPtr standard = modeCoded(hub(), "ORDINARY_CUTTING");
    ASSERT_TRUE(standard);
    // The mode comes from the loaded list, and its change starts the relationship requests that
    // fill the three material types awaited next.
    hub().updateCutMode(standard);
    ASSERT_TRUE(testutil::waitUntil([&] { return hub().cutMaterialTypeList.size() == 3; }));
    EXPECT_FALSE(hub().cutMaterialType) << "cutting leaves the choice to the user";

    struct Row {
        int index;
        const char *pressure, *min, *max, *speed, *speedMin, *speedMax, *repeat;
    };
    // The rows run on the same hub, so a value left over from the row before would show: row 0
    // sets two passes, and row 1, which names no number, must come back to 1.
    const Row rows[] = {
        {0, "400", "280", "700", "5", "1", "10", "2"},
        {1, "350", "200", "600", "6", "2", "8", "1"},  // no "cuttingNumber"
        {2, "230", "100", "730", "5", "1", "9", "1"},   // no materialCutVO
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        hub().updateCutMaterialType(hub().cutMaterialTypeList.at(r.index));
        // Taken again after each choice, since cutArgs is a shared pointer that the hub can point
        // at another set.
        const CutTaskListArgs& a = *hub().cutArgs;
        EXPECT_EQ(a.pressure, QString::fromLatin1(r.pressure));
        EXPECT_EQ(a.pressureMin, QString::fromLatin1(r.min));
        EXPECT_EQ(a.pressureMax, QString::fromLatin1(r.max));
        EXPECT_EQ(a.speed, QString::fromLatin1(r.speed));
        EXPECT_EQ(a.speedMin, QString::fromLatin1(r.speedMin));
        EXPECT_EQ(a.speedMax, QString::fromLatin1(r.speedMax));
        EXPECT_EQ(a.repeat, QString::fromLatin1(r.repeat));
    }
}

TEST_F(OutputStateTest, otherBrandTakesFreeRangesAndANamedBrandReturnsToNormal) {
    openPage();
    addMachine(kMachine);
    // Mode, list, type and brand are written straight into the fields, which fires no callbacks
    // and gives the brand change below something to clear.
    hub().cutMode = kCutMode();
    hub().cutMaterialTypeList = {kNrvHvnCutMaterialType()};
    hub().cutMaterialType = kNrvHvnCutMaterialType();
    hub().cutBrand = kCutBrand();
    fired.clear();
    hub().updateCutBrand(kOtherBrand());
    EXPECT_EQ(hub().cutParameterType, CutParameterType::custom);
    EXPECT_FALSE(hub().cutMaterialType);
    EXPECT_TRUE(hub().cutMaterialTypeList.isEmpty());
    const CutTaskListArgs& a = *hub().cutArgs;
    EXPECT_EQ(a.pressure, QStringLiteral("1"));
    EXPECT_EQ(a.pressureMin, QStringLiteral("1"));
    EXPECT_EQ(a.pressureMax, QStringLiteral("1000"));
    EXPECT_EQ(a.speed, QStringLiteral("5"));
    EXPECT_EQ(a.speedMin, QStringLiteral("1"));
    EXPECT_EQ(a.speedMax, QStringLiteral("9"));
    EXPECT_EQ(a.repeat, QStringLiteral("1"));
    // Order and repetition both count: cutParameter runs twice, before each of the two updates of
    // the selected layer.
    EXPECT_EQ(fired, (QStringList{"cutParameter", "updateSelectLayerCutArgs", "cutParameter", "updateSelectLayerBrand"}));

    hub().updateCutBrand(kHvnBrand());
    EXPECT_EQ(hub().cutParameterType, CutParameterType::normal);
}

TEST_F(OutputStateTest, pressureSpeedAndPassesRoundToWholeTexts) {
    // Halves round up and smaller fractions drop: 455.5 is stored as 456 and 4.4 as 4. The three
    // values are stored by one call, which fires a single key.
    hub().updateCutPressureSpeedTimes(455.5, 4.4, 1.0);
    EXPECT_EQ(hub().cutArgs->pressure, QStringLiteral("456"));
    EXPECT_EQ(hub().cutArgs->speed, QStringLiteral("4"));
    EXPECT_EQ(hub().cutArgs->repeat, QStringLiteral("1"));
    EXPECT_EQ(fired, QStringList{"updateSelectLayerCutArgs"});
    // The hub has to work on its own copy of the built-in arguments, otherwise this edit would
    // show in the defaults that later tests start from.
    EXPECT_EQ(kCutTaskArgs().pressure, QStringLiteral("230")) << "the defaults are never written";
}

TEST_F(OutputStateTest, cutArgsMayBeARowsOwnSet) {
    auto row = std::make_shared<CutTaskListArgs>(kCutTaskArgs());
    // The hub shares the row's object and writes edits straight into it. A reset therefore has to
    // point cutArgs at a new set: writing defaults through the old pointer would wipe what the row
    // had stored.
    hub().cutArgs = row;
    hub().updateCutPressureSpeedTimes(300, 3, 2);
    EXPECT_EQ(row->pressure, QStringLiteral("300"));
    hub().initParameter();
    EXPECT_NE(hub().cutArgs, row);
    EXPECT_EQ(row->pressure, QStringLiteral("300"));
}

TEST_F(OutputStateTest, disconnects) {
    struct Row {
        const char* name;
        bool page;
        bool selectedGone;
        QStringList fired;
        bool reset;
    };
    // With the selected machine gone, the pop-ups close and the device and mode are reset, page or
    // no page. The loss of another machine resets nothing, yet an open page is still rebuilt once.
    const Row rows[] = {
        {"selected machine gone", true, true, {"popCutParameter", "popCutPad", "popCutMode"}, true},
        {"another machine gone", true, false, {}, false},
        {"no page", false, true, {"popCutParameter", "popCutPad", "popCutMode"}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The device manager is a single instance that outlives a row, so machines of the previous
        // row have to be taken out first.
        DeviceManager::instance().devices.clear();
        if (r.page) openPage(); else closePage();
        // Registered after the page was opened or closed, so that a callback map emptied on the
        // way cannot leave the row without its recorders.
        recordCallbacks();
        int rebuilds = 0;
        QObject owner;
        if (controller) controller->registerRefresh(QStringLiteral("output_iew"), &owner, [&] { ++rebuilds; });
        // A second machine stays in the list in all three rows, which shows that the selected id
        // decides and not whether the list is empty.
        addMachine(QStringLiteral("kept"));
        if (!r.selectedGone) addMachine(kMachine);
        DeviceInfoModel selected;
        selected.deviceId = kMachine;
        hub().selectedDevice = selected;
        hub().cutMode = kPrintCutMode();
        fired.clear();
        // The log keeps growing over the rows, so the error is counted as a difference. Without a
        // page it takes the place of the rebuild.
        const int errorsBefore = int(logLines().filter(QStringLiteral("OutputConfigController not init, cant update")).size());
        hub().handleDeviceDisconnect();
        EXPECT_EQ(fired, r.fired);
        EXPECT_EQ(!hub().selectedDevice && !hub().cutMode, r.reset);
        EXPECT_EQ(rebuilds, r.page ? 1 : 0);
        const int errors = int(logLines().filter(QStringLiteral("OutputConfigController not init, cant update")).size());
        EXPECT_EQ(errors - errorsBefore, r.page ? 0 : 1);
    }
}

// The colour groups leave the page with the selected machine: the page's controller empties the
// output board's selection where that happens, with or without a view to rebuild.
TEST_F(OutputStateTest, theGroupsLeavingThePageTakeTheBoardsSelectionWithoutAView) {
    openPage();
    makeBoard();
    auto shape = fx::square(10, 10, 20);
    board->layerProvider->addLayer(shape, false);
    struct Row {
        const char* name;
        bool selectedGone;
    };
    for (const Row r : {Row{"another machine gone", false}, Row{"the selected machine gone", true}}) {
        SCOPED_TRACE(r.name);
        DeviceManager::instance().devices.clear();
        addMachine(QStringLiteral("kept"));
        if (!r.selectedGone) addMachine(kMachine);
        DeviceInfoModel selected;
        selected.deviceId = kMachine;
        hub().selectedDevice = selected;
        hub().cutMode = kPrintCutMode();
        hub().printComplete = true;
        // Selection, device and mode are set up anew in both rows, so neither depends on what the
        // other one left.
        board->selectProvider->replaceAllLayers({shape});
        controller->getHasSelectedLayer(true);
        // The groups have to be on the page before the disconnect, or the check for their absence
        // would pass without anything having happened.
        ASSERT_TRUE(controller->colorGroupsShown());

        hub().handleDeviceDisconnect();
        EXPECT_EQ(controller->colorGroupsShown(), !r.selectedGone);
        EXPECT_EQ(board->selectProvider->selected.empty(), r.selectedGone);
        EXPECT_EQ(controller->hasSelectedLayer, !r.selectedGone);
    }
}

TEST_F(OutputStateTest, secondVisitUsesTheCacheAndStartsFromDefaults) {
    openPage();
    addMachine(kMachine);
    hub().getCutPadSize();
    hub().getMaterialSize();
    hub().getMaterialBrands();
    hub().getMaterialPattern();
    // The four replies come back independently, and the second visit can use the cache just for
    // the lists that have arrived.
    ASSERT_TRUE(testutil::waitUntil([&] {
        return !hub().cutPadSizeList.isEmpty() && !hub().cutMaterialSizeList.isEmpty() && !hub().cutBrandList.isEmpty() &&
               !hub().cutModeList.isEmpty();
    }));
    makeBoard();
    hub().updateCutMode(modeCoded(hub(), "PRINTABLE"));
    // Values unlike the defaults, so that the 230 checked after reopening shows a real reset.
    hub().updateCutPressureSpeedTimes(500, 7, 3);
    // Both relationship requests must be out before the page closes and the count is taken.
    ASSERT_TRUE(testutil::waitUntil([&] { return asked("/materials/device/relationship").size() >= 2; }));
    closePage();

    const size_t before = server->requests().size();
    openPage();
    // Twelve inches in points. The tiny shortfall from 864 belongs to the expected value, because
    // the doubles are compared exactly.
    EXPECT_EQ(hub().cutArgs->dimensions, (QList<double>{863.9999999999882, 863.9999999999882}));
    EXPECT_EQ(hub().cutArgs->pressure, QStringLiteral("230"));
    EXPECT_FALSE(hub().cutMode);
    recordCallbacks();
    hub().getCutPadSize();
    hub().getMaterialSize();
    hub().getMaterialPattern();
    // Read before the event loop runs again, so the choice can have come from the cached list
    // alone and not from a reply.
    EXPECT_EQ(hub().cutPadSize, hub().cutPadSizeList.first());
    EXPECT_EQ(hub().cutMaterialSize, hub().cutMaterialSizeList.first());
    testutil::drainEvents();
    for (size_t i = before; i < server->requests().size(); ++i)
        EXPECT_NE(server->requests()[i].path.find("/materials/device/relationship"), std::string::npos)
            << "only relationships are asked again: " << server->requests()[i].path;
    // The mat sizes and the material sizes use the same path, so the first visit accounts for both
    // requests.
    EXPECT_EQ(asked("/materials/size").size(), 2u);
    EXPECT_EQ(asked("/materials/brands").size(), 1u);
    EXPECT_EQ(asked("/materials/pattern").size(), 1u);
}

TEST_F(OutputStateTest, failedRepliesChangeNothing) {
    const std::string sizes = std::string(devcloud::kSoftware) + "/materials/size";
    struct Row {
        const char* name;
        int status;
        const char* body;
    };
    // Each row fails at a later stage than the one before: the HTTP status, parsing, the type of a
    // field (inch as a number instead of text), and last the code inside a body that is otherwise
    // well formed.
    const Row rows[] = {
        {"status", 500, ""},
        {"bad JSON", 200, "{not json"},
        {"wrong types", 200, R"({"code":"200","data":[{"id":"1","inch":12}]})"},
        {"code 500", 200, R"({"code":"500","data":[{"id":"1","inch":"12*12"}]})"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        devcloud::Fault f;
        f.path = sizes;
        f.status = r.status;
        f.body = r.body;
        server->addFault(f);
        fired.clear();
        const size_t before = asked("/materials/size").size();
        hub().getCutPadSize();
        ASSERT_TRUE(testutil::waitUntil([&] { return asked("/materials/size").size() > before; }));
        // The wait above ends when the request reaches the server. The reply still has to pass
        // through the event loop before its lack of effect means anything.
        testutil::drainEvents();
        EXPECT_TRUE(hub().cutPadSizeList.isEmpty());
        EXPECT_EQ(hub().cutPadSize, kCutPadSize());
        EXPECT_TRUE(fired.isEmpty());
    }
}

TEST_F(OutputStateTest, aReplyAfterThePageClosedIsLoggedAndKeepsWhatWasSet) {
    openPage();
    addMachine(kMachine);
    hub().cutMode = kCutMode();
    hub().cutBrand = kCutBrand();
    hub().getMaterialRelationship(true);
    controller->close();
    // The controller goes away while the request is still under way. The reply must still fill the
    // type list, but choose no type and fire no cutParameter.
    controller.reset();
    ASSERT_TRUE(testutil::waitUntil([&] { return hub().cutMaterialTypeList.size() == 3; }));
    EXPECT_FALSE(hub().cutMaterialType);
    EXPECT_FALSE(fired.contains(QStringLiteral("cutParameter")));
    EXPECT_EQ(logLines().filter(QStringLiteral("OutputConfigController not init")).size(), 1);
}

TEST_F(OutputStateTest, drawingChoosesThePenModeBrandAndFirstMaterial) {
    openPage(OutputWorkMode::drawing);
    addMachine(kMachine);
    hub().getMaterialPattern();
    ASSERT_TRUE(waitFired(QStringLiteral("cutMode")));
    ASSERT_TRUE(hub().cutMode);
    EXPECT_EQ(hub().cutMode->code, QStringLiteral("PAINTING"));
    EXPECT_EQ(hub().cutBrand, kCutBrand()) << "no brands loaded yet";
    ASSERT_TRUE(waitFired(QStringLiteral("cutLayers")));
    // Unlike cutting, drawing picks the first material itself as soon as the types arrive.
    ASSERT_TRUE(hub().cutMaterialType);
    EXPECT_EQ(hub().cutMaterialType->materialName, QStringLiteral("PEN_ON_CARDSTOCK"));
    EXPECT_EQ(hub().cutArgs->pressure, QStringLiteral("450"));
    const int cutLayers = fired.indexOf(QStringLiteral("cutLayers"));
    // The search starts at cutLayers, so an earlier cutParameter is ignored and the next one has
    // to follow directly.
    EXPECT_EQ(fired.indexOf(QStringLiteral("cutParameter"), cutLayers), cutLayers + 1);
}

TEST_F(OutputStateTest, updatesFireTheirKeysInOrder) {
    openPage();
    makeBoard();
    hub().cutPadSizeList = {kCutPadSize()};
    // A copy of the built-in size, so that changing inch does not reach the shared default.
    auto wide = std::make_shared<MaterialSizeModel>(*kCutPadSize());
    wide->inch = QStringLiteral("12*24");
    struct Row {
        const char* name;
        std::function<void()> run;
        QStringList fired;
    };
    // The rows build on each other: the checks after the loop look at the state left by the whole
    // sequence, so moving a row can change them.
    const std::vector<Row> rows = {
        {"work mode", [&] { hub().updateCutWorkMode(); },
         {"cutPrint", "cutPad", "cutParameter", "cutLayers", "cutAllParameter", "cutMode"}},
        {"mat", [&] { hub().updateCutPad(kCutPad()); }, {"cutPad", "cutPad"}},
        {"mat size", [&] { hub().updateCutPadSize(wide); }, {"cutPad"}},
        {"material type", [&] { hub().updateCutMaterialType(kNrvHvnCutMaterialType()); }, {"cutLayers", "cutParameter"}},
        {"material size", [&] { hub().updateCutMaterialSize(kCutMaterialSize()); },
         {"updateSelectLayerMaterialSize", "cutParameter"}},
        {"mirror", [&] { hub().updateCutLayerMirror(true); }, {"cutParameter", "updateSelectLayerMirror"}},
        {"parameter type without refresh", [&] { hub().updateCutParameterType(CutParameterType::custom, false); }, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fired.clear();
        r.run();
        EXPECT_EQ(fired, r.fired);
    }
    // The board follows the last sizes chosen (the work mode's pattern reply comes later).
    EXPECT_EQ(board->cutPadSize, QSizeF(12, 24));
    EXPECT_EQ(board->materialSize, QSizeF(12, 12));
    EXPECT_EQ(*hub().cutArgs->pressure, QStringLiteral("400"));
    EXPECT_TRUE(hub().cutLayerMirror);
}

TEST_F(OutputStateTest, modesAreNotAskedWithoutThePage) {
    // The work mode is read from the page's controller. Without one the hub logs a line and sends
    // no request.
    hub().getMaterialPattern();
    testutil::drainEvents();
    EXPECT_TRUE(asked("/materials/pattern").empty());
    EXPECT_EQ(logLines().filter(QStringLiteral("cant read the work mode")).size(), 1);
}
