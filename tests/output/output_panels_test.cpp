// The step panels of the output page: which show, their step numbers, the mode, mat and size
// pop-ups and their geometry, and a pop-up closed when the machine goes.
#include <QScrollArea>
#include <QScrollBar>

#include "output_panels_fixture.h"
#include "widgets/popover/popover.h"

namespace {

// One situation and the circled number expected on each panel. An empty step means that the panel
// is absent or takes no height.
struct PanelStepCase {
    const char* name;
    OutputWorkMode workMode;
    const char* modeCode;  // empty: none chosen
    bool printed;
    const char* modeStep;   // "" : not shown
    const char* printStep;
    const char* padStep;
    const char* parameterStep;
};

// Numbers run over the panels shown, not over fixed places. Drawing has no mode step, so the mat
// is ①; with standard cutting it is ②, and after printing ③, because the print step comes between.
// The last row shows that the printed flag changes nothing for standard cutting.
std::vector<PanelStepCase> panelStepCases() {
    return {
        {"drawing", OutputWorkMode::drawing, "", false, "", "", "①", "②"},
        {"standardCutting", OutputWorkMode::cutting, "ORDINARY_CUTTING", false, "①", "", "②", "③"},
        {"printThenCutBeforePrinting", OutputWorkMode::cutting, "PRINTABLE", false, "①", "②", "", ""},
        {"printThenCutPrinted", OutputWorkMode::cutting, "PRINTABLE", true, "①", "②", "③", "④"},
        {"standardCuttingPrintedFlag", OutputWorkMode::cutting, "ORDINARY_CUTTING", true, "①", "", "②", "③"},
    };
}

class PanelStepTest : public OutputPanelsTest, public ::testing::WithParamInterface<PanelStepCase> {};

}  // namespace

TEST_P(PanelStepTest, showsTheStepsOfTheSituation) {
    const PanelStepCase& c = GetParam();
    openPanels();
    // The page starts in cutting, so only drawing needs a switch. It comes before the hub is
    // filled because a change of work mode also changes hub().cutMode and could replace the case's
    // value.
    if (c.workMode == OutputWorkMode::drawing) page->updateOutputWorkMode(OutputWorkMode::drawing);
    // Tests the first character, so an empty code gives no mode at all.
    hub().cutMode = *c.modeCode ? mode(QString::fromLatin1(c.modeCode)) : nullptr;
    hub().printComplete = c.printed;
    view->rebuild();
    const auto expectStep = [](QWidget* panel, const char* step, const char* what) {
        if (!*step) {
            EXPECT_TRUE(!panel || panel->height() == 0) << what << " should take no room";
        } else {
            EXPECT_EQ(headNumber(panel), QString::fromUtf8(step)) << what;
        }
    };
    expectStep(view->modePanel(), c.modeStep, "mode");
    expectStep(view->printPanel(), c.printStep, "print");
    expectStep(view->padPanel(), c.padStep, "mat");
    expectStep(view->parameterPanel(), c.parameterStep, "parameters");
    if (view->parameterPanel()) {
        EXPECT_EQ(headTitle(view->parameterPanel()),
                  local(c.workMode == OutputWorkMode::drawing ? "PARAMETER_CONFIGURATION" : "CUTTING_PARAMETERS"));
    }
}

// The case name becomes part of the test name, so it must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Steps, PanelStepTest, ::testing::ValuesIn(panelStepCases()),
                         [](const ::testing::TestParamInfo<PanelStepCase>& i) { return std::string(i.param.name); });

TEST_F(OutputPanelsTest, theModeListOffersTheBuiltInsOrThePrintableAndOrdinaryEntriesReversed) {
    openPanels();
    hub().cutModeList.clear();
    auto names = [] {
        QStringList out;
        for (const PatternPtr& m : _CuttingModeWidget::modeEntries()) out << m->code.value_or(QString());
        return out;
    };
    EXPECT_EQ(names(), (QStringList{kCutMode()->code.value_or(QString()), kPrintCutMode()->code.value_or(QString())}));
    EXPECT_EQ(kCutMode()->name, QStringLiteral("STANDARD_CUT"));
    EXPECT_EQ(kPrintCutMode()->name, QStringLiteral("PRINT_THEN_CUT"));
    // B is neither printable nor ordinary and drops out; the remaining A, C come back reversed as
    // C, A.
    hub().cutModeList = {mode(QStringLiteral("ORDINARY_CUTTING"), QStringLiteral("A")),
                         mode(QStringLiteral("PAINTING"), QStringLiteral("B")),
                         mode(QStringLiteral("PRINTABLE"), QStringLiteral("C"))};
    QStringList shown;
    for (const PatternPtr& m : _CuttingModeWidget::modeEntries()) shown << *m->name;
    EXPECT_EQ(shown, (QStringList{"C", "A"}));
    hub().cutMode.reset();
    view->rebuild();
    ASSERT_TRUE(view->modePanel());
    EXPECT_EQ(view->modePanel()->button()->labelText(), local("PLEASE_SELECT"));
}

TEST_F(OutputPanelsTest, pickingAModeRebuildsThePageWithNoGroupSelected) {
    openPanels();
    // With no modes loaded the menu falls back to the two built-ins, which is why two items are
    // expected and the first is standard cutting.
    hub().cutModeList.clear();
    // Set by hand so that clearing it on the pick can be seen.
    page->hasSelectedLayer = true;
    view->rebuild();
    view->modePanel()->button()->open();
    EXPECT_TRUE(view->modePanel()->isPopOpen);
    auto* route = ModalRoute::openRoutes().last();
    auto items = route->findChildren<QPushButton*>(QStringLiteral("cutPopMenuItem"));
    ASSERT_EQ(items.size(), 2);
    QTest::mouseClick(items[0], Qt::LeftButton);
    testutil::drainEvents();
    ASSERT_TRUE(hub().cutMode);
    EXPECT_EQ(hub().cutMode->code, kCutMode()->code);
    EXPECT_FALSE(page->hasSelectedLayer);
    EXPECT_FALSE(view->modePanel()->isPopOpen) << "the close action ran";
    ASSERT_TRUE(view->padPanel()) << "the mat step shows once a mode is chosen";
    EXPECT_EQ(headNumber(view->padPanel()), QString::fromUtf8("②"));
}

TEST_F(OutputPanelsTest, popUpGeometryFollowsTheEntriesAndTheWidth) {
    // The height stops growing at 530, while three entries need only 110. The width never drops
    // below 316: 200 becomes 316 and 400 stays. The offset is 316 - width, so 400 gives -84.
    EXPECT_EQ(_PopButton::popHeight(25), 530);
    EXPECT_EQ(_PopButton::popHeight(3), 110);
    EXPECT_EQ(_PopButton::popWidth(400), 400);
    EXPECT_EQ(_PopButton::popWidth(200), 316);
    EXPECT_EQ(_PopButton::anchorOffset(400), -84);
    EXPECT_EQ(_PopButton::anchorOffset(316), 0);

    openPanels();
    _PopButton::Params p;
    p.width = 400;
    for (int i = 0; i < 25; ++i) p.items.push_back({QString::number(i), {}, std::nullopt});
    auto* button = new _PopButton(p, view.get());
    button->move(900, 100);
    button->show();
    button->open();
    ModalRoute* route = ModalRoute::openRoutes().last();
    auto* position = route->findChild<PopoverPositionWidget*>();
    ASSERT_TRUE(position);
    // The panel has no size until it has been laid out. The wait sees it appear, and the drain
    // lets it settle before it is measured.
    EXPECT_TRUE(testutil::waitUntil([&] { return position->panelRect().height() > 0; }));
    testutil::drainEvents();
    EXPECT_EQ(position->panelRect().height(), 530);
    EXPECT_EQ(position->panelRect().width(), 400);
    const double fieldLeft = button->mapTo(button->window(), QPoint(0, 0)).x();
    // Both points are mapped to window coordinates before they are compared. With the field at 900
    // the list starts at 816 and, being 400 wide, ends at 1216, which is 900 + 316.
    EXPECT_NEAR(position->mapTo(position->window(), position->panelRect().topLeft().toPoint()).x(), fieldLeft - 84, 1)
        << "the wide list keeps its right edge in line with the field";
    auto* scroll = route->findChild<QScrollArea*>(QStringLiteral("popList"));
    ASSERT_TRUE(scroll);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "25 entries scroll";
}

TEST_F(OutputPanelsTest, anEmptyMatOrSizeListOffersTheSelectedOne) {
    openPanels();
    // The mat panel appears only once a mode is chosen, so one is set before the lists are emptied
    // and the page rebuilt.
    hub().cutMode = mode(QStringLiteral("ORDINARY_CUTTING"));
    hub().cutPadList.clear();
    hub().cutPadSizeList.clear();
    view->rebuild();
    ASSERT_TRUE(view->padPanel());
    const auto& mats = view->padPanel()->padButton()->params().items;
    ASSERT_EQ(mats.size(), 1u);
    EXPECT_EQ(mats[0].text, local("CUTTING_MAT"));
    const auto& sizes = view->padPanel()->sizeButton()->params().items;
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].text, QStringLiteral("12*12"));
}

TEST_F(OutputPanelsTest, losingTheChosenMachineClosesAnOpenPopUp) {
    openPanels();
    hub().cutModeList.clear();
    view->rebuild();
    view->modePanel()->button()->open();
    ASSERT_FALSE(ModalRoute::openRoutes().isEmpty());
    DeviceManager::instance().devices.clear();
    // No events are drained before the next check, so the pop-up has to close within this call.
    hub().handleDeviceDisconnect();
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty()) << "the mode pop-up closed";
}
