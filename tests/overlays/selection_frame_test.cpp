// The selection frame and the marquee: frame geometry, hover zones, transforms and painted pixels.
#include <gtest/gtest.h>

#include <QApplication>

#include <QImage>
#include <QPainter>

#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/utils/mouse_cursor_config.h"
#include "localization/string_ext.h"
#include "support/build_paths.h"

namespace {

// qRgb sets full alpha, so a comparison with this colour also requires an opaque pixel.
const QRgb kAccent = qRgb(91, 208, 216);

std::shared_ptr<NVToolsOverlayer> frameFor(const QRectF& box) {
    auto frame = std::make_shared<NVToolsOverlayer>();
    frame->create(box);
    return frame;
}

// Index 0 is the frame and 1 to 8 are the handles. Neither the index nor the cast is checked.
const ShapeLayer& child(const NVToolsOverlayer& f, int i) { return static_cast<const ShapeLayer&>(*f.children[i]); }

// Tests that look for white handles or white text pass a grey background, because white on the
// default white could not be seen. The painter is ended before the image is handed back.
QImage render(const std::function<void(QPainter&)>& paint, QSize size = {400, 300}, QRgb bg = qRgb(255, 255, 255)) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(bg);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    paint(p);
    p.end();
    return img;
}

}  // namespace

TEST(SelectionFrame, FrameWidensNarrowSelectionsToSixtyAndOthersByTwo) {
    struct Case {
        double w, h, frameW, frameH;
    } cases[] = {{59.9, 80, 60, 82}, {60, 60, 62, 62}, {0, 30, 60, 60}, {200, 0, 202, 60}};
    for (const Case& c : cases) {
        const QRectF box(10, 20, c.w, c.h);
        auto f = frameFor(box);
        SCOPED_TRACE(c.w);
        // targetBounds keeps the selection as it was given; only bounds is widened.
        EXPECT_EQ(f->targetBounds, box);
        EXPECT_NEAR(f->bounds.width(), c.frameW, 1e-9);
        EXPECT_NEAR(f->bounds.height(), c.frameH, 1e-9);
        // The extra size is shared by both sides. For the width 59.9 the box centre is 10 + 29.95
        // = 39.95, so the 60 wide frame starts at 9.95.
        EXPECT_NEAR(f->bounds.center().x(), box.center().x(), 1e-9);
        EXPECT_NEAR(f->bounds.center().y(), box.center().y(), 1e-9);
    }
}

TEST(SelectionFrame, ChildrenAreTheFrameThenEightHandlesInOrderWithTheirStyles) {
    auto f = frameFor(QRectF(100, 100, 200, 100));  // frame 99, 99 .. 301, 201
    ASSERT_EQ(f->children.size(), 9u);
    EXPECT_EQ(child(*f, 0).pathStyle, LayerMixin::accentStrokeStyle());
    EXPECT_EQ(child(*f, 0).path.tightBounds(), QRectF(99, 99, 202, 102));
    // The order is top row, bottom row, then the two side centres. The middles come from the
    // frame: (99 + 301) / 2 = 200 and (99 + 201) / 2 = 150.
    const QPointF centres[] = {{99, 99}, {200, 99}, {301, 99}, {99, 201}, {200, 201}, {301, 201}, {99, 150}, {301, 150}};
    const MouseHoverAction actions[] = {MouseHoverAction::topLeft,    MouseHoverAction::topCenter,
                                        MouseHoverAction::topRight,   MouseHoverAction::bottomLeft,
                                        MouseHoverAction::bottomCenter, MouseHoverAction::bottomRight,
                                        MouseHoverAction::centerLeft, MouseHoverAction::centerRight};
    ASSERT_EQ(f->handlePaths.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // The shift by one skips the frame, which is child 0.
        const ShapeLayer& h = child(*f, i + 1);
        EXPECT_EQ(h.pathStyle, LayerMixin::handleStyle());
        const QRectF hb = h.path.tightBounds();
        EXPECT_EQ(hb.size(), QSizeF(6, 6));
        EXPECT_EQ(hb.center(), centres[i]);
        // The path used for hovering must be the one that is drawn, or the pointer would react
        // beside the visible handle.
        EXPECT_EQ(f->handlePaths.at(actions[i]), h.path);
    }
    // The handle fill is opaque white under the accent stroke.
    EXPECT_EQ(LayerMixin::handleStyle().fill->toUiColor(), QColor(Qt::white));
    EXPECT_EQ(LayerMixin::handleStyle().stroke->toUiColor().rgb(), kAccent);
}

TEST(SelectionFrame, HoverZonesOfScaleHandlesAndRotationCorners) {
    // Frame 99, 99 .. 301, 201; topRight handle 298..304 x 96..102, centre (301, 99).
    auto f = frameFor(QRectF(100, 100, 200, 100));
    using M = MouseHoverMode;
    // A scale zone is a square reaching 7 from the handle's centre, and rotation applies only
    // outside the frame near a corner. The top-right handle's outer corner is (304, 96): (330, 99)
    // is about 26.2 from it and rotates, while (340, 99) is about 36.1 away and does nothing.
    struct Case {
        QPointF p;
        M mode;
        const char* why;
    } cases[] = {
        {{306, 99}, M::scaleTopRight, "5 right of the handle centre (half-side 7)"},
        {{309, 99}, M::rotateTopRight, "8 right: no longer the scale zone, but outside by the corner"},
        {{295, 105}, M::scaleTopRight, "inside the frame within the scale square"},
        {{290, 110}, M::none, "inside the frame, off the handles: never a rotation"},
        {{330, 99}, M::rotateTopRight, "26 from the handle's outer corner"},
        {{340, 99}, M::none, "over 30 from the outer corner"},
        {{80, 80}, M::rotateTopLeft, "on the diagonal beyond the top-left corner"},
        {{60, 60}, M::none, "beyond 40 of the diagonal's end"},
        {{91, 209}, M::rotateBottomLeft, "just outside the bottom-left corner"},
        {{307, 208}, M::rotateBottomRight, "just outside the bottom-right corner"},
        {{200, 93}, M::scaleTopCenter, "above the top centre handle"},
        {{200, 207}, M::scaleBottomCenter, "below the bottom centre handle"},
        {{99, 150}, M::scaleCenterLeft, "on the left centre handle"},
        {{307, 150}, M::scaleCenterRight, "beside the right centre handle"},
        {{102, 102}, M::scaleTopLeft, "inside near the top-left corner"},
        {{96, 204}, M::scaleBottomLeft, "on the bottom-left handle's outer corner: scale wins"},
        {{200, 150}, M::none, "the frame's centre"},
        {{200, 40}, M::none, "far above the frame"},
    };
    for (const Case& c : cases) {
        // The reason is printed with a failure, and since the check is not fatal the remaining
        // points are still tested.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(f->hitTestForMouseHover(c.p), c.mode);
    }
}

TEST(SelectionFrame, ScaleZoneWinsOverARotationZoneWhateverTheOrder) {
    // A small frame whose topCenter handle zone lies within the topLeft rotation zone.
    auto f = frameFor(QRectF(0, 100, 10, 10));  // frame -25, 75 .. 35, 135; topCenter (5, 75)
    // The point is 6 left of and 4 above topCenter at (5, 75), so it is within 7 on both axes, and
    // at y = 71 it is 4 above the frame.
    const QPointF p(-1, 71);  // outside, near the top-left diagonal's end, 6 from topCenter's centre
    // Makes sure that the two zones really overlap here. Without it the test could pass on a point
    // that only the scale zone covers, and would say nothing about which one wins.
    ASSERT_TRUE(LayerMixin::checkRotate(f->bounds, p));
    // A search that stopped at the first zone of either kind could answer with the rotation of
    // topLeft, so scale zones have to be given precedence over all rotation zones.
    EXPECT_EQ(f->hitTestForMouseHover(p), MouseHoverMode::scaleTopCenter);
}

// A scroll moves the frame without making it again: the pointer finds each handle where it is drawn.
TEST(SelectionFrame, TransformMovesTheDrawingAndTheHoverPaths) {
    auto f = frameFor(QRectF(100, 100, 200, 100));
    f->transform(Matrix4::translation(50, 10));
    EXPECT_EQ(child(*f, 0).path.tightBounds(), QRectF(149, 109, 202, 102));
    EXPECT_EQ(child(*f, 1).path.tightBounds().center(), QPointF(149, 109));
    EXPECT_EQ(f->handlePaths.at(MouseHoverAction::topLeft).tightBounds().center(), QPointF(149, 109));
    EXPECT_EQ(f->hitTestForMouseHover(QPointF(149, 109)), MouseHoverMode::scaleTopLeft);
    // The old bottom-right corner (301, 201) moved by (50, 10).
    EXPECT_EQ(f->hitTestForMouseHover(QPointF(351, 211)), MouseHoverMode::scaleBottomRight);
    // This point is now inside the moved frame, 149 to 351 by 109 to 211, and away from every
    // handle, so neither scaling nor rotation applies.
    EXPECT_EQ(f->hitTestForMouseHover(QPointF(301, 201)), MouseHoverMode::none) << "where it stood before";
    EXPECT_EQ(f->appliedMatrices.size(), 1u);
    EXPECT_EQ(f->matrix, Matrix4::translation(50, 10));
    // The left handles reach 3 beyond the frame's edge, from 99 to 96, and the shift by 50 gives
    // 146.
    EXPECT_NEAR(*f->x, 146, 1e-9);  // box of frame and handles
    f->transform(std::nullopt);
    // A missing matrix is not recorded, so the list still holds only the one real move.
    EXPECT_EQ(f->appliedMatrices.size(), 1u);
}

TEST(SelectionFrame, HitTestFollowsTheChildrenAndCopiesAreEmpty) {
    auto f = frameFor(QRectF(100, 100, 200, 100));
    // The middle of the frame counts as a hit although the frame is drawn without a fill.
    EXPECT_TRUE(f->hitTest(QPointF(150, 150)));  // inside the frame's box
    EXPECT_FALSE(f->hitTest(QPointF(20, 20)));
    auto copy = std::dynamic_pointer_cast<NVToolsOverlayer>(f->copyWith());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->children.empty());
    EXPECT_TRUE(copy->handlePaths.empty());
    EXPECT_NE(copy->id, f->id);
    // Passing true keeps the id; the plain copy above gets a new one.
    EXPECT_EQ(f->copyWith(true)->id, f->id);
    EXPECT_EQ(f->toString(), StringExt::localString(QStringLiteral("TOOL_LAYER")));
}

TEST(SelectionFramePixels, FrameAndHandlesAreDrawnInAccentOverWhiteHandles) {
    // Frame edges on pixel centres: 99.5 .. 301.5 x 99.5 .. 201.5.
    auto f = frameFor(QRectF(100.5, 100.5, 200, 100));
    f->tooltip = QStringLiteral("W:2.00 in  H:1.00 in");
    const QImage img = render([&](QPainter& p) { f->paint(p, QSizeF(400, 300)); }, {400, 300}, qRgb(128, 128, 128));
    img.save(build_paths::binaryDir() + QStringLiteral("/overlays_frame.png"));
    EXPECT_EQ(img.pixel(150, 99), kAccent);         // top edge
    EXPECT_EQ(img.pixel(301, 170), kAccent);        // right edge
    EXPECT_EQ(img.pixel(150, 150), qRgb(128, 128, 128));  // the frame is not filled
    // Pixel (99, 99) lies where the frame's own corner runs. White there shows that the handles
    // are painted after the frame; in the other order the accent line would cross them.
    EXPECT_EQ(img.pixel(99, 99), qRgb(255, 255, 255));    // handle interior covers the frame line
    // The handle's left edge is at 99.5 - 3 = 96.5, the centre of pixel 96. The outline fills that
    // pixel and leaves pixel 95, checked below, in the background colour.
    EXPECT_EQ(img.pixel(96, 99), kAccent);          // handle outline, 3 left of the corner
    EXPECT_EQ(img.pixel(200, 96), kAccent);         // top centre handle outline
    EXPECT_EQ(img.pixel(200, 200), qRgb(255, 255, 255));  // bottom centre handle interior
    EXPECT_EQ(img.pixel(95, 99), qRgb(128, 128, 128));    // beyond the handle
}

namespace {

// The rows and columns where the bubble darkens a flat grey canvas.
QRect bubbleArea(const QImage& img, QRgb bg) {
    // Starts as a null rectangle, for which united returns the other operand. If no pixel matches
    // it stays empty, and the callers test for that.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // A pixel counts when red and green are both more than 10 below the background. White
            // text inside the bubble does not match, but the united rectangle still spans it.
            const QRgb c = img.pixel(x, y);
            if (qRed(c) < qRed(bg) - 10 && qGreen(c) < qGreen(bg) - 10 && qAlpha(c) == 255 && c != kAccent)
                r = r.united(QRect(x, y, 1, 1));
        }
    return r;
}

}  // namespace

TEST(SelectionFramePixels, TooltipBubbleAboveTheFrameWithWhiteText) {
    const QRgb bg = qRgb(128, 128, 128);
    auto f = frameFor(QRectF(100.5, 150.5, 200, 100));  // box with handles: 96.5 .. 304.5 x 146.5 .. 254.5
    f->tooltip = QStringLiteral("W:2.00 in  H:1.00 in");
    const QImage img = render([&](QPainter& p) { f->paint(p, QSizeF(400, 300)); }, {400, 300}, bg);
    // Only the bubble is darker than the canvas outside the frame's area.
    QImage above = img.copy(0, 0, 400, 146);
    const QRect bubble = bubbleArea(above, bg);
    ASSERT_FALSE(bubble.isEmpty());
    // QRect::bottom is the last row inside the rectangle, so 1 is added to get the lower edge. The
    // bubble ends 23 above the box: 146.5 - 23 = 123.5.
    EXPECT_NEAR(bubble.bottom() + 1, 146.5 - 23, 1.0);
    EXPECT_NEAR(bubble.center().x(), 200.5, 1.0);
    // The bubble's colour: 0x33131A20 over the grey.
    const QRgb inside = img.pixel(bubble.left() + 3, bubble.center().y());
    // The alpha 0x33 is 51 / 255 = 0.2, which gives 102.4 + 3.8 = 106.2 for red.
    EXPECT_NEAR(qRed(inside), int(128 * 0.8 + 0x13 * 0.2), 2);
    // White text inside it.
    bool white = false;
    // The bubble's background is near 106, so a red value above 200 can only come from the text.
    for (int x = bubble.left(); x <= bubble.right(); ++x)
        for (int y = bubble.top(); y <= bubble.bottom(); ++y) white = white || qRed(img.pixel(x, y)) > 200;
    EXPECT_TRUE(white);
}

TEST(SelectionFramePixels, TheTooltipStaysWholeOnTheCanvasBesideItsSides) {
    const QRgb bg = qRgb(128, 128, 128);
    const QString text = QStringLiteral("W:63.45 mm  H:45.14 mm");
    QFont font = QApplication::font();
    font.setPixelSize(16);
    // The expected width is the text's advance at pixel size 16 plus 16. It is measured with the
    // application's font because the width depends on the fonts installed.
    const double bubbleWidth = QFontMetricsF(font).horizontalAdvance(text) + 16;
    // The frame centres are at 17.5 and 375.5 on a canvas 400 wide. A bubble for this text centred
    // there would run off the left or the right side, so it has to be shifted inwards.
    for (const double x : {2.5, 360.5}) {
        SCOPED_TRACE(x);
        auto f = frameFor(QRectF(x, 150.5, 30, 60));
        f->tooltip = text;
        const QImage img = render([&](QPainter& p) { f->paint(p, QSizeF(400, 300)); }, {400, 300}, bg);
        const QRect bubble = bubbleArea(img.copy(0, 0, 400, 140), bg);
        ASSERT_FALSE(bubble.isEmpty());
        // This check is the one that finds a cut-off bubble, because only its visible columns
        // would be counted and the width would come out too small.
        EXPECT_NEAR(bubble.width(), bubbleWidth, 1.5) << "the whole bubble shows";
        EXPECT_GE(bubble.left(), 0);
        EXPECT_LE(bubble.right(), 399);
    }
}

TEST(SelectionFramePixels, TooltipGoesBelowWhenThereIsNoRoomAbove) {
    const QRgb bg = qRgb(128, 128, 128);
    auto f = frameFor(QRectF(100.5, 30.5, 200, 100));  // box 96.5 .. 304.5 x 26.5 .. 134.5
    f->tooltip = QStringLiteral("X:1.00 in  Y:1.00 in");
    const QImage img = render([&](QPainter& p) { f->paint(p, QSizeF(400, 300)); }, {400, 300}, bg);
    // Above the box the bubble would have to end at 26.5 - 23 = 3.5, too little for its height, so
    // no dark pixel may appear there.
    EXPECT_TRUE(bubbleArea(img.copy(0, 0, 400, 26), bg).isEmpty());
    const QRect below = bubbleArea(img.copy(0, 135, 400, 165), bg);
    ASSERT_FALSE(below.isEmpty());
    // The crop starts at row 135, which is added back to return to canvas coordinates. The gap of
    // 23 is the same as above the frame: 134.5 + 23 = 157.5.
    EXPECT_NEAR(below.top() + 135, 134.5 + 23, 1.0);
}

TEST(SelectionFramePixels, UnsetTooltipStillDrawsASixteenWideBubble) {
    const QRgb bg = qRgb(128, 128, 128);
    auto f = frameFor(QRectF(100.5, 150.5, 200, 100));
    const QImage img = render([&](QPainter& p) { f->paint(p, QSizeF(400, 300)); }, {400, 300}, bg);
    // Painting itself fills in the missing tooltip with an empty string, so the member has a value
    // afterwards.
    ASSERT_TRUE(f->tooltip.has_value());
    EXPECT_EQ(*f->tooltip, QString());
    const QRect bubble = bubbleArea(img.copy(0, 0, 400, 146), bg);
    // With no text the advance is 0, and only the 16 of side margins remains.
    EXPECT_NEAR(bubble.width(), 16, 1.0);
    EXPECT_GT(bubble.height(), 16);  // an empty line of size 16 plus 8
}

TEST(Marquee, PaintsItsOwnStyleAndIgnoresTheGivenOne) {
    Path rect;
    rect.addRect(QRectF(20.5, 20.5, 100, 50));
    NVMultipleOverLayer marquee(rect, LayerMixin::accentStrokeStyle());
    LayerOutlineStyle outline;
    outline.color = QColor(Qt::red);
    const QImage img = render([&](QPainter& p) { marquee.paint(p, QSizeF(200, 100), outline); }, {200, 100});
    EXPECT_EQ(img.pixel(60, 20), kAccent);
    EXPECT_EQ(img.pixel(60, 40), qRgb(255, 255, 255));
    // The point lies on the marquee's own painted edge and still misses, so the marquee never gets
    // in the way of picking layers.
    EXPECT_FALSE(marquee.hitTest(QPointF(60, 20)));

    // The opposite style, a fill without a stroke, shows that the colours come from the style
    // given to the constructor and are not fixed to the accent.
    NVMultipleOverLayer filled(rect, PathStyle{FillStyle::fromColor(QColor(0, 0, 255)), std::nullopt});
    const QImage img2 = render([&](QPainter& p) { filled.paint(p, QSizeF(200, 100)); }, {200, 100});
    EXPECT_EQ(img2.pixel(60, 40), qRgb(0, 0, 255));
}
