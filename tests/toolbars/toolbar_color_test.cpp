// The colour tool: a popover visit recolours the selection at once and leaves one undo step.
#include "core/event/layer_tool_event.h"
#include "core/event/event_dispatcher.h"
#include "pages/canvas_design/layer_tool_bar/color_tools_widget.h"
#include "platform/debouncer.h"
#include "toolbars/toolbar_fixture.h"
#include "widgets/color_picker/color_picker.h"
#include "widgets/color_picker/hsv_color.h"
#include "widgets/popover/popover_button.h"

namespace {

// Starts with a red and a green shape, both picked, so a recolour has to reach both and an undo
// has to give each its own colour back.
class ColorToolTest : public tbx::ToolBarTest {
protected:
    void SetUp() override {
        ToolBarTest::SetUp();
        a = tbx::shape("a", 100, 100, 50, 50, 0xFFFF0000);
        b = tbx::shape("b", 200, 100, 50, 50, 0xFF00FF00);
        put({a, b});
        pick({a, b});
    }
    // Opens the popover as a click on the control does.
    CustomColorPicker* open() {
        // The picker is fetched after the ticker and the event queue have run; callers check it
        // for null before using it.
        bar->colorTool()->opener()->showButtonPopOverMenu();
        clock.ticker->advance(400);
        testutil::drainEvents();
        return bar->colorTool()->picker();
    }
    // A press on the barrier.
    void close() {
        // A failed ASSERT leaves this helper but not the calling test. Events are not drained
        // here, so a test can look at or drain the queue itself.
        ASSERT_FALSE(ModalRoute::openRoutes().isEmpty());
        ModalRoute::openRoutes().back()->pop();
    }
    static QRgb fill(const std::shared_ptr<ShapeLayer>& s) { return s->pathStyle.fill->toUiColor().rgba(); }

    std::shared_ptr<ShapeLayer> a, b;
};

TEST_F(ColorToolTest, ADragThroughManyColoursEndsInOneUndoStepAndTheLastColourLeadsTheRecentList) {
    CustomColorPicker* picker = open();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(app->currentSessionType<LayerChangeColorSession>());
    EXPECT_TRUE(c().hasPendingColorHistory());
    const QRgb colours[] = {0xFF112233, 0xFF223344, 0xFF334455, 0xFF445566, 0xFF0000FF};
    // The picks follow one another without a turn of the event loop, so they arrive as one burst
    // ending in blue.
    for (QRgb colour : colours) picker->onColorChanging(HSVColor::fromColor(colour));
    // A pick reaches the layers later, not inside the call, hence the wait.
    ASSERT_TRUE(testutil::waitUntil([&] { return fill(a) == 0xFF0000FF; }));
    EXPECT_EQ(fill(b), 0xFF0000FFu);
    EXPECT_TRUE(provider().undoStack.empty());  // the picks record nothing

    close();
    testutil::drainEvents();
    EXPECT_TRUE(app->isSelectSession());
    ASSERT_EQ(provider().undoStack.size(), 1u);
    ASSERT_FALSE(c().recentColors().empty());
    // The list in memory keeps the alpha byte, while the stored preference has six hex digits:
    // 0xFF0000FF becomes 0000ff.
    EXPECT_EQ(c().recentColors().front(), 0xFF0000FFu);
    EXPECT_EQ(GlobalInstance::instance().preferences()->getString(QStringLiteral("recent_colors")),
              std::optional<QString>(QStringLiteral("0000ff")));

    EventDispatcher::dispatch(UndoEvent());
    testutil::drainEvents();
    EXPECT_EQ(fill(a), 0xFFFF0000u);
    EXPECT_EQ(fill(b), 0xFF00FF00u);
    EventDispatcher::dispatch(RedoEvent());
    testutil::drainEvents();
    EXPECT_EQ(fill(a), 0xFF0000FFu);
    EXPECT_EQ(fill(b), 0xFF0000FFu);
}

TEST_F(ColorToolTest, AClosingWithinTheDelayKeepsTheLastPick) {
    CustomColorPicker* picker = open();
    ASSERT_NE(picker, nullptr);
    picker->onColorChanging(HSVColor::fromColor(0xFF123456));
    // Without a pending pick the close below would not exercise the case, so this is asserted
    // first.
    ASSERT_TRUE(Debouncer::instance().isPending(QStringLiteral("onColorSelect")));
    close();  // before the event loop turns: the pick is still waiting
    testutil::drainEvents();
    EXPECT_EQ(fill(a), 0xFF123456u);
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EXPECT_EQ(c().recentColors().front(), 0xFF123456u);
    EventDispatcher::dispatch(UndoEvent());
    EventDispatcher::dispatch(RedoEvent());
    testutil::drainEvents();
    EXPECT_EQ(fill(a), 0xFF123456u);  // redo gives back what the user saw
}

TEST_F(ColorToolTest, OpeningAndClosingWithoutAPickRecordsAStepThatChangesNothing) {
    open();
    close();
    testutil::drainEvents();
    EXPECT_EQ(provider().undoStack.size(), 1u);
    // With two layers picked, the colour recorded is that of a, which comes first in the pick.
    EXPECT_EQ(c().recentColors().front(), 0xFFFF0000u);  // the first selected layer's colour
    EventDispatcher::dispatch(UndoEvent());
    testutil::drainEvents();
    EXPECT_EQ(fill(a), 0xFFFF0000u);
    EXPECT_EQ(fill(b), 0xFF00FF00u);
}

// With several layers the swatch has no colour, whereas the picker still starts from one.
TEST_F(ColorToolTest, TheSwatchShowsTheOneSelectedLayersColour) {
    EXPECT_EQ(bar->colorTool()->color(), std::nullopt);  // two layers: no single colour
    pick({a});
    EXPECT_EQ(bar->colorTool()->color(), std::optional<QRgb>(0xFFFF0000));
    EXPECT_EQ(c().pickerInitialColor(), 0xFFFF0000u);
}

TEST_F(ColorToolTest, ADisabledControlOpensNothing) {
    use<PenToolSession>();
    // Refreshes the control by hand so that it has taken in the pen session before its state is
    // read.
    bar->controller()->update({QStringLiteral("Tool")});
    ASSERT_FALSE(bar->colorTool()->isActive());
    // Calls the opener directly, past the mouse handling, so the refusal has to come from the
    // opening itself.
    bar->colorTool()->opener()->showButtonPopOverMenu();
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
    EXPECT_FALSE(c().hasPendingColorHistory());
}

}  // namespace
