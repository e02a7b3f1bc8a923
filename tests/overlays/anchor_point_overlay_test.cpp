// Node editing: handles per segment kind, picking, dragging and rebuilding the path (conic weights
// kept), pans, drawing, and the undo record of a drag.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/graphic/history/anchor_point_history.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/provider/layer_provider.h"
#include "support/test_util.h"
#include "support/build_paths.h"

namespace {

// The fill is plain black and there is no stroke. Tests that read the path back through the shape
// keep the returned pointer; others pass it straight to overlayOf.
std::shared_ptr<ShapeLayer> shapeOf(const Path& path) {
    return std::make_shared<ShapeLayer>(path, PathStyle{FillStyle::fromColor(Qt::black), std::nullopt});
}

// create builds the handles for the shape's current path. The overlay has to keep the shape alive
// itself, since several tests pass in a temporary and MoveThenCubic later reads o->shape->path.
std::shared_ptr<NVAnchorPointOverlayer> overlayOf(const std::shared_ptr<ShapeLayer>& shape) {
    auto overlay = std::make_shared<NVAnchorPointOverlayer>();
    overlay->create(shape);
    return overlay;
}

// Filters the overlay's children by dynamic cast and keeps their order, which is what lets the
// rectangle test compare handle i with corner i. A class derived from T would be collected too.
template <class T>
std::vector<std::shared_ptr<T>> handlesOf(const NVAnchorPointOverlayer& o) {
    std::vector<std::shared_ptr<T>> out;
    for (const LayerPtr& c : o.children)
        if (auto h = std::dynamic_pointer_cast<T>(c)) out.push_back(h);
    return out;
}

// Takes the position from the drawn path and not from pivot, so it shows where a handle really
// ended up after a transform. The cast is unchecked: the argument must be a ShapeLayer.
QPointF centreOf(const LayerPtr& handle) {
    return static_cast<const ShapeLayer&>(*handle).path.tightBounds().center();
}

// What the anchor tool does on a drag: the hits that share the first hit's class and pivot move.
void drag(NVAnchorPointOverlayer& overlay, const QPointF& from, const QPointF& by) {
    const LayerList hits = overlay.hitTestLayer(from);
    // A fatal assertion leaves only this helper, which is why drag returns void. The calling test
    // goes on and then reports the unmoved points as further failures.
    ASSERT_FALSE(hits.empty());
    const LayerPtr first = hits.front();
    for (const LayerPtr& h : hits)
        if (typeid(*h) == typeid(*first) && h->pivot == first->pivot) h->transform(Matrix4::translation(by.x(), by.y()));
    // The rebuild comes after the loop, once every coincident handle has moved, because it reads
    // the new path from the handle positions. The tests look at the shape's path only after this
    // call.
    overlay.updatePathSegments();
}

}  // namespace

TEST(AnchorPointOverlay, RectangleGetsFourAnchorsAtItsCornersAndNoControls) {
    Path rect;
    rect.moveTo(10, 10).lineTo(110, 10).lineTo(110, 60).lineTo(10, 60).close();
    auto shape = shapeOf(rect);
    auto o = overlayOf(shape);
    EXPECT_EQ(o->ancestorId, shape->id);
    // One entry per verb: a move, three lines and a close. The close entry adds no handle, so five
    // entries give only four children.
    EXPECT_EQ(o->verbDataList.size(), 5u);
    EXPECT_TRUE(dynamic_cast<ClosePathVerbData*>(o->verbDataList.back().get()));
    const auto anchors = handlesOf<AnchorShapeLayer>(*o);
    ASSERT_EQ(anchors.size(), 4u);
    EXPECT_EQ(o->children.size(), 4u);
    const QPointF corners[] = {{10, 10}, {110, 10}, {110, 60}, {10, 60}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(centreOf(anchors[i]).x(), corners[i].x(), 1e-4);
        EXPECT_NEAR(centreOf(anchors[i]).y(), corners[i].y(), 1e-4);
        // The pivot is compared with the corner itself, while the drawn centre gets a small
        // tolerance because it is worked out from the bounds of the ring's path.
        EXPECT_EQ(anchors[i]->pivot, corners[i]);
        EXPECT_EQ(anchors[i]->path.tightBounds().size(), QSizeF(10, 10));
        EXPECT_EQ(anchors[i]->pathStyle, LayerMixin::accentStrokeStyle());
    }
}

TEST(AnchorPointOverlay, HandlesOfCurvesCarryTheirRolesAndStyles) {
    Path p;
    p.moveTo(0, 0).quadTo(50, -40, 100, 0).conicTo(150, 40, 200, 0, 0.5f).cubicTo(220, -50, 280, -50, 300, 0);
    auto o = overlayOf(shapeOf(p));
    ASSERT_EQ(o->verbDataList.size(), 4u);
    auto tags = [](const PathVerbData& d) {
        std::vector<QString> t;
        // A handle without a tag is written as "-", so the conic's three untagged handles can be
        // compared in the same way as the tagged ones.
        for (const auto& h : d.shapeLayers) t.push_back(h->tag.value_or(QStringLiteral("-")));
        return t;
    };
    using V = std::vector<QString>;
    EXPECT_EQ(tags(*o->verbDataList[1]), (V{"line_0", "ctrl_0", "point_0"}));
    EXPECT_EQ(tags(*o->verbDataList[2]), (V{"-", "-", "-"}));
    // The cubic is the one curve here with an anchor on its start as well as its end. Its point_0
    // lies on (200, 0), where the conic's anchor already is.
    EXPECT_EQ(tags(*o->verbDataList[3]), (V{"point_0", "line_0", "ctrl_0", "line_1", "ctrl_1", "point_1"}));
    // Classes in build order of the quadratic and the conic: line, control point, anchor.
    for (int i : {1, 2}) {
        const auto& h = o->verbDataList[i]->shapeLayers;
        EXPECT_TRUE(dynamic_cast<ControlLineShapeLayer*>(h[0].get()));
        EXPECT_TRUE(dynamic_cast<ControlPointShapeLayer*>(h[1].get()));
        EXPECT_TRUE(dynamic_cast<AnchorShapeLayer*>(h[2].get()));
        EXPECT_EQ(h[0]->pathStyle, LayerMixin::accentStrokeStyle());
        EXPECT_EQ(h[1]->pathStyle, LayerMixin::accentFillStyle());
    }
    // The cubic's second control line runs from its end to its second control point.
    const Path& line1 = o->verbDataList[3]->shapeLayers[3]->path;
    EXPECT_EQ(line1.points().front(), (PathPoint{300, 0}));
    EXPECT_EQ(line1.points()[1], (PathPoint{280, -50}));
    // One anchor for the move, three handles each for the quadratic and the conic and six for the
    // cubic: 13 children, so control lines are children too.
    EXPECT_EQ(o->children.size(), 1u + 3u + 3u + 6u);
}

TEST(AnchorPointOverlay, PressPicksAnchorsAndControlPointsButNeverControlLines) {
    Path p;
    p.moveTo(0, 0).quadTo(100, 0, 100, 100);
    auto o = overlayOf(shapeOf(p));
    EXPECT_TRUE(o->hitTestLayer(QPointF(50, 0)).empty());  // middle of the control line
    EXPECT_TRUE(o->hitTest(QPointF(50, 0)));                // though the line is drawn there
    // (102, 2) is about 2.8 from the control point at (100, 0), and the control line ends at that
    // same point. A single hit shows that the line is left out even where both overlap.
    const LayerList ctrl = o->hitTestLayer(QPointF(102, 2));
    ASSERT_EQ(ctrl.size(), 1u);
    EXPECT_TRUE(dynamic_cast<ControlPointShapeLayer*>(ctrl[0].get()));
    // Hidden handles are not picked.
    ctrl[0]->setVisible(false);
    EXPECT_TRUE(o->hitTestLayer(QPointF(102, 2)).empty());
    EXPECT_TRUE(o->hitTestLayer(QPointF(300, 300)).empty());
}

TEST(AnchorPointOverlay, MoveThenCubicGivesTwoAnchorsOnTheStartThatMoveTogether) {
    Path p;
    p.moveTo(10, 10).cubicTo(40, -20, 80, -20, 110, 10);
    auto o = overlayOf(shapeOf(p));
    const LayerList hits = o->hitTestLayer(QPointF(10, 10));
    // One anchor comes from the move and one is the cubic's own point_0. Their equal pivots are
    // what make drag take both along; with different pivots the second would stay behind on (10,
    // 10).
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]->pivot, hits[1]->pivot);
    drag(*o, QPointF(10, 10), QPointF(5, 7));
    const std::vector<PathSegment> segs = o->shape->path.segments();
    // Segment 0 is the move and segment 1 the cubic, whose points run start, first control, second
    // control, end. The drag by (5, 7) takes the start from (10, 10) to (15, 17) and leaves the
    // other three alone.
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_NEAR(segs[0].points[0].x, 15, 1e-4);
    EXPECT_NEAR(segs[0].points[0].y, 17, 1e-4);
    EXPECT_EQ(segs[1].verb, PathVerb::Cubic);
    EXPECT_NEAR(segs[1].points[0].x, 15, 1e-4);
    EXPECT_EQ(segs[1].points[3], (PathPoint{110, 10}));
    EXPECT_EQ(segs[1].points[1], (PathPoint{40, -20}));
    // The cubic's first control line now starts at the moved anchor.
    const Path& line0 = o->verbDataList[1]->shapeLayers[1]->path;
    EXPECT_NEAR(line0.points().front().x, 15, 1e-4);
}

TEST(AnchorPointOverlay, CircleOfConicsKeepsEveryWeightAfterAnAnchorDrag) {
    Path circle;
    circle.addOval(QRectF(0, 0, 200, 200));
    // Taken before the drag as the reference for verbs and weights, because the rebuild replaces
    // the path inside the shape.
    const std::vector<PathSegment> before = circle.segments();
    auto shape = shapeOf(circle);
    auto o = overlayOf(shape);
    // The record must be in place before the drag, since the rebuild writes the new path into it.
    // It starts with the untouched path as origin and no new paths.
    o->pendingHistory = std::make_shared<AnchorPointHistory>(AnchorPointHistory::PathMap{{shape->id, shape->path}},
                                                            AnchorPointHistory::PathMap{});
    // The top point ends the first quarter and starts the second.
    drag(*o, QPointF(100, 0), QPointF(0, -30));
    const std::vector<PathSegment> after = shape->path.segments();
    ASSERT_EQ(after.size(), before.size());
    int conics = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].verb, before[i].verb);
        if (before[i].verb != PathVerb::Conic) continue;
        ++conics;
        // A conic's handles are a line, a control point and an anchor, so none of them holds the
        // weight. The rebuild has to carry it over from the old segment; otherwise the arcs would
        // change shape although no handle of theirs had moved.
        EXPECT_EQ(after[i].weight, before[i].weight);
        // A quarter circle as a conic has the weight cos 45°, about 0.7071.
        EXPECT_FLOAT_EQ(after[i].weight, float(std::sqrt(2.0) / 2));
    }
    // Guards the loop above, which would check no weight at all if the oval were built from other
    // curves.
    EXPECT_EQ(conics, 4);
    // Only the moved point changed (within single precision of the handle centres).
    std::vector<PathPoint> b = circle.points(), a = shape->path.points();
    ASSERT_EQ(a.size(), b.size());
    int moved = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The dragged point is recognised by its old place, (100, 0), in the untouched circle. The
        // same index in the rebuilt path must then hold y = 0 - 30 = -30.
        if (std::abs(b[i].x - 100) < 1e-3 && std::abs(b[i].y - 0) < 1e-3) {
            ++moved;
            EXPECT_NEAR(a[i].y, -30, 1e-3);
        } else {
            EXPECT_NEAR(a[i].x, b[i].x, 1e-3);
            EXPECT_NEAR(a[i].y, b[i].y, 1e-3);
        }
    }
    // A joint between two quarters is listed once in points(), so exactly one entry may match.
    // Zero would mean that the -30 check never ran.
    EXPECT_EQ(moved, 1);
    // The rebuild fed the pending record.
    ASSERT_EQ(o->pendingHistory->newPaths.size(), 1u);
    EXPECT_EQ(*o->pendingHistory->newPaths.at(shape->id), shape->path);
    // The origin entry must still equal the undragged circle. If the record shared its path with
    // the shape, the rebuild would have overwritten what undo needs.
    EXPECT_EQ(*o->pendingHistory->originPaths.at(shape->id), circle);
}

TEST(AnchorPointOverlay, PanMovesHandlesAndTheNextRebuildReadsThem) {
    Path p;
    p.moveTo(10, 10).lineTo(60, 10).quadTo(80, 40, 60, 70).close();
    auto shape = shapeOf(p);
    auto o = overlayOf(shape);
    o->transform(Matrix4::translation(100, 50));
    o->updatePathSegments();
    // The expected path is the original moved by the same offset, so its first point goes from
    // (10, 10) to (110, 60). The verbs must match as well, which shows that the closing verb
    // survives the rebuild.
    Path expected = p;
    expected.offset(100, 50);
    const auto a = shape->path.points(), e = expected.points();
    ASSERT_EQ(a.size(), e.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, e[i].x, 1e-3);
        EXPECT_NEAR(a[i].y, e[i].y, 1e-3);
    }
    EXPECT_EQ(shape->path.verbs(), expected.verbs());
    // A matrix holding NaN moves nothing.
    const QPointF c = centreOf(o->children[0]);
    o->transform(Matrix4::translation(std::nan(""), 0));
    // This also fails if the centre itself became NaN, because NaN compares unequal to every
    // number.
    EXPECT_EQ(centreOf(o->children[0]), c);
}

TEST(AnchorPointOverlayPixels, AnchorsAreHollowRingsAndControlPointsSolidDots) {
    Path p;
    // The half coordinates put each handle on the centre of a pixel: (180.5, 80.5) is the middle
    // of pixel (180, 80). That makes the exact colour checks below possible.
    p.moveTo(20.5f, 80.5f).quadTo(100.5f, 20.5f, 180.5f, 80.5f);
    auto o = overlayOf(shapeOf(p));
    QImage img(200, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    o->paint(painter, QSizeF(200, 100));
    painter.end();
    img.save(build_paths::binaryDir() + QStringLiteral("/overlays_anchor.png"));
    const QRgb accent = qRgb(91, 208, 216);
    EXPECT_EQ(img.pixel(180, 80), qRgb(255, 255, 255));  // inside the end anchor's ring
    int ringRed = 255;  // the darkest pixel where the ring (radius 5) crosses the row
    for (int x = 183; x <= 187; ++x) ringRed = std::min(ringRed, qRed(img.pixel(x, 80)));
    // Red is 255 on white and 91 in the accent colour, so a value under 160 means that the ring
    // covers more than half of that pixel. With radius 5 it crosses the row at 185.5, inside the
    // scanned range.
    EXPECT_LT(ringRed, 160);
    EXPECT_EQ(img.pixel(100, 20), accent);               // the control dot's centre
    // Three pixels right of the centre is still full accent, which tells a filled dot from a
    // hollow ring.
    EXPECT_EQ(img.pixel(103, 20), accent);
    EXPECT_LT(qRed(img.pixel(15, 80)), 160);              // the move's ring on the start
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 255, 255));
    // The control line from the start to the control point.
    EXPECT_NE(img.pixel(60, 50), qRgb(255, 255, 255));
}

TEST(AnchorPointHistoryRecord, UndoAndRedoPutTheRecordedPathsBack) {
    Path before, after;
    before.addRect(QRectF(0, 0, 10, 10));
    after.addRect(QRectF(0, 0, 20, 10));
    auto shape = shapeOf(after);
    LayerProvider provider;
    provider.layers.push_back(shape);
    // The first map holds the paths that undo puts back, the second those for redo. "gone" and
    // "absent" name layers that the provider does not have, and both directions must step over
    // them.
    AnchorPointHistory record({{shape->id, before}, {QStringLiteral("gone"), before}},
                              {{shape->id, after}, {QStringLiteral("absent"), std::nullopt}});
    std::vector<std::shared_ptr<const LayerTreeDirtyEvent>> heard;
    EventSubscription sub = eventBus().on<LayerTreeDirtyEvent>([&](const auto& e) { heard.push_back(e); });
    record.undo(provider);
    EXPECT_EQ(shape->path, before);
    // The path is checked right after undo, but the event is waited for, because it may arrive
    // only after undo has returned.
    ASSERT_TRUE(testutil::waitUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard[0]->type, LayerTreeOperation::clearCaches);
    ASSERT_TRUE(heard[0]->layerDataList.has_value());
    EXPECT_EQ(*heard[0]->layerDataList, LayerTreeDirtyEvent::LayerList{shape});  // the missing id is not listed
    record.redo(provider);
    EXPECT_EQ(shape->path, after);
    // An absent path is passed over.
    AnchorPointHistory empty({{shape->id, std::nullopt}}, {});
    empty.undo(provider);
    EXPECT_EQ(shape->path, after);
}

TEST(AnchorPointHistoryRecord, UndoWhileNodeEditingReturnsToTheSelectTool) {
    // undo receives only the provider, so the record can reach the tool state only through the
    // registered instance. It therefore has to be registered before undo runs.
    Application::registerInstance(std::make_unique<Application>(nullptr));
    Application& app = *Application::instance();
    app.setSessionCategory(std::make_shared<LayerAnchorPointSession>());
    auto shape = shapeOf(Path().addRect(QRectF(0, 0, 5, 5)));
    LayerProvider provider;
    provider.layers.push_back(shape);
    AnchorPointHistory record({{shape->id, Path().addRect(QRectF(0, 0, 1, 1))}}, {});
    record.undo(provider);
    EXPECT_TRUE(app.isSelectSession());
    EXPECT_EQ(static_cast<SelectToolSession&>(app.sessionCategory()).target, SelectorTarget::folder);
    // Takes the test's application out of the global slot so that later tests do not find it. The
    // reference app must not be used after this.
    Application::registerInstance(nullptr);
}

TEST(AnchorPointOverlay, ControlLineOfTheNextCurveFollowsAMovedAnchor) {
    Path p;
    p.moveTo(0, 0).lineTo(50, 0).quadTo(100, 0, 100, 50);
    auto shape = shapeOf(p);
    auto o = overlayOf(shape);
    // A quadratic has no anchor on its own start, so the only handle picked here is the end anchor
    // of the line. The curve's start has to follow from the segment before it.
    drag(*o, QPointF(50, 0), QPointF(0, 20));  // the line's end, where the curve starts
    const std::vector<PathSegment> segs = shape->path.segments();
    EXPECT_EQ(segs[1].points[1], (PathPoint{50, 20}));
    EXPECT_EQ(segs[2].points[0], (PathPoint{50, 20}));
    EXPECT_EQ(segs[2].points[1], (PathPoint{100, 0}));  // the control point stays
    // Entry 2 is the quadratic and its handle 0 the control line. It must start at the moved
    // anchor (50, 20) and still end at the unmoved control point.
    const Path& line0 = o->verbDataList[2]->shapeLayers[0]->path;
    EXPECT_EQ(line0.points().front(), (PathPoint{50, 20}));
    EXPECT_EQ(line0.points()[1], (PathPoint{100, 0}));
}
