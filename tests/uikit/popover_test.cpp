// The popover: placement against its anchor, limits, closing, and re-measuring on resize.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>

#include "kit_window.h"
#include "widgets/popover/popover.h"

namespace {

// The body handed to each popover. Both size policies are Expanding and it has no size of its own,
// so the panel's size comes from the request and the limits, not from the content.
QWidget* filling() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("popoverBody"));
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return w;
}

// One placement case. The width and constraints stay empty when the request should leave them out,
// which is a different case from passing zero. The expected panel is in window coordinates, and dy
// falls back to 0 when a row omits it.
struct PlacementRow {
    const char* name;
    QRect anchor;
    double height;
    std::optional<double> width;
    std::optional<BoxConstraints> constraints;
    QRectF panel;
    double dy = 0;
};

class PopoverPlacement : public KitWindowTest, public ::testing::WithParamInterface<PlacementRow> {};

class PopoverTest : public KitWindowTest {
protected:
    // The window owns the anchor, so a test need not delete it. It is shown because a hidden
    // anchor is no longer measured, as the resize test relies on.
    QWidget* anchorAt(QRect r) {
        auto* a = new QWidget(&window);
        a->setGeometry(r);
        a->show();
        return a;
    }
    // Gives null when the route's page is not a PopoverItem.
    static PopoverItem* itemOf(const PopoverHandle& h) { return qobject_cast<PopoverItem*>(h.route()->page()); }
};

}  // namespace

// Each row is built into a request, shown and settled, then checked twice: the rectangle that was
// computed, and the geometry the panel widget really got. Below is chosen only while the anchor's
// bottom plus the height stays under 700: 530 + 169 = 699 opens below, while 530 + 170 = 700 opens
// above at 500 - 170 = 330. Below, a panel that would pass the right edge is aligned to the
// anchor's right side instead: 700 + 400 is over 1000, so it starts at 800 - 400 = 400.
TEST_P(PopoverPlacement, PanelLiesWhereTheRulesPutIt) {
    const PlacementRow& r = GetParam();
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(r.anchor);
    anchor->show();
    PopoverRequest req;
    req.context = anchor;
    req.bodyBuilder = filling;
    req.height = r.height;
    req.width = r.width;
    req.constraints = r.constraints;
    req.arrowDyOffset = r.dy;
    PopoverHandle h = showPopover(req);
    settle();
    auto* item = qobject_cast<PopoverItem*>(h.route()->page());
    ASSERT_NE(item, nullptr);
    // With a height of 900, the cut to 700 comes before the side is chosen: 130 + 700 does not fit
    // below, so the panel goes above at 100 - 700 = -600 and is not pushed back into the window.
    // With neither width nor constraints it is 1000 wide, and right alignment gives 180 - 1000 =
    // -820.
    EXPECT_EQ(item->position()->panelRect(), r.panel);
    // The widget works in whole pixels, so it is compared with the rounded rectangle.
    EXPECT_EQ(item->panel()->geometry(), r.panel.toRect());
}

// The window is 1000 x 700.
INSTANTIATE_TEST_SUITE_P(
    Rows, PopoverPlacement,
    ::testing::Values(
        PlacementRow{"exactly_fitting_below_opens_above", {100, 500, 80, 30}, 170, 200, {}, {100, 330, 200, 170}},
        PlacementRow{"one_less_opens_below", {100, 500, 80, 30}, 169, 200, {}, {100, 530, 200, 169}},
        PlacementRow{"vertical_offset_opens_a_gap", {100, 100, 80, 30}, 100, 200, {}, {100, 138, 200, 100}, 8},
        PlacementRow{"anchor_at_the_right_edge_above", {950, 600, 50, 30}, 150, 200, {}, {800, 450, 200, 150}},
        PlacementRow{"anchor_past_the_right_edge_below", {1010, 100, 40, 30}, 150, 200, {}, {850, 130, 200, 150}},
        PlacementRow{"wide_panel_below_is_right_aligned", {700, 100, 100, 30}, 150, 400, {}, {400, 130, 400, 150}},
        PlacementRow{"wide_panel_above_is_left_aligned_past_the_edge", {700, 600, 100, 30}, 150, 400, {},
                     {700, 450, 400, 150}},
        PlacementRow{"height_over_the_window_is_cut", {100, 100, 80, 30}, 900, 200, {}, {100, -600, 200, 700}},
        PlacementRow{"height_outside_the_constraints_is_clamped", {100, 100, 80, 30}, 200, {},
                     BoxConstraints{0, 300, 50, 120}, {100, 130, 300, 120}},
        PlacementRow{"height_under_the_constraints_is_raised", {100, 100, 80, 30}, 10, {},
                     BoxConstraints{0, 300, 50, 120}, {100, 130, 300, 50}},
        PlacementRow{"width_with_constraints_is_clamped", {100, 100, 80, 30}, 100, 400,
                     BoxConstraints{0, 300, 0, BoxConstraints::kInfinity}, {100, 130, 300, 100}},
        PlacementRow{"width_without_constraints_is_exact", {100, 100, 80, 30}, 100, 250, {}, {100, 130, 250, 100}},
        PlacementRow{"neither_reaches_the_window_width", {100, 100, 80, 30}, 100, {}, {}, {-820, 130, 1000, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// A click inside the panel must not reach the barrier, while one elsewhere on the page closes the
// popover. The close runs onPop and the listener once each, and a later pop with a value must
// neither repeat them nor change the result.
TEST_F(PopoverTest, TheBarrierClosesWithNoValueAndOnPopRunsOnce) {
    QWidget* anchor = anchorAt({100, 100, 80, 30});
    int pops = 0;
    std::vector<PopoverHandle::Result> results;
    PopoverRequest req;
    req.context = anchor;
    req.bodyBuilder = filling;
    req.height = 100;
    req.width = 200;
    req.onPop = [&] { ++pops; };
    PopoverHandle h = showPopover(req);
    h.then(&window, [&](const PopoverHandle::Result& r) { results.push_back(r); });
    settle();
    QWidget* page = h.route()->page();
    // The point is in panel coordinates. The panel lies at (100, 130), so this is (150, 180) in
    // the window. The settle() before it matters, since the panel is hidden while it scales in.
    QTest::mouseClick(itemOf(h)->panel(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(h.isDone()) << "a press on the panel keeps it";
    // The page gets this one directly, at a point well outside the panel, which spans 100 to 300
    // across and 130 to 230 down.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(800, 600));
    EXPECT_EQ(pops, 1);
    ASSERT_EQ(results.size(), 1u);
    // The listener did run, but its result is empty: that is how closing without a value differs
    // from closing with one.
    EXPECT_FALSE(results[0].has_value());
    h.route()->pop(QVariant(3));  // already closed: nothing more
    settle();
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(results.size(), 1u);
}

// Closing from a widget inside the body: closePopover is given only the entry, and has to find the
// popover that holds it.
TEST_F(PopoverTest, AnEntryClosesItsPopoverWithAValue) {
    QWidget* anchor = anchorAt({100, 100, 80, 30});
    QWidget* entry = nullptr;
    int pops = 0;
    PopoverRequest req;
    req.context = anchor;
    // The builder hands its entry out through the captured pointer. It runs inside showPopover, so
    // the entry can be used straight after the call, with no settle().
    req.bodyBuilder = [&] {
        auto* body = filling();
        entry = new QWidget(body);
        return body;
    };
    req.height = 100;
    req.onPop = [&] { ++pops; };
    PopoverHandle h = showPopover(req);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(closePopover(entry, QVariant(QStringLiteral("mm"))));
    // The popover is already closed, so the second call reports false and onPop stays at one run.
    EXPECT_FALSE(closePopover(entry));
    EXPECT_EQ(pops, 1);
    // There are two levels here. The outer optional says whether the popover has closed at all,
    // the inner one whether it closed with a value.
    ASSERT_TRUE(h.result().has_value());
    EXPECT_EQ(h.result()->value_or(QVariant()).toString(), QStringLiteral("mm"));
    // A listener whose context has gone is skipped; a late one gets the result at once.
    PopoverRequest again = req;
    again.onPop = nullptr;
    PopoverHandle h2 = showPopover(again);
    int heard = 0;
    {
        // Destroyed at the end of this block, before the pop below, so its listener has no living
        // context when the result arrives.
        QObject gone;
        h2.then(&gone, [&](const PopoverHandle::Result&) { ++heard; });
    }
    h2.route()->pop();
    EXPECT_EQ(heard, 0);
    int late = 0;
    // This handle closed with "mm" earlier, so the listener runs inside then() itself. It adds 1
    // only because the result holds a value.
    h.then(nullptr, [&](const PopoverHandle::Result& r) { late += r.has_value(); });
    EXPECT_EQ(late, 1);
}

// The manual ticker is advanced by hand rather than settled, so that the middle of the transition
// can be looked at. Scale grows evenly with time: 96 of 200 ms gives 0.48, and the remaining 104
// ms complete it.
TEST_F(PopoverTest, ScalesInFromTheAnchorAndFadesWithTheRoute) {
    QWidget* anchor = anchorAt({100, 100, 80, 30});
    PopoverRequest req;
    req.context = anchor;
    req.bodyBuilder = filling;
    req.height = 100;
    req.width = 200;
    PopoverHandle h = showPopover(req);
    PopoverItem* item = itemOf(h);
    EXPECT_EQ(h.route()->options().transitionMs, 200);
    EXPECT_EQ(h.route()->options().barrierColor.alpha(), 0);
    clock.ticker->advance(96);
    EXPECT_NEAR(item->position()->scale(), 0.48, 1e-9);
    // The real panel widget appears only once the scale has reached 1, so until then it cannot be
    // clicked either.
    EXPECT_FALSE(item->panel()->isVisible()) << "its picture is drawn scaled meanwhile";
    clock.ticker->advance(104);
    EXPECT_EQ(item->position()->scale(), 1.0);
    EXPECT_TRUE(item->panel()->isVisible());
    // The scale origin is the anchor's horizontal centre on the panel's top edge.
    PopoverRenderShiftedBox box{item->attachRect(), 1, PopoverStyle::standard()};
    const QPointF P = item->position()->panelRect().topLeft();
    // The origin is relative to the panel's corner: the anchor's centre is at 100 + 80 / 2 = 140
    // and the panel starts at 100, which leaves 40. For a panel above its anchor the origin moves
    // to the bottom edge, y 100, so it still grows out of the anchor.
    EXPECT_EQ(box.scaleOrigin(P, {200, 100}, PopoverDirection::bottom), QPointF(40, 0));
    EXPECT_EQ(box.scaleOrigin(P, {200, 100}, PopoverDirection::top), QPointF(40, 100));
    EXPECT_NEAR(PopoverRenderShiftedBox::blurSigma(5), 3.38675, 1e-9);
    EXPECT_EQ(PopoverStyle::standard().shadowColor.rgba(), 0x1F000000u);
    EXPECT_EQ(PopoverStyle::standard().color, QColor(Qt::white));
    EXPECT_EQ(PopoverStyle::standard().radius, 8);
}

// The widths run from narrower than the anchor to nearly the whole window, because the rim must
// not depend on the panel's size.
TEST_F(PopoverTest, TheShadowIsASoftEvenRimAroundThePanel) {
    for (double width : {60.0, 300.0, 900.0}) {
        QWidget* anchor = anchorAt({50, 40, 80, 30});
        PopoverRequest req;
        req.context = anchor;
        req.bodyBuilder = filling;
        req.height = 200;
        req.width = width;
        PopoverHandle h = showPopover(req);
        settle();
        PopoverPositionWidget* pos = itemOf(h)->position();
        QImage img(pos->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // Empty render flags leave out DrawChildren, so the panel does not cover the shadow in the
        // picture.
        pos->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());  // the shadow alone
        const QRect r = pos->panelRect().toRect();
        auto alpha = [&](int x, int y) { return qAlpha(img.pixel(x, y)); };
        SCOPED_TRACE(width);
        EXPECT_EQ(alpha(r.center().x(), r.center().y()), 0x1F) << "full shadow under the panel";
        // QRect's bottom() and right() name the last pixel inside, so adding 2 there and
        // subtracting 2 at the top and left both reach the second pixel outside.
        const int top = alpha(r.center().x(), r.top() - 2), left = alpha(r.left() - 2, r.center().y()),
                  bottom = alpha(r.center().x(), r.bottom() + 2), right = alpha(r.right() + 2, r.center().y());
        EXPECT_GT(top, 0);
        EXPECT_LT(top, 0x1F);
        for (int a : {left, bottom, right}) EXPECT_NEAR(a, top, 1) << "the same rim on every side";
        // With the sigma of about 3.39 checked in the test above, three sigma are about 10.2 px,
        // so 13 px out is past the end of the blur.
        EXPECT_EQ(alpha(r.center().x(), r.top() - 13), 0) << "the blur ends within three sigma";
        EXPECT_LT(alpha(r.left(), r.top()), top) << "rounded corners";
        h.route()->pop();
        settle();
        // The window would otherwise keep one anchor for each width. It goes only after the
        // popover has closed and settled.
        delete anchor;
    }
}

// The stretch pushes the anchor to the right, so its place depends on the window's width: 1000 -
// 10 - 80 = 910 at first and 1110 once the window is 1200 wide. The limits and the anchor are
// renewed at different moments, and both are checked.
TEST_F(PopoverTest, AResizeGivesNewLimitsAndAFreshAnchor) {
    auto* bar = new QWidget(&window);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(bar);
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(0, 0, 10, 0);
    lay->addStretch();
    auto* anchor = new QWidget(bar);
    anchor->setFixedSize(80, 30);
    lay->addWidget(anchor, 0, Qt::AlignTop);
    bar->show();
    // Runs the pending layout work, so the anchor is in its final place before it is measured.
    QCoreApplication::sendPostedEvents();
    const double before = anchor->mapTo(&window, QPoint(0, 0)).x();

    PopoverRequest req;
    req.context = anchor;
    req.bodyBuilder = filling;
    req.height = 900;
    PopoverHandle h = showPopover(req);
    settle();
    PopoverItem* item = itemOf(h);
    EXPECT_EQ(item->attachRect().left(), before);
    EXPECT_EQ(item->constraints().maxWidth, 1000);
    EXPECT_EQ(item->position()->panelRect().height(), 700);

    // The requested 900 is kept and cut anew, which is why the panel grows from 700 to 800 with
    // the window.
    window.resize(1200, 800);
    EXPECT_EQ(item->constraints().maxWidth, 1200) << "limits follow at once";
    EXPECT_EQ(item->position()->panelRect().height(), 800);
    QCoreApplication::processEvents();
    const double after = anchor->mapTo(&window, QPoint(0, 0)).x();
    // Without a real move of the anchor the next check would prove nothing.
    ASSERT_NE(after, before);
    EXPECT_EQ(item->attachRect().left(), after) << "the anchor is measured again after the frame";
    EXPECT_EQ(item->position()->panelRect().height(), 800);

    // An anchor that has gone keeps the last rectangle; the popover stays open.
    anchor->hide();
    window.resize(1100, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(item->attachRect().left(), after);
    EXPECT_FALSE(h.isDone());
}

// The preferred side is kept while the panel fits there, otherwise the opposite one is taken. The
// limits differ by one: reaching 0 exactly still fits at the top and left, but at the bottom and
// right the panel must end before the window's edge.
TEST(PopoverUtils, DirectionsForEachPreference) {
    const QSizeF win(1000, 700);
    const QRectF a(100, 300, 80, 30);
    using D = PopoverDirection;
    // 330 + 369 = 699 is under 700; one more pixel reaches the edge and flips the side.
    EXPECT_EQ(PopoverUtils::popoverDirection(a, {200, 369}, D::bottom, win), D::bottom);
    EXPECT_EQ(PopoverUtils::popoverDirection(a, {200, 370}, D::bottom, win), D::top);
    EXPECT_EQ(PopoverUtils::popoverDirection(a, {200, 300}, D::top, win), D::top);
    EXPECT_EQ(PopoverUtils::popoverDirection(a, {200, 301}, D::top, win), D::bottom);
    EXPECT_EQ(PopoverUtils::popoverDirection(a, {100, 10}, D::left, win), D::left);
    EXPECT_EQ(PopoverUtils::popoverDirection(a, {101, 10}, D::left, win), D::right);
    // The anchor's right side is at 180, so 819 ends at 999 and 820 would touch 1000.
    EXPECT_EQ(PopoverUtils::popoverDirection(a, {819, 10}, D::right, win), D::right);
    EXPECT_EQ(PopoverUtils::popoverDirection(a, {820, 10}, D::right, win), D::left);
}

// An arrow of no height must leave the outline as if there were no arrow, on either side.
TEST(PopoverPath, ZeroHeightArrowGivesTheRoundedRectangle) {
    const QRectF content(0, 0, 200, 100);
    for (PopoverDirection d : {PopoverDirection::bottom, PopoverDirection::top}) {
        const QRectF arrow(40, d == PopoverDirection::bottom ? 0 : 100, 24, 0);
        const QPainterPath p = PopoverPath::draw(d, arrow, content, 8);
        EXPECT_EQ(p.boundingRect(), content);
        EXPECT_TRUE(p.contains(QPointF(100, 50)));
        EXPECT_TRUE(p.contains(QPointF(52, 1))) << "no notch where the arrow sits";
        // The corner's arc is centred on (8, 8), about 10.6 away from this point and so beyond the
        // radius of 8.
        EXPECT_FALSE(p.contains(QPointF(0.5, 0.5))) << "rounded corner";
        EXPECT_FALSE(p.contains(QPointF(199.5, 99.5)));
    }
    // A real arrow points away from the panel.
    const QPainterPath withTip =
        PopoverPath::draw(PopoverDirection::bottom, QRectF(40, 0, 24, 10), QRectF(0, 10, 200, 100), 8);
    // The arrow's box runs from 40 to 64, which puts the tip at x 52. Near the top the arrow is
    // narrow, so 52 is inside while 42 is within the box but beside the arrow.
    EXPECT_TRUE(withTip.contains(QPointF(52, 2)));
    EXPECT_FALSE(withTip.contains(QPointF(42, 2)));
}
