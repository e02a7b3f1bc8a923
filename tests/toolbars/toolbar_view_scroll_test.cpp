// The view-mode chooser, the recent colours and the scrolling of the bar's row.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "foundation/config/global_instance.h"
#include "foundation/network/http_api.h"
#include "localization/locale_manager.h"
#include "pages/canvas_design/layer_tool_bar/color_tools_widget.h"
#include "toolbars/toolbar_fixture.h"
#include "widgets/tool_input_button/check_view_model_widget.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

using tbx::ToolBarTest;

// Checks the parts of the bar that follow view state rather than typed numbers. The mode tests
// hand a choice to the controller, drain the events, then compare the controller's answers with
// the colour tool, the closed box's text and painted pixels. The recent-colour rows use
// controllers of their own, which meet through the stored preference. The scroll tests first give
// the row a known width, then move it by scroll bar, arrow or drag and expect the controller's
// marker and the arrows to agree.
void chooseContour(LayerToolBarController& c) {
    ToolActionArgs args;
    args.val = ToolInputButtonEntity{ViewModeType::outline, StringExt::localString(QStringLiteral("CONTOUR_MODE"))};
    c.onToolAction(LayerToolBarAction::viewMode, args);
}

// Reads the label the user sees, not the controller's mode, so a label that was not refreshed is
// noticed. Without a chooser the text is empty.
QString closedBoxText(LayerToolBarWidget& bar) {
    auto* chooser = bar.input(NVLayerProperty::viewMode)->findChild<CheckViewModelWidget*>();
    return chooser ? chooser->findChild<QLabel*>(QStringLiteral("viewModeText"))->text() : QString();
}

TEST_F(ToolBarTest, ContourDisablesTheColourToolAndTheCanvasPaintsOutlines) {
    // On half units, so the 1-unit outline fills whole pixels.
    auto a = tbx::shape("a", 100.5, 100.5, 200, 200, 0xFFFF0000);
    put({a});
    pick({a});
    ASSERT_TRUE(bar->colorTool()->isActive());
    ASSERT_EQ(bar->colorTool()->color(), std::optional<QRgb>(0xFFFF0000));
    const QImage filled = paintBoard();
    ASSERT_EQ(filled.pixel(200, 200), 0xFFFF0000u);

    int repaints = 0;
    // Subscribed before the mode changes, so the repaint request is counted. How many requests
    // arrive is not fixed, hence at least one.
    EventSubscription sub = eventBus().on<CanvasDirtyEvent>([&](const auto&) { ++repaints; });
    chooseContour(c());
    bar->controller()->update({QStringLiteral("Tool")});
    testutil::drainEvents();
    EXPECT_GE(repaints, 1);  // the view changes when chosen
    EXPECT_FALSE(c().colorEnable());
    EXPECT_FALSE(c().enableState().color);
    EXPECT_FALSE(bar->colorTool()->isActive());
    EXPECT_EQ(bar->colorTool()->color(), std::nullopt);
    EXPECT_EQ(closedBoxText(*bar), StringExt::localString(QStringLiteral("CONTOUR_MODE")));

    ASSERT_TRUE(c().viewStyle());
    select({});  // no selection frame over the outline
    QImage outlined(1000, 800, QImage::Format_ARGB32_Premultiplied);
    outlined.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read. The view style is handed to
        // paint() here, so the outline comes from the controller's current mode.
        QPainter p(&outlined);
        board->paint(p, QSizeF(1000, 800), c().viewStyle());
    }
    EXPECT_NE(outlined.pixel(200, 200), 0xFFFF0000u);  // no fill inside
    // The left edge is stroked in the theme's dark primary colour.
    const QColor dark = kLightThemeData().primaryColorDark;
    // The left edge lies at 100.5, so a 1-unit stroke runs from 100 to 101 and fills pixel column
    // 100. Row 200 is halfway down the edge. The three channel differences may add up to 39, which
    // leaves room for blending.
    const QColor edge = QColor::fromRgb(outlined.pixel(100, 200));
    EXPECT_LT(std::abs(edge.red() - dark.red()) + std::abs(edge.green() - dark.green()) +
                  std::abs(edge.blue() - dark.blue()),
              40)
        << edge.name().toStdString() << " for " << dark.name().toStdString();

    // The selection was cleared for the painting, and the colour tool needs a layer to become
    // active again.
    pick({a});
    ToolActionArgs fill;
    fill.val = ToolInputButtonEntity{ViewModeType::fill, QStringLiteral("Fill")};
    c().onToolAction(LayerToolBarAction::viewMode, fill);
    testutil::drainEvents();
    EXPECT_FALSE(c().viewStyle());
    EXPECT_TRUE(bar->colorTool()->isActive());
}

TEST_F(ToolBarTest, TheChooserIsDisabledWithoutDesignLayersAndKeepsTheMode) {
    // The choice goes straight to the controller, so the mode changes although the chooser is
    // disabled with an empty board.
    chooseContour(c());
    testutil::drainEvents();
    ToolInputButton* chooser = bar->input(NVLayerProperty::viewMode);
    EXPECT_FALSE(chooser->params().enabled);
    EXPECT_EQ(closedBoxText(*bar), StringExt::localString(QStringLiteral("CONTOUR_MODE")));
}

TEST_F(ToolBarTest, ALanguageSwitchRelabelsTheClosedBox) {
    put({tbx::shape("a", 100, 100)});
    testutil::drainEvents();
    // The locale root is pointed at the local machine before the first switch, so the expected
    // texts don't depend on an outside server.
    GlobalInstance::instance().preferences()->setString(HttpApi::kLocaleRootKey, QStringLiteral("http://127.0.0.1:1"));
    HttpApi::reload();
    LocaleManager& m = LocaleManager::instance();
    bool done = false;
    // Switching to English first gives a known starting text, whatever language was active before.
    // The switch ends in a callback, so the test waits for it and then drains the events that
    // relabel the box.
    m.updateLocale({"en", "US"}, [&] { done = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    testutil::drainEvents();
    const QString english = closedBoxText(*bar);
    ASSERT_EQ(english, StringExt::localString(QStringLiteral("FILL_MODE")));

    // Reset before the next switch; left true, the wait would return at once and the old label
    // would be read.
    done = false;
    m.updateLocale({"fr", "BE"}, [&] { done = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    testutil::drainEvents();
    EXPECT_EQ(closedBoxText(*bar), QStringLiteral("Rempli"));
    EXPECT_NE(closedBoxText(*bar), english);

    done = false;
    // LocaleManager is one instance for the whole process, so English is put back for the tests
    // that run later.
    m.updateLocale({"en", "US"}, [&] { done = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    testutil::drainEvents();
}

// ---- recent colours ----

struct RecentRow {
    const char* name;
    const char* stored;             // the preference before the start; nullptr: absent
    std::vector<QRgb> added;        // added in this order after the start
    std::vector<QRgb> expected;     // the list afterwards, newest first
    const char* expectedStored;     // the preference afterwards; nullptr: absent
};

class RecentColors : public ToolBarTest, public ::testing::WithParamInterface<RecentRow> {};

// The list holds seven colours: adding 000008 to seven stored ones drops 000007, the last. A
// repeated colour moves to the front and the others keep their order. Alpha stays in the list in
// memory, 0x80123456, but is not stored, 123456. One item that isn't hex empties the whole list
// while the preference keeps its text.
std::vector<RecentRow> recentRows() {
    return {
        {"RedThenWhiteAreStoredNewestFirst", nullptr, {0xFFFFFFFF, 0xFFFF0000}, {0xFFFF0000, 0xFFFFFFFF},
         "ff0000,ffffff"},
        {"AnEighthColourPushesTheOldestOut",
         "000001,000002,000003,000004,000005,000006,000007",
         {0xFF000008},
         {0xFF000008, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006},
         "000008,000001,000002,000003,000004,000005,000006"},
        {"ARepeatMovesToTheFrontWithoutADuplicate", "00ff00,0000ff,ff0000", {0xFFFF0000},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, "ff0000,00ff00,0000ff"},
        {"AlphaIsDroppedAndReadsBackOpaque", nullptr, {0x80123456}, {0x80123456}, "123456"},
        {"StoredColoursReadOpaque", "123456,abcdef", {}, {0xFF123456, 0xFFABCDEF}, "123456,abcdef"},
        {"ANonHexItemGivesAnEmptyList", "ff0000,zz0000", {}, {}, "ff0000,zz0000"},
        {"AbsentPreferenceGivesAnEmptyList", nullptr, {}, {}, nullptr},
    };
}

TEST_P(RecentColors, ListAndPreference) {
    const RecentRow& row = GetParam();
    Preferences* prefs = GlobalInstance::instance().preferences();
    const QString key = QString::fromLatin1(LayerToolBarController::kRecentColorsKey);
    // Removed first, so that a null stored value really means an absent preference and nothing is
    // left from an earlier row.
    prefs->remove(key);
    if (row.stored) prefs->setString(key, QString::fromLatin1(row.stored));
    // A controller of its own, loaded after the preference is set, plays the part of a fresh
    // start.
    LayerToolBarController fresh;
    fresh.loadColors();
    for (QRgb c : row.added) fresh.addRecentColor(c);
    EXPECT_EQ(fresh.recentColors(), row.expected);
    const std::optional<QString> stored = prefs->getString(key);
    if (row.expectedStored) EXPECT_EQ(stored, std::optional<QString>(QString::fromLatin1(row.expectedStored)));
    else EXPECT_FALSE(stored);
    // What was stored reads back opaque.
    LayerToolBarController again;
    // A second controller reads what the first one stored. Its colours are opaque, so the expected
    // 0x80123456 is compared as 0xFF123456.
    again.loadColors();
    if (row.expectedStored && !row.added.empty()) {
        ASSERT_EQ(again.recentColors().size(), row.expected.size());
        for (size_t i = 0; i < row.expected.size(); ++i) EXPECT_EQ(again.recentColors()[i], row.expected[i] | 0xFF000000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RecentColors, ::testing::ValuesIn(recentRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- scrolling ----

class ScrollTest : public ToolBarTest {
protected:
    // The bar's row area made `w` wide.
    void rowWidth(int w) {
        // The window is made wider than the row by whatever else the bar holds beside it. The
        // assertion at the end leaves just this helper when it fails, and the calling test goes
        // on.
        window.resize(w + (bar->width() - bar->rowAreaWidth()), 200);
        QCoreApplication::processEvents();
        testutil::drainEvents();
        ASSERT_EQ(bar->rowAreaWidth(), w);
    }
    QScrollBar* scroll() { return bar->rowArea()->horizontalScrollBar(); }
};

TEST_F(ScrollTest, ARowThatFitsShowsNoArrowsAndOnePixelLessShowsTheRightOne) {
    // Read before the resize, as the exact width at which nothing needs to scroll.
    const int content = bar->rowArea()->widget()->width();
    rowWidth(content);
    EXPECT_EQ(scroll()->maximum(), 0);
    EXPECT_FALSE(bar->leftArrow()->isVisible());
    EXPECT_FALSE(bar->rightArrow()->isVisible());

    rowWidth(content - 1);
    EXPECT_EQ(c().scrollPosition(), ScrollPositionBar::left);
    EXPECT_FALSE(bar->leftArrow()->isVisible());
    EXPECT_TRUE(bar->rightArrow()->isVisible());
    // The arrow stands beside the row, not over it: the row scrolls by its pixel and the arrow's room.
    EXPECT_EQ(scroll()->maximum(), 1 + bar->rightArrow()->width());
    const QRect viewport(bar->rowArea()->viewport()->pos(), bar->rowArea()->viewport()->size());
    EXPECT_FALSE(viewport.intersects(bar->rightArrow()->geometry()));
}

TEST_F(ScrollTest, At1460AtTheStartOnlyTheRightArrowShows) {
    rowWidth(1460);
    // Without overflow there would be no arrows at all, and the checks below would test a
    // different case.
    ASSERT_GT(scroll()->maximum(), 0) << "the row must be wider than 1460";
    EXPECT_EQ(c().scrollPosition(), ScrollPositionBar::left);
    EXPECT_FALSE(bar->leftArrow()->isVisible());
    EXPECT_TRUE(bar->rightArrow()->isVisible());
}

TEST_F(ScrollTest, TheRightArrowNearTheEndStopsAtTheMaximum) {
    rowWidth(900);
    const int max = scroll()->maximum();
    ASSERT_GT(max, 0);
    // Ten pixels short of the end counts as the middle, so both arrows show. A full arrow step
    // would go past the end, and the scroll bar stops it at the maximum.
    scroll()->setValue(max - 10);
    testutil::drainEvents();
    EXPECT_EQ(c().scrollPosition(), ScrollPositionBar::center);
    EXPECT_TRUE(bar->leftArrow()->isVisible());
    EXPECT_TRUE(bar->rightArrow()->isVisible());
    QTest::mouseClick(bar->rightArrow(), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_EQ(scroll()->value(), max);
    EXPECT_EQ(c().scrollPosition(), ScrollPositionBar::right);
    EXPECT_FALSE(bar->rightArrow()->isVisible());
    EXPECT_TRUE(bar->leftArrow()->isVisible());

    QTest::mouseClick(bar->leftArrow(), Qt::LeftButton);
    testutil::drainEvents();
    // An arrow step is the row's width less the inset, here 900 - kArrowScrollInset, and a step
    // back can't go below 0.
    EXPECT_EQ(scroll()->value(), std::max(0, max - (900 - LayerToolBarController::kArrowScrollInset)));
}

TEST_F(ScrollTest, AResizeRecomputesTheMarker) {
    rowWidth(900);
    scroll()->setValue(scroll()->maximum());
    testutil::drainEvents();
    ASSERT_EQ(c().scrollPosition(), ScrollPositionBar::right);
    // Narrowing the row by 200 pixels raises the maximum while the offset stays.
    rowWidth(700);  // a larger maximum: the same offset is no longer at the end
    WindowManager::instance().windowResize();
    EXPECT_EQ(c().scrollPosition(), ScrollPositionBar::center);
    EXPECT_TRUE(bar->rightArrow()->isVisible());
}

TEST_F(ScrollTest, DraggingTheRowScrollsIt) {
    rowWidth(900);
    // A press on the row between its controls reaches the row area.
    QWidget* viewport = bar->rowArea()->viewport();
    const QPoint from(600, 30), to(400, 30);
    // Dragging from 600 to 400 pulls the content 200 pixels to the left, so the offset goes from 0
    // to 200. sendEvent() delivers at once, so the scroll bar can be read without draining.
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_EQ(scroll()->value(), 200);
    EXPECT_EQ(c().scrollPosition(), ScrollPositionBar::center);
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(viewport, &release);
}

TEST_F(ScrollTest, TheThumbShowsWhileThePointerIsOverTheRow) {
    rowWidth(900);
    // The events are sent straight to the viewport, so the result doesn't depend on where the real
    // pointer is. The AlwaysOff policy hides the bar but keeps its range, so arrows and dragging
    // still scroll the row.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(bar->rowArea()->viewport(), &enter);
    EXPECT_TRUE(c().showScrollThumb());
    EXPECT_EQ(bar->rowArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bar->rowArea()->viewport(), &leave);
    EXPECT_FALSE(c().showScrollThumb());
    EXPECT_EQ(bar->rowArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

}  // namespace
