// Page setup: design-area presets move the zoom and draw the grid in canvas units, the print border
// follows its tick, choices are remembered, and a new board starts with the last design area.
#include <QAbstractItemView>
#include <QLabel>
#include <QTest>

#include "core/graphic/common/size_unit.h"
#include "core/painting_board/design_board.h"
#include "foundation/config/global_instance.h"
#include "core/graphic/layer/feature/nv_painting_grid_show_layer.h"
#include "core/graphic/layer/feature/nv_print_pre_mark_layer.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_setting.h"
#include "platform/preferences.h"
#include "toolbar_fixture.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// Removing the controller in TearDown matters because it lives in a registry shared by the whole
// process: left there, its preset and border state would carry into the next test. The helpers
// read results from the board's own layers and bounds, so the tests check what the board holds as
// well as what the controller remembers.
class PageSetupTest : public tbx::ToolBarTest {
protected:
    void TearDown() override {
        ControllerRegistry::instance().remove<LayerToolSettingController>();
        tbx::ToolBarTest::TearDown();
    }
    LayerToolSettingController& setting() { return *LayerToolSettingController::ensureRegistered(); }
    // Takes the first grid layer found among the board's layers. An empty optional means the board
    // has no grid at all, which is how the tests tell "no preset" from a grid of some size.
    std::optional<QSizeF> grid() {
        for (const LayerPtr& l : provider().layers)
            if (auto g = dynamic_cast<const NvPaintingGridShowLayer*>(l.get())) return g->buildSize;
        return std::nullopt;
    }
    bool border() {
        for (const LayerPtr& l : provider().layers)
            if (dynamic_cast<const NVPrintPreMarkLayer*>(l.get())) return true;
        return false;
    }
    void choose(const QString& key) {
        setting().changeBoradLayer(key, &window);
        testutil::drainEvents();
    }
    // The board is 10808 units wide at zoom 1, so a width of 8106 reads as 0.75.
    double zoom() { return board->boardLayerBounds()->width() / 10808; }
    Preferences& prefs() { return *GlobalInstance::instance().preferences(); }
};

// The expected grid is board width at the new zoom times inches over 150. Preset 1 gives 10808 x
// 0.75 x 12 / 150 = 648.48 both ways; preset 2 at zoom 0.5 gives 432.32 by 864.64.
TEST_F(PageSetupTest, PresetsMoveTheZoomAndDrawTheirGrid) {
    ASSERT_NEAR(zoom(), 1.0, 1e-9);
    choose(QStringLiteral("1"));
    EXPECT_NEAR(zoom(), 0.75, 1e-9);
    ASSERT_TRUE(grid());
    EXPECT_NEAR(grid()->width(), 648.48, 1e-6);
    EXPECT_NEAR(grid()->height(), 648.48, 1e-6);

    choose(QStringLiteral("2"));
    EXPECT_NEAR(zoom(), 0.5, 1e-9);
    EXPECT_NEAR(grid()->width(), 10808 * 0.5 * 12 / 150, 1e-6);
    EXPECT_NEAR(grid()->height(), 10808 * 0.5 * 24 / 150, 1e-6);
    // Choosing the same preset again is not a no-op for the zoom: from 0.5 it goes to 0.75.
    choose(QStringLiteral("2"));
    EXPECT_NEAR(zoom(), 0.75, 1e-9);

    // Key 0 takes the grid away but leaves the zoom where the last choice put it, and 0 is what
    // gets remembered.
    choose(QStringLiteral("0"));
    EXPECT_NEAR(zoom(), 0.75, 1e-9);
    EXPECT_FALSE(grid());
    EXPECT_EQ(prefs().getInt(QString::fromLatin1(LayerToolSettingController::kPresetKey)), 0);

    // A key that is not a number falls back to preset 0, so it draws no grid.
    choose(QStringLiteral("twelve"));
    EXPECT_EQ(setting().preset.value(), 0);
    EXPECT_FALSE(grid());
}

class PageSetupUnits : public PageSetupTest, public ::testing::WithParamInterface<SizeUnit> {};

// The unit is set before the preset is chosen, and the expected sizes are the same numbers as in
// the inch case. A conversion missed for one unit would show here as a grid off by that unit's
// factor.
TEST_P(PageSetupUnits, TheSamePresetGivesTheSamePhysicalGrid) {
    center().sizeUnit = GetParam();
    choose(QStringLiteral("1"));
    ASSERT_TRUE(grid());
    EXPECT_NEAR(grid()->width(), 648.48, 1e-6);
    choose(QStringLiteral("2"));
    EXPECT_NEAR(grid()->height(), 10808 * 0.5 * 24 / 150, 1e-6);
    // The paper follows the same rule.
    EXPECT_NEAR(setting().letterSize().width(), 10808 * 0.5 * 8.26771653543307 / 150, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(PageSetup, PageSetupUnits,
                         ::testing::Values(SizeUnit::inch, SizeUnit::mm, SizeUnit::cm, SizeUnit::px),
                         [](const auto& info) { return SizeUnitExt::name(info.param).toStdString(); });

// Ticking the border also stores a paper choice, although no paper was picked. The second toggle
// must take the border layer off the board again, because the reopened popup reads its tick from
// there.
TEST_F(PageSetupTest, TheBorderFollowsItsTickAndReopeningShowsTheBoardsState) {
    setting().toggleBorder(&window);
    ASSERT_TRUE(testutil::waitUntil([&] { return border(); }));
    EXPECT_TRUE(setting().shown.value());
    EXPECT_TRUE(prefs().containsKey(QString::fromLatin1(LayerToolSettingController::kPaperKey)));
    setting().toggleBorder(&window);
    testutil::drainEvents();
    EXPECT_FALSE(border());

    // Reopening reads the board: unticked, and the paper list disabled.
    auto* popup = new LayerSetting(&setting());
    popup->show();
    testutil::drainEvents();
    EXPECT_FALSE(setting().shown.value());
    auto* papers = popup->findChild<DropdownMenuButton*>(QStringLiteral("paperList"));
    ASSERT_TRUE(papers);
    EXPECT_TRUE(papers->isMenuDisabled());
    delete popup;
}

// No preset is chosen here, so the zoom is still 1 and the paper height is 10808 x 11 / 150, about
// 792.59.
TEST_F(PageSetupTest, ThePaperChoiceIsStoredOnTheBoardAndInThePreferences) {
    setting().toggleBorder(&window);
    setting().changePaper(QStringLiteral("1"), &window);
    testutil::drainEvents();
    EXPECT_EQ(board->preprintSizeIndex, 1);
    EXPECT_EQ(prefs().getInt(QString::fromLatin1(LayerToolSettingController::kPaperKey)), 1);
    EXPECT_NEAR(setting().letterSize().height(), 10808 * 11 / 150.0, 1e-6);
}

// The remembered tick and the new board differ on purpose: the controller comes back with the
// border shown, yet the board made afterwards has no border layer. The layout is installed before
// the board is created, so that the new board can start at preset 1's zoom of 0.75.
TEST_F(PageSetupTest, ANewBoardStartsWithTheLastDesignAreaAndNoBorder) {
    choose(QStringLiteral("1"));
    setting().toggleBorder(&window);
    testutil::drainEvents();
    // A fresh controller reads the preferences as the app does at its next start.
    ControllerRegistry::instance().remove<LayerToolSettingController>();
    LayerToolSettingController::installBoardLayout();
    EXPECT_EQ(setting().preset.value(), 1);
    EXPECT_TRUE(setting().shown.value());

    board = app->createPaintingBoard<DesignBoard>();
    ASSERT_TRUE(board);
    paintBoard();
    LayerCommonOperation().createLayerUpdateGridLayer();
    testutil::drainEvents();
    EXPECT_NEAR(zoom(), 0.75, 1e-9);
    ASSERT_TRUE(grid());
    EXPECT_NEAR(grid()->width(), 648.48, 1e-6);
    EXPECT_EQ(board->printSizeIndex, 1);
    EXPECT_FALSE(border());
}

}  // namespace

// Goes through the real list instead of the controller: entry 0 is current at first, so one Down
// and Return pick entry 1. The list must show the new entry while the popup stays open, without
// being reopened.
TEST_F(PageSetupTest, TheOpenPopupsListShowsThePresetJustChosen) {
    auto* button = bar->findChild<LayerToolSetting*>();
    ASSERT_TRUE(button);
    ModalRoute* route = button->open();
    ASSERT_TRUE(route);
    DropdownMenuButton* list = nullptr;
    // The list is looked up again on each try, since it may not exist yet or may still be hidden
    // just after the route opens.
    ASSERT_TRUE(testutil::waitUntil([&] {
        list = route->findChild<DropdownMenuButton*>(QStringLiteral("designAreaList"));
        return list && list->isVisible();
    }));
    EXPECT_EQ(list->currentEntry(), 0);

    QTest::mouseClick(list, Qt::LeftButton);
    ASSERT_NE(list->popupWindow(), nullptr);
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    testutil::drainEvents();

    ASSERT_TRUE(grid()) << "the board shows the preset";
    EXPECT_EQ(list->currentEntry(), 1);
    EXPECT_EQ(list->currentText(), QStringLiteral("12*12in (304.80*304.80mm)"));
    route->pop();
}
