// The HSV colour and the palette controls: conversions, the foreground rule, and the pointer
// mappings of the area and the hue slider.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include "kit_window.h"
#include "widgets/color_picker/palette.h"

namespace {

// Position is widget-local and may lie outside the widget, which is how the drags past an edge are
// made. The changed button and the held buttons are separate: a drag passes NoButton with
// LeftButton held, a release passes the button with nothing held.
void paletteMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// One colour in both forms, checked from ARGB to HSV and back. Hue is in degrees, the other
// components run from 0 to 1.
struct HsvRow {
    QRgb argb;
    double alpha, hue, saturation, value;
};

}  // namespace

TEST(HsvColorTest, ConvertsEachSectorGreysAndAlphaBothWays) {
    // A channel at 0x80 between a full and a zero channel lies 128/255 of a 60° sector from its
    // boundary, not exactly half. 0xFFFF8000 is therefore about 30.12°, and an expected 30 would
    // fail the 1e-9 tolerance.
    const double third = 128.0 / 255.0;
    // For 0x336699 the largest channel is 153 and the smallest 51, so value is 153/255 = 0.6,
    // saturation 102/153 = 2/3 and hue 60 × (4 − 51/102) = 210.
    const HsvRow rows[] = {
        {0xFFFF8000, 1, 60 * third, 1, 1},             // 0-60
        {0xFF80FF00, 1, 60 * (2 - third), 1, 1},       // 60-120
        {0xFF00FF80, 1, 60 * (2 + third), 1, 1},       // 120-180
        {0xFF0080FF, 1, 60 * (4 - third), 1, 1},       // 180-240
        {0xFF8000FF, 1, 60 * (4 + third), 1, 1},       // 240-300
        {0xFFFF0080, 1, 60 * (6 - third), 1, 1},       // 300-360
        {0xFF808080, 1, 0, 0, third},                  // grey
        {0xFF000000, 1, 0, 0, 0},                      // black
        {0xFFFFFFFF, 1, 0, 0, 1},                      // white
        {0x00336699, 0, 210, 2.0 / 3.0, 0.6},          // alpha 0
        {0x80336699, 128.0 / 255.0, 210, 2.0 / 3.0, 0.6},
    };
    for (const HsvRow& r : rows) {
        const HSVColor c = HSVColor::fromColor(r.argb);
        EXPECT_NEAR(c.alpha, r.alpha, 1e-9) << std::hex << r.argb;
        EXPECT_NEAR(c.hue, r.hue, 1e-9) << std::hex << r.argb;
        EXPECT_NEAR(c.saturation, r.saturation, 1e-9) << std::hex << r.argb;
        EXPECT_NEAR(c.value, r.value, 1e-9) << std::hex << r.argb;
        // The way back must be exact to the bit, and a colour with alpha 0 must keep its RGB
        // digits instead of collapsing to 0x00000000.
        EXPECT_EQ(c.toColor(), r.argb) << std::hex << r.argb;
    }
    // Hue 360 is red again; equality needs all four components.
    EXPECT_EQ(HSVColor::fromAHSV(1, 360, 1, 1).toColor(), 0xFFFF0000u);
    EXPECT_FALSE(HSVColor::fromAHSV(1, 10, 1, 1) == HSVColor::fromAHSV(0.5, 10, 1, 1));
}

TEST(HsvColorTest, WhiteForegroundBelowBrightness130) {
    // The noted figures fit the root of 0.299 r² + 0.587 g² + 0.114 b². A plain mean would give 85
    // for each pure primary and turn red and green to a white foreground. The two greys pin the
    // bound: 129 takes white, 130 does not.
    const std::pair<QRgb, bool> rows[] = {
        {0xFFFFFFFF, false}, {0xFF000000, true},  {0xFFFF0000, false},  // 139
        {0xFF00FF00, false},                                             // 195
        {0xFF0000FF, true},                                              // 86
        {0xFF828282, false},                                             // grey 130
        {0xFF818181, true},                                              // grey 129
        {0x000000FF, true},                                              // alpha plays no part
    };
    for (auto [argb, white] : rows) EXPECT_EQ(useWhiteForeground(argb), white) << std::hex << argb;
}

class PaletteTest : public KitWindowTest {};

TEST_F(PaletteTest, AreaReportsOnPressAndClampsDragsPastEveryEdge) {
    // Hue 210 and alpha 0.5 are unusual on purpose: a report that reset either one while dragging
    // would show up in the checks below.
    const HSVColor start = HSVColor::fromAHSV(0.5, 210, 0.3, 0.7);
    std::vector<HSVColor> reports;
    auto* area = new ColorPickerArea(start, [&](const HSVColor& c) { reports.push_back(c); },
                                     PaletteType::hsvWithHue, &window);
    // With 200 × 100 pixels, saturation is x / 200 and value is 1 − y / 100, so the press at (50,
    // 25) gives 0.25 and 0.75.
    area->setGeometry(100, 100, 200, 100);
    area->show();

    paletteMouse(area, QEvent::MouseButtonPress, {50, 25}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u) << "the press reports before any move";
    EXPECT_DOUBLE_EQ(reports[0].saturation, 0.25);
    EXPECT_DOUBLE_EQ(reports[0].value, 0.75);

    struct Edge {
        QPointF at;
        double saturation, value;
    };
    // Each point leaves the area on one side only, so the other axis still proves the mapping:
    // (260, 50) clamps x to 200 for saturation 1, while y = 50 gives value 0.5.
    const Edge edges[] = {{{260, 50}, 1, 0.5}, {{50, -40}, 0.25, 1}, {{50, 180}, 0.25, 0}, {{-30, 50}, 0, 0.5}};
    for (const Edge& e : edges) {
        paletteMouse(area, QEvent::MouseMove, e.at, Qt::NoButton, Qt::LeftButton);
        const HSVColor& c = reports.back();
        EXPECT_DOUBLE_EQ(c.saturation, e.saturation) << e.at.x() << "," << e.at.y();
        EXPECT_DOUBLE_EQ(c.value, e.value) << e.at.x() << "," << e.at.y();
        EXPECT_EQ(c.hue, 210);
        EXPECT_EQ(c.alpha, 0.5);
    }
    // One press and four moves.
    EXPECT_EQ(reports.size(), 5u);
    paletteMouse(area, QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton);
    paletteMouse(area, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(reports.size(), 5u) << "moves after the release report nothing";
    // It owns no colour: what it shows is still the colour it was given.
    EXPECT_EQ(area->color(), start);
}

TEST_F(PaletteTest, AreaKeepsTheDragInsideADismissibleBarrier) {
    int reports = 0;
    auto* page = new QWidget;
    auto* area = new ColorPickerArea(HSVColor::fromColor(0xFF336699), [&](const HSVColor&) { ++reports; },
                                     PaletteType::hsvWithHue, page);
    area->setGeometry(100, 100, 200, 100);
    ModalRoute* route = showKitDialog(&window, page);
    settle();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 10));
    // The point is far outside the 200 × 100 area, yet the drag that began inside must still
    // report. With the press that makes two; the release adds none.
    paletteMouse(area, QEvent::MouseMove, {400, 400}, Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_EQ(reports, 2);
    // A secondary press is taken too, and reports nothing.
    QTest::mouseClick(area, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(reports, 2);
    // Qt hands an unaccepted press on to the parent widget, so a press the area ignored could
    // travel up to the barrier and dismiss the dialog.
    EXPECT_FALSE(route->isPopped()) << "the barrier never saw the presses";
}

TEST_F(PaletteTest, SliderMapsTheInsetEndsToHueZeroAnd359) {
    std::vector<HSVColor> reports;
    const HSVColor start = HSVColor::fromAHSV(0, 100, 0.4, 0.6);
    auto* slider = new ColorPickerSlider(TrackType::hue, start, [&](const HSVColor& c) { reports.push_back(c); },
                                         &window);
    slider->setGeometry(0, 0, 300, 40);
    slider->show();
    // The track is inset by 15 on both sides, leaving 270 of the 300 pixels. Hue is (x − 15) / 270
    // × 359, clamped: x = 150 gives 135 / 270 × 359 = 179.5, x = 14 gives 0 and x = 296 gives 359.
    const std::pair<double, double> rows[] = {{0, 0}, {14, 0}, {15, 0}, {150, 179.5}, {285, 359}, {296, 359}, {400, 359}};
    for (auto [x, hue] : rows) {
        paletteMouse(slider, QEvent::MouseButtonPress, {x, 20}, Qt::LeftButton, Qt::LeftButton);
        // Ends the gesture so that the next row starts with a fresh press. It must not report, or
        // the total would exceed the number of rows.
        paletteMouse(slider, QEvent::MouseButtonRelease, {x, 20}, Qt::LeftButton, Qt::NoButton);
        ASSERT_FALSE(reports.empty());
        EXPECT_DOUBLE_EQ(reports.back().hue, hue) << x;
        EXPECT_EQ(reports.back().alpha, 0) << "alpha is carried over";
        EXPECT_EQ(reports.back().saturation, 0.4);
        EXPECT_EQ(reports.back().value, 0.6);
    }
    EXPECT_EQ(reports.size(), std::size(rows));

    // A drag reports once it is a pan.
    reports.clear();
    paletteMouse(slider, QEvent::MouseButtonPress, {100, 20}, Qt::LeftButton, Qt::LeftButton);
    paletteMouse(slider, QEvent::MouseMove, {200, 20}, Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_DOUBLE_EQ(reports.back().hue, 185.0 / 270.0 * 359.0);
    paletteMouse(slider, QEvent::MouseButtonRelease, {200, 20}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(PaletteTest, ThumbAt359SitsLeftOfTheTrackEnd) {
    // The thumb is placed by hue / 360, while the pointer mapping scales to 359. Hue 359 therefore
    // sits at 15 + 269.25 = 284.25, a little left of the 285 that a press needs to reach it.
    EXPECT_DOUBLE_EQ(ColorPickerSlider::thumbOffset(300, 359), 15 + 270 * 359.0 / 360.0);
    EXPECT_LT(ColorPickerSlider::thumbOffset(300, 359), 285);
    auto* slider = new ColorPickerSlider(TrackType::hue, HSVColor::fromAHSV(1, 359, 1, 1), nullptr, &window);
    slider->setGeometry(0, 0, 300, 40);
    const QImage img = slider->grab().toImage();
    // The white disc (radius h/4) is centred on the offset at mid-height; the track end shows red.
    EXPECT_EQ(img.pixel(284, 20), 0xFFFFFFFFu);
    // Five pixels into the track the hue is already a few degrees past 0 and green has begun to
    // rise, so only red and blue are checked.
    EXPECT_GE(qRed(img.pixel(20, 20)), 250);
    EXPECT_LE(qBlue(img.pixel(20, 20)), 5);
}

TEST_F(PaletteTest, AreaPaintsTheHueAndARingThatContrasts) {
    auto* area = new ColorPickerArea(HSVColor::fromAHSV(1, 120, 1, 1), nullptr, PaletteType::hsvWithHue, &window);
    area->setGeometry(0, 0, 200, 100);
    const QImage img = area->grab().toImage();
    EXPECT_GE(qGray(img.pixel(0, 0)), 250) << "top left is white";
    EXPECT_LE(qGreen(img.pixel(199, 99)), 3) << "bottom right is black";
    // This pixel has saturation 0.975 and value 0.92, hence the loose bounds. It also stays clear
    // of the ring, which surrounds (200, 0) for a colour with full saturation and value.
    const QColor topRight(img.pixel(195, 8));
    EXPECT_LE(topRight.red(), 15);
    EXPECT_GE(topRight.green(), 220) << "top right is the pure hue";
    // The ring of a bright colour is black: it lies 4 px (0.04 × h) from (200, 0).
    auto* dark = new ColorPickerArea(HSVColor::fromAHSV(1, 120, 1, 0.2), nullptr, PaletteType::hsvWithHue, &window);
    dark->setGeometry(0, 0, 200, 100);
    const QImage darkImg = dark->grab().toImage();
    // Value 0.2 puts the ring's centre at (200, 80), and x = 196 is 4 px to its left. The dark
    // green behind has almost no red, so a high red can only come from the ring.
    EXPECT_GE(qRed(darkImg.pixel(196, 80)), 120) << "a dark colour gets a white ring";
}

TEST_F(PaletteTest, IndicatorShowsNothingForATransparentColour) {
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qt::red);
    window.setPalette(pal);
    auto* clear = new ColorIndicator(HSVColor::fromColor(0x00000000), 28, 28, &window);
    clear->move(10, 10);
    auto* blue = new ColorIndicator(HSVColor::fromColor(0xFF0000FF), 28, 28, &window);
    blue->move(50, 10);
    clear->show();
    blue->show();
    // Grabs the window and not the indicators, so that whatever they leave unpainted shows the red
    // behind them. The first two samples are the centres of the 28 px swatches: 10 + 14 and 50 +
    // 14.
    const QImage img = window.grab().toImage();
    EXPECT_EQ(img.pixel(24, 24), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(64, 24), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(50, 10), 0xFFFF0000u) << "rounded corners";
}
