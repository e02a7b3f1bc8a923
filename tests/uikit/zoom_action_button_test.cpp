// The zoom pill: owner-set value and enables, hover flags that outlive the owner's rebuilds.
#include <gtest/gtest.h>

#include <QTest>

#include "widgets/zoom_action_button.h"

namespace {

// Clicks and hovers over the parts of a zoom pill and checks the callbacks, hover flags and icon
// colours that result. The button gets its value, enables and callbacks in one parameter struct,
// and a test hands it a new struct to act as the owner rebuilding it. The callbacks write into the
// fixture's action list and reset counter. Minus and plus treat disabling differently, and the
// hover tests pin down that difference.
class ZoomActionButtonTest : public ::testing::Test {
protected:
    // The minus sends zoomIn and the plus sends zoomOut, so zoomInEnable belongs to the minus and
    // zoomOutEnable to the plus. The callbacks keep a pointer to the fixture, so the button must
    // not outlive it.
    ZoomActionButton::Params params(bool minus, bool plus) {
        ZoomActionButton::Params p;
        p.value = QStringLiteral("75");
        p.zoomInEnable = minus;
        p.zoomOutEnable = plus;
        p.onPressed = [this](ZoomAction a) { actions.push_back(a); };
        p.onReset = [this] { ++resets; };
        return p;
    }
    // The pointer comes onto the part from off the button: a move to where a test before left the
    // pointer would be no move.
    void hover(ZoomActionButton& b, const QRect& r) {
        QTest::mouseMove(&b, QPoint(-1, -1));
        QTest::mouseMove(&b, r.center());
    }
    static QColor blue() { return QColor::fromRgba(ZoomActionButton::kBlue); }
    static QColor grey() { return QColor::fromRgba(ZoomActionButton::kGrey); }

    std::vector<ZoomAction> actions;
    int resets = 0;
};

TEST_F(ZoomActionButtonTest, MinusAndPlusSendTheirActionsAndTheValueResets) {
    ZoomActionButton b(params(true, true));
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton, {}, b.minusRect().center());
    QTest::mouseClick(&b, Qt::LeftButton, {}, b.plusRect().center());
    EXPECT_EQ(actions, (std::vector<ZoomAction>{ZoomAction::zoomIn, ZoomAction::zoomOut}));
    QTest::mouseClick(&b, Qt::LeftButton, {}, b.valueRect().center());
    EXPECT_EQ(resets, 1);
    // Still two: the reset goes through its own callback and adds no action.
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(ZoomActionButtonTest, ADisabledMinusIgnoresPressesAndStaysGreyUnderThePointer) {
    ZoomActionButton b(params(false, true));
    b.show();
    hover(b, b.minusRect());
    EXPECT_FALSE(b.minusHovered());
    EXPECT_EQ(b.minusIconColor(), grey());
    QTest::mouseClick(&b, Qt::LeftButton, {}, b.minusRect().center());
    EXPECT_TRUE(actions.empty());
}

TEST_F(ZoomActionButtonTest, AHoveredMinusTurnsGreyAtOnceWhenDisabled) {
    ZoomActionButton b(params(true, true));
    b.show();
    hover(b, b.minusRect());
    EXPECT_EQ(b.minusIconColor(), blue());
    // Only the parameters change and the pointer stays put, so the change of colour comes from the
    // enable alone.
    b.setParams(params(false, true));
    EXPECT_TRUE(b.minusHovered()) << "the flag survives the rebuild";
    EXPECT_EQ(b.minusIconColor(), grey());
}

TEST_F(ZoomActionButtonTest, AHoveredPlusStaysBlueWhenDisabledUntilThePointerLeaves) {
    ZoomActionButton b(params(true, true));
    b.show();
    hover(b, b.plusRect());
    EXPECT_EQ(b.plusIconColor(), blue());
    b.setParams(params(true, false));
    // Unlike the minus, the plus takes its colour from the hover flag without looking at the
    // enable, so it keeps the blue until the hover ends.
    EXPECT_EQ(b.plusIconColor(), blue());
    QTest::mouseClick(&b, Qt::LeftButton, {}, b.plusRect().center());
    EXPECT_TRUE(actions.empty()) << "disabled: no action";
    EXPECT_EQ(b.plusIconColor(), blue());
    // Moving to the value ends the hover. While the plus is disabled the flag cannot be set again,
    // so coming back leaves it grey.
    hover(b, b.valueRect());
    EXPECT_FALSE(b.plusHovered());
    EXPECT_EQ(b.plusIconColor(), grey());
    hover(b, b.plusRect());
    EXPECT_EQ(b.plusIconColor(), grey()) << "a disabled plus does not start a hover";
}

TEST_F(ZoomActionButtonTest, ShowsTheValueWithAPercentSign) {
    ZoomActionButton b(params(true, true));
    // The button is not shown here, so it gets its size by hand before its rectangles and picture
    // are read.
    b.resize(b.sizeHint());
    const QImage img = b.grab().toImage();
    // The value's grey text is drawn inside its box.
    const QRect r = b.valueRect();
    int valuePixels = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) valuePixels += qGray(img.pixel(x, y)) < 0xD0;
    // The loop counts pixels darker than 0xD0. A low threshold of 20 shows that text was drawn
    // without depending on the font's exact shapes.
    EXPECT_GT(valuePixels, 20);
    EXPECT_EQ(b.valueText(), QStringLiteral("75%"));
}

}  // namespace
