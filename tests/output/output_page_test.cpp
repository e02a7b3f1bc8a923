// The output page's widgets: the work-mode switch, ADD_TO_TASK, a machine going away, the scroll
// bars and the canvas input.
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/event/dirty_event.h"
#include "localization/i18n_event.h"
#include "localization/locale_manager.h"
#include "localization/string_ext.h"
#include "output_page_fixture.h"
#include "support/recording_paint_device.h"
#include "pages/device/output_config/output_config_view.h"
#include "core/tool_handler/layer_handler.h"
#include "platform/pointer_event.h"
#include "widgets/button/toggle_switch_button.h"

namespace {
using opfx::kBlue;
using opfx::kRed;
}  // namespace

// Drives a real OutputConfigView through its widgets and its controller, then compares what the
// hub, the controller and the board hold afterwards. `page` is borrowed from `view`, so it is
// valid only after openView() and until the view is reset.
class OutputViewTest : public OutputPageTest {
protected:
    // The view is destroyed while the board and hub state it works on still exist. Events still
    // queued at that point run before the base fixture takes that state down.
    void TearDown() override {
        view.reset();
        testutil::drainEvents();
        OutputPageTest::TearDown();
    }
    // The page over a board with a red and a blue shape, after its ready step.
    OutputConfigView& openView(bool withMachine = true) {
        // Red covers 0 to 20 and blue 40 to 60 across the work area. The two fills give the page
        // two colour groups.
        boardWith({opfx::shape(0, 0, 20, kRed), opfx::shape(40, 0, 20, kBlue)});
        // Only the device list is filled; hub().selectedDevice is left alone so that the page has
        // to make the choice itself.
        if (withMachine) {
            DeviceInfoModel d;
            d.deviceId = QStringLiteral("usb-1");
            DeviceManager::instance().devices.prepend(d);
        }
        view = std::make_unique<OutputConfigView>();
        view->resize(1400, 900);
        view->show();
        page = view->controller();
        // The groups appear some time after show(), so the helper waits for them. It uses EXPECT
        // because a function that returns a reference cannot contain an ASSERT; after a timeout
        // the failure is recorded and the test goes on.
        EXPECT_TRUE(testutil::waitUntil([&] { return !page->colorGroups.isEmpty(); }));
        return *view;
    }
    // Segment 0 is cutting and segment 1 is drawing. A failed ASSERT here leaves only this helper,
    // not the test that called it.
    void tapMode(int index) {
        auto* sw = view->workModeSwitch();
        ASSERT_TRUE(sw);
        QTest::mouseClick(sw, Qt::LeftButton, {}, sw->segmentRects()[index].center().toPoint());
    }
    // The cast is unchecked and the pointer is not tested, so the switch must be on the page when
    // this is called.
    OutputWorkMode shownMode() {
        return static_cast<ToggleSwitchButton<OutputWorkMode>*>(view->workModeSwitch())->selected().value;
    }
    QRectF boardBounds() const { return *board->boardLayerBounds(); }

    std::unique_ptr<OutputConfigView> view;
    OutputConfigController* page = nullptr;
};

TEST_F(OutputViewTest, readyListsTheColourGroupsAndPicksTheNewestMachine) {
    openView();
    EXPECT_EQ(page->colorGroups.size(), 2);
    ASSERT_TRUE(hub().selectedDevice);
    EXPECT_EQ(hub().selectedDevice->deviceId, "usb-1");
    EXPECT_EQ(hub().cutArgs->deviceId, "usb-1");
    // The log line reports how many colour layers can be cut. The filter looks for a substring, so
    // the two spaces before the 2 have to match too.
    EXPECT_FALSE(logLines().filter(QStringLiteral("||: 可切割的颜色图层有  2 个")).isEmpty());
    EXPECT_EQ(view->sidePanel()->width(), OutputConfigView::kSidePanelWidth);
    const QRect bar = view->horizontalScrollBar()->geometry(), vbar = view->verticalScrollBar()->geometry();
    EXPECT_EQ(bar.height(), 12);
    EXPECT_EQ(vbar.width(), 12);
    // QRect::right() is left + width - 1, so the first column after the bar is right() + 1.
    EXPECT_EQ(bar.right() + 1, vbar.left()) << "the bottom bar stops 12 short of the right edge";
    // In Qt the scrolled length is the bar's range plus one page, so with a minimum of 0 this sum
    // is the full length of the axis, rounded to a whole pixel.
    EXPECT_EQ(view->horizontalScrollBar()->maximum() + view->horizontalScrollBar()->pageStep(),
              int(std::lround(page->getAxisSpace())));
}

TEST_F(OutputViewTest, cutDrawCutClearsTheChosenModeAndRestoresTheBladeChannel) {
    openView();
    EXPECT_EQ(view->cuttingLayers(), nullptr) << "cutting shows no list until a mode is chosen";
    tapMode(1);
    EXPECT_EQ(page->outputWorkMode(), OutputWorkMode::drawing);
    EXPECT_EQ(hub().cutArgs->channel, "1");
    ASSERT_NE(view->cuttingLayers(), nullptr) << "drawing shows the list at once";
    EXPECT_EQ(view->cuttingLayers()->heading()->text(),
              StringExt::localString(QStringLiteral("SELECT_THE_DRAWING_GROUPS_AND_SET_THE_PARAMETERS")));
    // The mode is not there at once after the tap. Waiting for it gives the return to cutting
    // something to clear; otherwise the check that cutMode is empty would prove nothing.
    ASSERT_TRUE(testutil::waitUntil([&] { return hub().cutMode != nullptr; })) << "the pen mode arrives";

    tapMode(0);
    EXPECT_EQ(page->outputWorkMode(), OutputWorkMode::cutting);
    EXPECT_FALSE(hub().cutMode);
    EXPECT_EQ(hub().cutArgs->channel, "2");
    EXPECT_EQ(view->cuttingLayers(), nullptr);
}

TEST_F(OutputViewTest, choosingTheShownModeChangesNothing) {
    openView();
    testutil::drainEvents();
    // Cutting shows its list only once a mode is chosen, so a mode is set by hand and the page
    // rebuilt before the list can be looked up.
    hub().cutMode = kCutMode();
    view->rebuild();
    _CuttingLayersWidget* shownList = view->cuttingLayers();
    ASSERT_TRUE(shownList);
    const auto args = hub().cutArgs;
    tapMode(0);
    EXPECT_EQ(hub().cutMode, kCutMode());
    EXPECT_EQ(hub().cutArgs, args);
    // Comparing addresses shows that the same widget is still in place, not an equal one built
    // anew.
    EXPECT_EQ(view->cuttingLayers(), shownList) << "the list stays, with its state";
}

TEST_F(OutputViewTest, addToTaskIsInertWithoutAMachine) {
    openView();
    tapMode(1);
    ASSERT_TRUE(view->cuttingLayers());
    _CuttingLayersWidgetState& s = *view->cuttingLayers()->state();
    s.selectLayer(0);
    ASSERT_TRUE(page->hasSelectedLayer);
    // Checked first with both a ticked group and a machine, so the later false can only come from
    // the machine being gone.
    EXPECT_TRUE(page->addToTaskEnabled());
    view->rebuild();
    // The machine card chooses a connected machine whenever it builds: the hub loses it after.
    hub().selectedDevice.reset();
    // No rebuild is asked for after the reset, so the click below lands on the button as it was
    // last built. The task list and the callback then show whether anything got through.
    EXPECT_FALSE(page->addToTaskEnabled());
    bool shown = false;
    page->showTaskList = [&](const std::optional<QString>&) { shown = true; };
    QTest::mouseClick(view->addToTaskButton(), Qt::LeftButton);
    EXPECT_TRUE(app->cutTaskProvider()->cutTaskList.isEmpty());
    EXPECT_FALSE(shown);
}

TEST_F(OutputViewTest, aLanguageChangeTranslatesThePageInPlace) {
    openView();
    tapMode(1);
    _CuttingLayersWidget* shownList = view->cuttingLayers();
    ASSERT_TRUE(shownList);
    shownList->state()->selectLayer(0);
    ASSERT_TRUE(page->hasSelectedLayer);
    const QString english = view->cancelButton()->text();
    // Made before the language is switched, so its cleanup also runs when a failed ASSERT leaves
    // the test early.
    testutil::EnglishAfterwards restore;
    const Locale german = LanguageUtils::getLanguage(QStringLiteral("de"));
    // The locale is changed before the event is fired, so listeners that look up their texts on
    // the event already get German.
    LocaleManager::instance().updateLocale(german, {}, false);
    eventBus().fireNew<LocaleChangeEvent>(german);
    // Looks the key up at the moment of the call, so the expected texts below are in the language
    // now set.
    const auto tr = [](const char* key) { return StringExt::localString(QString::fromLatin1(key)); };
    ASSERT_TRUE(testutil::waitUntil([&] { return view->cancelButton()->text() == tr("CANCEL"); }));
    EXPECT_NE(view->cancelButton()->text(), english);
    ASSERT_TRUE(view->addToTaskButton());
    EXPECT_EQ(view->addToTaskButton()->text(), tr("ADD_TO_TASK"));
    const auto& entries = static_cast<ToggleSwitchButton<OutputWorkMode>*>(view->workModeSwitch())->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].label, tr("CUT"));
    EXPECT_EQ(entries[1].label, tr("DRAW"));
    EXPECT_EQ(view->cuttingLayers()->heading()->text(), tr("SELECT_THE_DRAWING_GROUPS_AND_SET_THE_PARAMETERS"));
    // The colour groups' rows name themselves in the language too.
    QWidget* rows = view->cuttingLayers()->rowsView();
    // The rows are painted, not made of labels, so the list is rendered into a device that records
    // each text with its box. Texts whose box centre lies inside row 0 belong to the first group.
    recording::Device device(rows->size());
    rows->render(&device);
    const QRect firstGroup = view->cuttingLayers()->rowRect(0);
    QStringList inFirstRow;
    for (const recording::Text& t : device.engine.texts)
        if (firstGroup.contains(t.box.center().toPoint())) inFirstRow << t.text;
    EXPECT_TRUE(inFirstRow.contains(tr("COLOR_GROUP"))) << inFirstRow.join(QStringLiteral(" | ")).toStdString();
    // Keeps the check above meaningful: if the lookup itself gave "Group", a row still reading
    // that word would pass.
    EXPECT_NE(tr("COLOR_GROUP"), QStringLiteral("Group"));
    // Nothing the user chose is lost: the mode, the list and its ticked group.
    EXPECT_EQ(shownMode(), OutputWorkMode::drawing);
    EXPECT_EQ(view->cuttingLayers(), shownList);
    EXPECT_TRUE(page->hasSelectedLayer);
    EXPECT_TRUE(page->addToTaskEnabled());
}

TEST_F(OutputViewTest, whenTheLastMachineGoesOnlyTheCardAndTheDefaultsRemain) {
    openView();
    tapMode(1);
    ASSERT_TRUE(view->cuttingLayers());
    ASSERT_TRUE(view->workModeSwitch());
    // The list is emptied first, so no machine is left to fall back on when the hub handles the
    // loss. Nothing is waited for afterwards: the page must have changed by the time the call
    // returns.
    DeviceManager::instance().devices.clear();
    hub().handleDeviceDisconnect();
    EXPECT_EQ(view->workModeSwitch(), nullptr);
    EXPECT_EQ(view->cuttingLayers(), nullptr);
    EXPECT_NE(view->deviceCardSlot(), nullptr);
    EXPECT_FALSE(hub().selectedDevice);
    EXPECT_FALSE(hub().cutMode);
    EXPECT_EQ(hub().cutArgs->pressure, "230");
    EXPECT_EQ(page->outputWorkMode(), OutputWorkMode::drawing) << "the work mode stays";
}

TEST_F(OutputViewTest, draggingABarPansTheBoard) {
    openView();
    QScrollBar* bar = view->horizontalScrollBar();
    const double before = boardBounds().left();
    // The bar is 12 high, so y = 6 is its middle. The press marks the bar as dragged, which the
    // ASSERT below confirms before the value changes.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 6));
    ASSERT_TRUE(page->isScrollBarDragging);
    // setValue() clamps to the bar's range, so the check below reads the value back instead of
    // assuming the full 300. At value v the board's left edge is at -v.
    bar->setValue(bar->value() + 300);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 6));
    EXPECT_FALSE(page->isScrollBarDragging);
    EXPECT_NEAR(boardBounds().left(), -double(bar->value()), 1);
    EXPECT_NE(boardBounds().left(), before);
}

TEST_F(OutputViewTest, aTrackpadPanMovesTheBarsWithoutPanningBack) {
    openView();
    page->onPointerPanZoomStart(PointerPanZoomStartEvent{QPointF(400, 300)});
    // The pan is 250 left and 120 up at scale 1, so the board moves without zooming. The bars
    // follow later, hence the wait.
    page->onPointerPanZoomUpdate(PointerPanZoomUpdateEvent{QPointF(400, 300), QPointF(-250, -120), 1});
    const QRectF moved = boardBounds();
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return view->horizontalScrollBar()->value() == int(std::lround(-moved.left())); }));
    EXPECT_EQ(view->verticalScrollBar()->value(), int(std::lround(-moved.top())));
    testutil::drainEvents();
    // Bars hold whole numbers. With the board at -250.4 the bar would be set to 250, and a pan fed
    // back from it would shift the board to -250, which this comparison would catch.
    EXPECT_EQ(boardBounds(), moved) << "the bars' jump does not pan";
}

TEST_F(OutputViewTest, theWheelDoesNothing) {
    openView();
    testutil::drainEvents();
    const QRectF before = boardBounds();
    QWidget* canvas = view->boardView();
    const QPointF at(300, 300);
    // An angle delta of -240 is two ordinary wheel notches of 120. It is sent once with Ctrl and
    // once without, and the drain afterwards lets a delayed reaction show itself.
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &wheel);
    QWheelEvent plain(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &plain);
    testutil::drainEvents();
    EXPECT_EQ(boardBounds(), before);
}

TEST_F(OutputViewTest, cancelDeletesTheBoardAndReturnsToTheSelectSession) {
    openView();
    // Set to true beforehand so that the reset by cancel can be seen.
    hub().printComplete = true;
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(app->getTypeBoards<OutputBoard>().empty());
    EXPECT_FALSE(hub().printComplete);
    EXPECT_TRUE(app->isSelectSession());
    // The board was deleted by the click, so the fixture's raw pointer is cleared before anything
    // can use it again.
    board = nullptr;
}

namespace {
// Records which of the select tool's pointer steps the canvas reached.
class RecordingOutputHandler : public LayerHandler {
public:
    // The button mask is part of the entry, so a left press reads "down 1".
    void onPointerDown(const PointerEvent& e) override { steps << QStringLiteral("down %1").arg(e.buttons); }
    void onPointerMove(const PointerEvent&) override { steps << QStringLiteral("move"); }
    void onPointerUp(const PointerEvent&) override { steps << QStringLiteral("up"); }
    void onPointerHover(const PointerEvent&) override { steps << QStringLiteral("hover"); }
    QStringList steps;
};
}  // namespace

TEST_F(OutputViewTest, canvasPointerInputGoesToTheCurrentToolHandler) {
    openView();
    RecordingOutputHandler handler;
    page->layerHandler = [&]() -> LayerHandler* { return &handler; };
    QWidget* canvas = view->boardView();
    QTest::mouseMove(canvas, QPoint(100, 100));
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(canvas, QPoint(140, 120));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(140, 120));
    EXPECT_TRUE(handler.steps.contains(QStringLiteral("hover")));
    // Cuts off the hovers before the press. The exact comparison then also fails if a move with
    // the button held arrives as a hover or if a step comes twice.
    const QStringList drag = handler.steps.mid(handler.steps.indexOf(QStringLiteral("down 1")));
    EXPECT_EQ(drag, (QStringList{QStringLiteral("down 1"), QStringLiteral("move"), QStringLiteral("up")}));
}
