// The tab outline and the switch entries, checked by their pixels.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "widgets/round_shape/round_shapes.h"

namespace {

// The entry 100 x 40 at (20, 20) of a 140 x 80 picture, so flares show outside it.
QImage renderEntry(const Corners& corners) {
    QImage img(140, 80, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(roundedCornersPath(QRectF(20, 20, 100, 40), corners, 8));
    return img;
}

// The threshold leaves out the partly covered pixels that antialiasing puts along an edge.
bool isFilled(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)) > 200; }

// What each corner looks like in pixels: the corner pixel itself, and a pixel just outside the
// entry beside the corner (where a flare reaches).
CornerKind seenCorner(const QImage& img, int corner) {
    // Right and bottom are the last pixels inside the entry: 20 + 100 - 1 = 119 and 20 + 40 - 1 =
    // 59. Corners are numbered clockwise from the top left, so 0 and 3 are on the left and 0 and 1
    // at the top.
    const int L = 20, T = 20, R = 119, B = 59;
    const int x = corner == 0 || corner == 3 ? L : R;
    const int y = corner < 2 ? T : B;
    const int outX = corner == 0 || corner == 3 ? L - 2 : R + 2;
    const int edgeY = corner < 2 ? T : B;
    // The outside pixel is tested first, since only a flare fills it. Whether it counts as a top
    // or bottom flare follows from the corner's position alone. Without a flare the corner pixel
    // decides: for a radius of 8 its centre is about 10.6 from the arc's centre, so rounding
    // leaves it empty.
    if (isFilled(img, outX, edgeY)) return corner < 2 ? CornerKind::flaredTop : CornerKind::flaredBottom;
    return isFilled(img, x, y) ? CornerKind::square : CornerKind::rounded;
}

// Words instead of enum numbers, so that a failed comparison can be read directly.
const char* cornerName(CornerKind k) {
    switch (k) {
    case CornerKind::rounded: return "rounded";
    case CornerKind::square: return "square";
    case CornerKind::flaredTop: return "flaredTop";
    case CornerKind::flaredBottom: return "flaredBottom";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// Draws the corners and reads them back from the picture, so it checks the path itself and not
// just the table of corner kinds.
void expectCorners(const Corners& want, const char* row) {
    const QImage img = renderEntry(want);
    for (int c = 0; c < 4; ++c)
        EXPECT_STREQ(cornerName(seenCorner(img, c)), cornerName(want[size_t(c)])) << row << " corner " << c;
    // The middle of the entry is always isFilled.
    EXPECT_TRUE(isFilled(img, 70, 40)) << row;
}

constexpr auto kRd = CornerKind::rounded;
constexpr auto kSq = CornerKind::square;
constexpr auto kFlT = CornerKind::flaredTop;
constexpr auto kFlB = CornerKind::flaredBottom;

}  // namespace

// The selected entry flares at the bottom towards its neighbour, and the other one flares at the
// top towards the selected one. The two right-selected rows mirror the left-selected ones: left
// and right corners swap, so indices 0 and 1 change places, as do 2 and 3.
TEST(RoundShapesTest, TwoEntrySwitchCorners) {
    using T = ItemRoundShape::RoundType;
    struct Row {
        bool leftSelected;
        T type;
        Corners corners;
    };
    const Row rows[] = {{true, T::left, {kRd, kRd, kFlB, kSq}},
                        {true, T::right, {kFlT, kRd, kSq, kRd}},
                        {false, T::left, {kRd, kFlT, kRd, kSq}},
                        {false, T::right, {kRd, kRd, kSq, kFlB}}};
    for (const Row& row : rows) {
        // The table lookup is compared first, then the same corners are drawn, which tells a wrong
        // choice of corners from a wrong path.
        const Corners got = ItemRoundShape::cornersFor(row.type, row.leftSelected);
        EXPECT_EQ(got, row.corners);
        expectCorners(got, row.leftSelected ? "left selected" : "right selected");
    }
}

// All nine pairs of selected index and entry position. An unselected entry flares at the top only
// on a side that touches the selected one or, for the right entry, also when index 0 is selected;
// with index 1 selected the right entry has no flare.
TEST(RoundShapesTest, ThreeEntrySwitchCorners) {
    using T = MoreItemRoundShape::RoundType;
    struct Row {
        int selected;
        T type;
        Corners corners;
    };
    const Row rows[] = {{0, T::left, {kRd, kRd, kFlB, kSq}},   {0, T::middle, {kFlT, kRd, kSq, kRd}}, {0, T::right, {kFlT, kRd, kSq, kRd}},
                        {1, T::left, {kRd, kFlT, kRd, kSq}},   {2, T::left, {kRd, kFlT, kRd, kSq}},   {1, T::middle, {kRd, kRd, kFlB, kFlB}},
                        {2, T::middle, {kRd, kRd, kFlB, kFlB}}, {1, T::right, {kRd, kRd, kSq, kRd}},  {2, T::right, {kRd, kRd, kSq, kFlB}}};
    for (const Row& row : rows) {
        const Corners got = MoreItemRoundShape::cornersFor(row.type, row.selected);
        EXPECT_EQ(got, row.corners) << "selected " << row.selected << " type " << int(row.type);
        expectCorners(got, "three-entry row");
    }
}

TEST(RoundShapesTest, TabOutlineFillsFromFourToThirtyTwoWithItsFootAtFortyTwo) {
    QImage img(160, 60, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&img);
        p.translate(20, 5);  // the 100 x 40 rectangle at the origin, with room round it
        RenderRoundedBackground(Qt::black).paint(p, QRectF(0, 0, 100, 40));
    }
    // Takes coordinates of the 100 x 40 rectangle and adds the painter's shift, so the foot's
    // negative x still lands in the picture: -11 becomes column 9.
    auto at = [&](double x, double y) { return isFilled(img, int(x + 20), int(y + 5)); };
    EXPECT_FALSE(at(50, 3));
    // Coordinates name whole pixels: row 4 is the first one filled and row 31 the last of the
    // card, whose edge is at 32.
    EXPECT_TRUE(at(50, 4));
    EXPECT_TRUE(at(50, 31));
    EXPECT_TRUE(at(0, 31));
    EXPECT_TRUE(at(99, 31));
    EXPECT_FALSE(at(2, 4));  // rounded top corners
    // The foot: its bottom edge at y 42 runs from -10 to 110, thinning towards its tips.
    EXPECT_TRUE(at(-4, 41));
    EXPECT_TRUE(at(103, 41));
    EXPECT_FALSE(at(-11, 41));
    // Column 110 starts exactly where the foot ends, so it must be empty.
    EXPECT_FALSE(at(110, 41));
    EXPECT_FALSE(at(50, 42));
    EXPECT_FALSE(at(-9, 33));  // the foot curves in towards the card
    // The pixels show the shape only roughly near the thin tips; the path's bounds give its exact
    // extent.
    const QRectF b = RenderRoundedBackground::path(QRectF(0, 0, 100, 40)).boundingRect();
    EXPECT_DOUBLE_EQ(b.left(), -10);
    EXPECT_DOUBLE_EQ(b.right(), 110);
    EXPECT_DOUBLE_EQ(b.top(), 4);
    EXPECT_DOUBLE_EQ(b.bottom(), 42);
    EXPECT_TRUE(RenderRoundedBackground(Qt::red).outerPath(QRectF(0, 0, 100, 40)).isEmpty());
}

// Paint counts show whether a setter asked for a repaint. The two widgets lie apart, from 0 to 120
// and from 140 to 260, so repainting one does not draw the other.
TEST(RoundShapesTest, EqualValuesRepaintNothingAndChangesRepaint) {
    QWidget host;
    host.resize(300, 60);
    auto* two = new ItemRoundShape(Qt::white, 8, ItemRoundShape::RoundType::left, true, &host);
    auto* three = new MoreItemRoundShape(Qt::white, 8, MoreItemRoundShape::RoundType::middle, 1, &host);
    two->setGeometry(0, 0, 120, 40);
    three->setGeometry(140, 0, 120, 40);
    host.show();
    // Paint events come only once the window is exposed, so counting earlier would depend on
    // timing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // The casts give both elements the same type, which the braced list needs.
    for (RoundShapeWidget* w : {static_cast<RoundShapeWidget*>(two), static_cast<RoundShapeWidget*>(three)}) {
        QTRY_VERIFY(w->paintCount() > 0);
        QCoreApplication::processEvents();
        const int before = w->paintCount();
        // The same white as at construction, written another way: the comparison has to go by
        // value.
        w->setColor(QColor(255, 255, 255));
        QCoreApplication::processEvents();
        // Any repaint that had been asked for is delivered here, before the count is compared.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(w->paintCount(), before);
        w->setColor(QColor::fromRgba(0xFFF2F3F5));
        QTRY_VERIFY(w->paintCount() > before);
    }
    const int beforeTwo = two->paintCount();
    // Both setters get the values the widgets were built with.
    two->setLeftSelected(true);
    three->setIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(two->paintCount(), beforeTwo);
    two->setLeftSelected(false);
    QTRY_VERIFY(two->paintCount() > beforeTwo);
    // The corners must follow the new state, not only the repaint.
    EXPECT_EQ(two->corners(), ItemRoundShape::cornersFor(ItemRoundShape::RoundType::left, false));
}
