// The select tool driven with synthetic pointer events on a design board at zoom 1: press, drag,
// record, marquee, hover, double click, select all and the frame's texts.
#include <QRawFont>
#include <QSignalSpy>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "core/event/dirty_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/utils/mouse_cursor_config.h"
#include "localization/string_ext.h"
#include "support/outline_compare.h"
#include "tools_fixture.h"

using fx::square;
using tfx::ToolsTest;

namespace select_test {

void expectRect(const std::optional<QRectF>& got, const QRectF& want, const char* what, double tolerance = 0.01) {
    ASSERT_TRUE(got.has_value()) << what;
    EXPECT_NEAR(got->left(), want.left(), tolerance) << what;
    EXPECT_NEAR(got->top(), want.top(), tolerance) << what;
    EXPECT_NEAR(got->width(), want.width(), tolerance) << what;
    EXPECT_NEAR(got->height(), want.height(), tolerance) << what;
}

std::shared_ptr<TextLayer> text(double x, double y, double w, double h, std::optional<double> fontSize = 64) {
    return std::make_shared<TextLayer>(fx::rectPath(x, y, w, h), fx::fillStyle(0xFF0000FF), QByteArray(), "Aclonica",
                                       fontSize, "Hi");
}

class SelectToolTest : public ToolsTest {
public:
    void SetUp() override {
        ToolsTest::SetUp();
        placeBoardAt({50, 40});
    }
    QRectF boardRect() { return *board->boardLayerBounds(); }
    // Takes away every design layer and overlay; the board's furniture stays.
    void clearDesign() {
        provider().removeWhere([](const LayerPtr& l) {
            return !dynamic_cast<FeatureLayer*>(l.get()) || dynamic_cast<NVOverlayer*>(l.get());
        });
        selector().resetAll();
    }
    std::size_t records() { return provider().undoStack.size(); }
    // The view moves as the wheel moves it: zoomed by `f` about `at`, or scrolled by `by`.
    void zoomView(double f, QPointF at) {
        gesture().gestureData->transform = Matrix4::scaling(f, f);
        LayerTransformOperation().applyCanvasScaleChange(at);
    }
    void scrollView(QPointF by) {
        gesture().gestureData->transform = Matrix4::translation(by.x(), by.y());
        LayerTransformOperation().applyCanvasScaleChange(QPointF(0, 0));
    }
};

// ---- press ----

TEST_F(SelectToolTest, APressOnAnEmptySpotEmptiesTheSelectionAndRemovesTheFrame) {
    auto s = square(200, 200, 100);
    put({s});
    select({s});
    ASSERT_TRUE(frameShown());
    hover({600, 600});
    press({600, 600});
    release();
    EXPECT_FALSE(selector().isSelected());
    EXPECT_FALSE(frameShown());
}

TEST_F(SelectToolTest, APressInAHandleOrRotateZoneKeepsTheSelectionAndTheDragActs) {
    struct Case {
        const char* name;
        QPointF at;  // nothing lies under it
        MouseHoverMode mode;
    };
    // Frame of the square (200..300): 199..301, handles 6 x 6 on its corners and edge middles.
    const Case cases[] = {{"top-left handle", {197, 197}, MouseHoverMode::scaleTopLeft},
                          {"rotate zone", {188, 188}, MouseHoverMode::rotateTopLeft}};
    for (const Case& c : cases) {
        clearDesign();
        auto s = square(200, 200, 100);
        put({s});
        select({s});
        app->hoverMode = MouseHoverMode::none;
        hover(c.at);
        EXPECT_EQ(app->hoverMode, c.mode) << c.name;
        press(c.at);
        EXPECT_EQ(selector().selected, LayerList({s})) << c.name;
        moveTo(c.at + QPointF(-40, 10), 2);
        release();
        EXPECT_NE(*s->boundingBox(), QRectF(200, 200, 100, 100)) << c.name << ": the drag changed the square";
    }
}

TEST_F(SelectToolTest, CtrlAddsTheTopMostLayerWithoutRebuildingTheFrameAtThePress) {
    auto a = square(200, 200, 50), b = square(400, 200, 50);
    put({a, b});
    select({a});
    const std::optional<QRectF> before = frame()->boundingBox();
    keys.press(Qt::Key_Control);
    press({425, 225});
    EXPECT_EQ(selector().selected, LayerList({a, b}));
    EXPECT_EQ(selector().mode, SelectorMode::multiple);
    EXPECT_EQ(frame()->boundingBox(), before) << "the press leaves the frame";
    release();
    keys.release(Qt::Key_Control);
    expectRect(frame()->targetBounds, QRectF(200, 200, 250, 50), "the release frames both");
}

TEST_F(SelectToolTest, InsideAMultipleFrameKeepsTheSelectionOutsideTakesWhatIsUnderThePointer) {
    auto a = square(200, 200, 50), b = square(300, 200, 50), c = square(600, 200, 50);
    put({a, b, c});
    select({a, b});
    hover({225, 225});
    press({225, 225});
    release();
    EXPECT_EQ(selector().selected, LayerList({a, b}));
    hover({625, 225});
    press({625, 225});
    release();
    EXPECT_EQ(selector().selected, LayerList({c}));
    EXPECT_EQ(selector().mode, SelectorMode::single);
}

TEST_F(SelectToolTest, ThePathTargetPicksTheInnermostShape) {
    auto inner = square(220, 220, 20), other = square(300, 300, 20);
    auto group = fx::container<GroupLayer>({inner, other});
    auto folder = fx::container({group});
    put({folder});
    paintBoard();
    selector().setTarget(SelectorTarget::path);
    press({230, 230});
    release();
    EXPECT_EQ(selector().selected, LayerList({inner}));

    selector().setTarget(SelectorTarget::folder);
    press({230, 230});
    release();
    EXPECT_EQ(selector().selected, LayerList({folder}));
}

TEST_F(SelectToolTest, ASecondPointerResetsAndLaterMovesAreIgnored) {
    auto s = square(200, 200, 100);
    put({s});
    press({250, 250}, 0);
    ASSERT_EQ(selector().selected, LayerList({s}));
    press({400, 400}, 1);
    EXPECT_FALSE(selector().isSelected());
    EXPECT_FALSE(frameShown());
    moveTo({300, 300}, 3, 0);
    EXPECT_EQ(*s->boundingBox(), QRectF(200, 200, 100, 100));
    release(0);
    EXPECT_EQ(records(), 0u);
}

// ---- drag ----

TEST_F(SelectToolTest, MovesStopAtTheBoardsLeftAndTopEdgesOnly) {
    const QRectF r = boardRect();
    struct Case {
        const char* name;
        QPointF by;
        QPointF topLeft;  // where the square ends, relative to the board's top-left
    };
    const Case cases[] = {
        {"left", {-400, 0}, {0, 160}},
        {"top", {0, -400}, {150, 0}},
        {"right", {r.width(), 0}, {150 + r.width(), 160}},
        {"bottom", {0, r.height()}, {150, 160 + r.height()}},
    };
    for (const Case& c : cases) {
        auto s = square(r.left() + 150, r.top() + 160, 100);
        put({s});
        press(s->boundingBox()->center());
        moveTo(s->boundingBox()->center() + c.by, 8);
        release();
        EXPECT_NEAR(s->boundingBox()->left() - r.left(), c.topLeft.x(), 0.01) << c.name;
        EXPECT_NEAR(s->boundingBox()->top() - r.top(), c.topLeft.y(), 0.01) << c.name;
        provider().remove(s);
    }
}

TEST_F(SelectToolTest, CrossingAScaleHandlesFixedPointMirrorsAndCrossingBackRestores) {
    board->ratioLocked = false;
    auto s = square(200, 200, 100);
    put({s});
    select({s});
    hover({301, 250});
    ASSERT_EQ(app->hoverMode, MouseHoverMode::scaleCenterRight);
    press({301, 250});
    moveTo({150, 250}, 1);
    expectRect(s->boundingBox(), QRectF(150, 200, 50, 100), "mirrored about the left edge");
    EXPECT_TRUE(s->inverseX);
    EXPECT_TRUE(gesture().inverseX);
    moveTo({260, 250}, 1);
    expectRect(s->boundingBox(), QRectF(200, 200, 60, 100), "back on the right side");
    EXPECT_FALSE(s->inverseX);
    release();
}

TEST_F(SelectToolTest, ScaleHandleTable) {
    struct Case {
        const char* name;
        bool locked;
        QPointF handle;
        QPointF to;
        QRectF result;
    };
    // The square 200..300; its frame's handles lie one unit outside it.
    const Case cases[] = {
        {"locked corner dragged straight down changes nothing", true, {300, 300}, {300, 380}, {200, 200, 100, 100}},
        {"locked top handle scales both axes", true, {250, 199}, {250, 100}, {150, 100, 200, 200}},
        {"free corner scales each axis", false, {300, 300}, {400, 350}, {200, 200, 200, 150}},
        {"within 0.01 display units of the fixed point an axis keeps its size", false, {300, 300},
         {200.5, 350}, {200, 200, 100, 150}},
        {"just past 0.01 display units it scales", false, {300, 300}, {201, 350}, {200, 200, 1, 150}},
    };
    for (const Case& c : cases) {
        clearDesign();
        board->ratioLocked = c.locked;
        auto s = square(200, 200, 100);
        put({s});
        select({s});
        app->hoverMode = MouseHoverMode::none;
        hover(c.handle);
        press(c.handle);
        moveTo(c.to, 1);
        release();
        expectRect(s->boundingBox(), c.result, c.name);
    }
}

// A selection smaller than the frame's least size has its handles off its edges: a handle dragged
// moves the edge it stands for as a large selection's handle does (to a unit beyond the pointer's
// travel, its handles lying a unit out), and the edge across stays.
TEST_F(SelectToolTest, EachHandleOfASmallSelectionMovesItsEdgeWithThePointer) {
    struct Case {
        const char* name;
        QPointF on;      // where on the frame, from its top-left, in frame sizes
        QPointF travel;  // of the pointer
        QRectF result;
    };
    // The square 200..220, in a frame of the least size, 180..240.
    const Case cases[] = {
        {"top", {0.5, 0}, {0, -30}, {200, 169, 20, 51}},
        {"bottom", {0.5, 1}, {0, 30}, {200, 200, 20, 51}},
        {"left", {0, 0.5}, {-30, 0}, {169, 200, 51, 20}},
        {"right", {1, 0.5}, {30, 0}, {200, 200, 51, 20}},
        {"top-left", {0, 0}, {-30, -10}, {169, 189, 51, 31}},
        {"bottom-right", {1, 1}, {30, 10}, {200, 200, 51, 31}},
        {"bottom, shrunk", {0.5, 1}, {0, -10}, {200, 200, 20, 11}},
        {"bottom, past the top", {0.5, 1}, {0, -50}, {200, 171, 20, 29}},
    };
    for (const Case& c : cases) {
        clearDesign();
        board->ratioLocked = false;
        auto s = square(200, 200, 20);
        put({s});
        select({s});
        const QRectF frameRect = frame()->bounds;
        ASSERT_EQ(frameRect, QRectF(180, 180, 60, 60)) << c.name;
        const QPointF grab(frameRect.left() + c.on.x() * frameRect.width(),
                           frameRect.top() + c.on.y() * frameRect.height());
        drag(grab, grab + c.travel);
        expectRect(s->boundingBox(), c.result, c.name);
    }
}

// A text's size is the height its letters are drawn at: a handle that stretches it sets the size
// by its vertical scale, whatever the lock.
TEST_F(SelectToolTest, ScalingTextSetsItsSizeByItsVerticalScale) {
    struct Case {
        const char* name;
        bool locked;
        std::optional<double> fontSize;
        QPointF to;  // from the bottom-right handle (301, 301), fixed point (200, 200)
        double expected;
    };
    const Case cases[] = {
        {"locked: larger", true, 64, {400, 400}, 128},
        {"locked: shrinking too", true, 64, {250, 250}, 32},
        {"free, taller", false, 64, {250, 400}, 128},
        {"free, shorter", false, 64, {400, 250}, 32},
        {"free, wider only: unchanged", false, 64, {400, 300}, 64},
        {"unset counts as 64", true, std::nullopt, {400, 400}, 128},
    };
    for (const Case& c : cases) {
        clearDesign();
        board->ratioLocked = c.locked;
        auto t = text(200, 200, 100, 100, c.fontSize);
        put({t});
        select({t});
        app->hoverMode = MouseHoverMode::none;
        hover({301, 301});
        ASSERT_EQ(app->hoverMode, MouseHoverMode::scaleBottomRight) << c.name;
        press({301, 301});
        moveTo(c.to, 1);
        release();
        EXPECT_NEAR(t->viewFontSize(), c.expected, 1e-6) << c.name;
    }
}

// ---- undo records ----

// The size input's record, undone after a frame scale's, returns the text to the size and outline
// it had.
TEST_F(SelectToolTest, ASizeInputUndoneAfterAFrameScaleReturnsTheTextToItsFormerSize) {
    board->ratioLocked = true;
    LayerTextOperation op;
    auto t = op.drawText(op.textDefaultData(nullptr, QPointF(200, 200)));
    ASSERT_TRUE(t);
    t->layerHelper.needsPlacement = false;
    const Path before = t->path;
    select({t});
    LayerTransformOperation().applySelectedLayerTransform(NVLayerProperty::fontSize, 100);
    select({t});
    const QPointF handle = frame()->targetBounds.bottomRight() + QPointF(1, 1);
    hover(handle);
    ASSERT_EQ(app->hoverMode, MouseHoverMode::scaleBottomRight);
    press(handle);
    moveTo(handle + QPointF(frame()->targetBounds.width(), frame()->targetBounds.height()), 2);
    release();
    ASSERT_EQ(records(), 3u) << "the text, its size and the scale";

    provider().undo();
    provider().undo();
    EXPECT_NEAR(t->fontSize(board->getScale()), 64, 1e-9);
    const QRawFont font(t->fontBytes, 64);
    ASSERT_TRUE(font.isValid());
    // Within a unit of the font's design grid.
    EXPECT_LE(testutil::maxPointDistance(t->path, before), 64 / font.unitsPerEm());
}

// What shows a layer's place, size and orientation: its bounds, the points of its outlines in
// order (a mirror or a turn puts each one elsewhere), the linear part of the matrix a text's
// outline or an image's picture is placed by, its angle, and the mirror state a drag left on it.
struct Pose {
    QRectF bounds;
    std::vector<QPointF> points;
    std::optional<std::array<double, 4>> placement;
    double angle = 0;
    bool inverseX = false;
    bool inverseY = false;
};

void collectPoints(const LayerData& l, std::vector<QPointF>& out) {
    const Path* path = nullptr;
    if (auto* image = dynamic_cast<const ImageLayer*>(&l)) path = &image->uiPath;
    else if (auto* shape = dynamic_cast<const ShapeLayer*>(&l)) path = &shape->path;
    if (path)
        for (const PathPoint& p : path->points()) out.emplace_back(p.x, p.y);
    for (const LayerPtr& c : l.children) collectPoints(*c, out);
}

Pose poseOf(const LayerData& l) {
    Pose pose{l.boundingBox().value_or(QRectF()), {}, std::nullopt, l.angle, l.inverseX, l.inverseY};
    collectPoints(l, pose.points);
    if (l.isTextLayer() || l.isImageLayer()) pose.placement = {l.matrix[0], l.matrix[1], l.matrix[4], l.matrix[5]};
    return pose;
}

// The pose on the board whatever the view: from the board's top-left, at zoom 1.
Pose poseOnBoard(const LayerData& l, const PaintingBoard& board) {
    const QPointF origin = board.boardLayerBounds()->topLeft();
    const double zoom = board.getScale();
    const auto onBoard = [&](const QPointF& p) { return (p - origin) / zoom; };
    Pose pose = poseOf(l);
    pose.bounds = QRectF(onBoard(pose.bounds.topLeft()), pose.bounds.size() / zoom);
    for (QPointF& p : pose.points) p = onBoard(p);
    if (pose.placement)
        for (double& entry : *pose.placement) entry /= zoom;
    return pose;
}

void expectPose(const Pose& got, const Pose& want, const std::string& what) {
    // A hundredth of a unit: far below a pixel, far above the rounding of float outlines.
    constexpr double place = 0.01;
    expectRect(got.bounds, want.bounds, what.c_str(), place);
    ASSERT_EQ(got.points.size(), want.points.size()) << what;
    for (std::size_t i = 0; i < got.points.size(); ++i) {
        const QPointF d = got.points[i] - want.points[i];
        if (std::abs(d.x()) <= place && std::abs(d.y()) <= place) continue;
        ADD_FAILURE() << what << ": point " << i << " at (" << got.points[i].x() << ", " << got.points[i].y()
                      << "), was (" << want.points[i].x() << ", " << want.points[i].y() << ")";
        break;
    }
    ASSERT_EQ(got.placement.has_value(), want.placement.has_value()) << what;
    if (got.placement) {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR((*got.placement)[i], (*want.placement)[i], 1e-6) << what << ": matrix entry " << i;
    }
    // Angles are kept to two decimals.
    EXPECT_NEAR(got.angle, want.angle, 0.005) << what << ": angle";
    EXPECT_EQ(got.inverseX, want.inverseX) << what << ": horizontal mirror flag";
    EXPECT_EQ(got.inverseY, want.inverseY) << what << ": vertical mirror flag";
}

void expectPose(const LayerData& l, const Pose& want, const std::string& what) { expectPose(poseOf(l), want, what); }

std::vector<Pose> posesOnBoard(const LayerList& layers, const PaintingBoard& board) {
    std::vector<Pose> out;
    for (const LayerPtr& l : layers) out.push_back(poseOnBoard(*l, board));
    return out;
}

void expectPosesOnBoard(const LayerList& layers, const PaintingBoard& board, const std::vector<Pose>& want,
                        const std::string& what) {
    for (std::size_t i = 0; i < layers.size(); ++i) expectPose(poseOnBoard(*layers[i], board), want[i], what);
}

// A scale drag that crosses its fixed point mirrors the layer; undo gives back its orientation as
// well as its size and place, and redo the mirrored layer, whatever the kind, with the view zoomed
// and scrolled in between.
TEST_F(SelectToolTest, UndoAndRedoOfAResizePastTheOppositeEdgeGiveBackTheOrientation) {
    // Every selection covers 200..360 x 200..320 where it shows; its frame's handles lie one unit
    // outside it.
    const auto rectangle = [] {
        return std::make_shared<ShapeLayer>(fx::rectPath(200, 200, 160, 120), fx::fillStyle(0xFFFF0000));
    };
    const auto one = [](std::function<LayerPtr()> make) { return [make] { return LayerList{make()}; }; };
    const auto textLayer = [] { return text(200, 200, 160, 120); };
    const auto image = [] {
        auto i = fx::imageLayer(160, 120);
        i->transform(Matrix4::translation(200, 200));
        return i;
    };
    // Two unlike parts, so a mirrored folder differs from the folder.
    const auto parts = [] {
        return LayerList{std::make_shared<ShapeLayer>(fx::rectPath(200, 200, 100, 60), fx::fillStyle(0xFFFF0000)),
                         std::make_shared<ShapeLayer>(fx::rectPath(300, 260, 60, 60), fx::fillStyle(0xFF0000FF))};
    };
    const auto folder = [parts] {
        const LayerList p = parts();
        return fx::container({p[0], p[1]});
    };
    // A hidden child beside the shown one: it is mirrored with the folder, about the box of what shows.
    const auto withHidden = [rectangle] {
        auto hidden = std::make_shared<ShapeLayer>(fx::rectPath(400, 200, 100, 100), fx::fillStyle(0xFF0000FF));
        hidden->setVisible(false);
        return fx::container({rectangle(), hidden});
    };
    // A rectangle turned by 30 degrees about its centre (280, 260), its bounds 160 x 120.
    const auto turned = [] {
        const double w = 160 * std::sqrt(3.0) - 120, h = 120 * std::sqrt(3.0) - 160;
        auto r = std::make_shared<ShapeLayer>(fx::rectPath(280 - w / 2, 260 - h / 2, w, h), fx::fillStyle(0xFFFF0000));
        r->transform(LayerMixin::effectiveTransform(LayerMixin::computeRotation(std::numbers::pi / 6), QPointF(280, 260)));
        return r;
    };
    struct Drag {
        const char* name;
        MouseHoverMode mode;
        QPointF handle;
        QPointF to;  // 100 past the opposite edge
        QRectF bounds;  // after the drag, the lock on
    };
    const Drag horizontal{"horizontally", MouseHoverMode::scaleCenterRight, {361, 260}, {100, 260},
                          {100, 222.5, 100, 75}};
    const Drag vertical{"vertically", MouseHoverMode::scaleBottomCenter, {280, 321}, {280, 100},
                        {640.0 / 3, 100, 400.0 / 3, 100}};
    const Drag corner{"past both edges", MouseHoverMode::scaleBottomRight, {361, 321}, {100, 100},
                      {100, 125, 100, 75}};
    const Drag leftward{"leftwards", MouseHoverMode::scaleCenterLeft, {199, 260}, {460, 260},
                        {360, 222.5, 100, 75}};
    struct Case {
        const char* kind;
        std::function<LayerList()> make;
        Drag drag;
    };
    const Case cases[] = {
        {"a rectangle", one(rectangle), horizontal},
        {"a rectangle", one(rectangle), vertical},
        {"a rectangle", one(rectangle), corner},
        {"a rectangle", one(rectangle), leftward},
        {"a text", one(textLayer), horizontal},
        {"a text", one(textLayer), vertical},
        {"an image", one(image), horizontal},
        {"an image", one(image), vertical},
        {"a folder", one(folder), horizontal},
        {"a folder", one(folder), vertical},
        {"a folder with a hidden child", one(withHidden), horizontal},
        {"a folder with a hidden child", one(withHidden), corner},
        {"a turned rectangle", one(turned), horizontal},
        {"a turned rectangle", one(turned), corner},
        {"two layers", parts, horizontal},
        {"two layers", parts, vertical},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.kind) + " scaled " + c.drag.name;
        clearDesign();
        provider().undoStack.clear();
        provider().redoStack.clear();
        placeBoardAt({50, 40});
        board->ratioLocked = true;
        const LayerList layers = c.make();
        for (const LayerPtr& l : layers) provider().addLayer(l, false);
        paintBoard();
        select(layers);
        const auto poses = [&] { return posesOnBoard(layers, *board); };
        const auto expectPoses = [&](const std::vector<Pose>& want, const std::string& when) {
            expectPosesOnBoard(layers, *board, want, name + ", " + when);
        };
        const std::vector<Pose> before = poses();
        app->hoverMode = MouseHoverMode::none;
        hover(c.drag.handle);
        ASSERT_EQ(app->hoverMode, c.drag.mode) << name;
        press(c.drag.handle);
        moveTo(c.drag.to, 4);
        release();
        ASSERT_EQ(records(), 1u) << name;
        expectRect(LayerMixin::computeBoundingBox(layers), c.drag.bounds, (name + ": dragged").c_str(), 0.01);
        const std::vector<Pose> dragged = poses();
        for (const Pose& p : dragged) ASSERT_TRUE(p.inverseX || p.inverseY) << name << ": the drag mirrored";

        zoomView(1.5, {500, 400});
        provider().undo();
        expectPoses(before, "undone after a zoom");
        scrollView({-70, 45});
        provider().redo();
        expectPoses(dragged, "redone after a scroll");
        zoomView(2.0 / 3, {300, 200});
        provider().undo();
        expectPoses(before, "undone again after a zoom");
    }
}

// A turn by the rotation zone in many small steps, or typed in the Rotate input, undone and redone
// again and again: the layers come back where they were and as they were turned, whatever the
// angle shown was rounded to on the way, with the view zoomed in the middle of the drag and
// scrolled before the undo.
TEST_F(SelectToolTest, UndoAndRedoOfATurnGiveBackThePlaceAndSize) {
    const auto rectangle = [] {
        return LayerList{std::make_shared<ShapeLayer>(fx::rectPath(200, 200, 266, 200), fx::fillStyle(0xFFFF0000))};
    };
    const auto textLayer = [] { return LayerList{text(200, 200, 266, 200)}; };
    const auto image = [] {
        auto i = fx::imageLayer(266, 200);
        i->transform(Matrix4::translation(200, 200));
        return LayerList{i};
    };
    // Unlike parts: the box of the turned folder is not the turned box.
    const auto parts = [] {
        return LayerList{std::make_shared<ShapeLayer>(fx::rectPath(200, 200, 160, 60), fx::fillStyle(0xFFFF0000)),
                         std::make_shared<ShapeLayer>(fx::rectPath(360, 260, 60, 140), fx::fillStyle(0xFF0000FF))};
    };
    const auto folder = [parts] {
        const LayerList p = parts();
        return LayerList{fx::container({p[0], p[1]})};
    };
    const auto group = [parts] {
        const LayerList p = parts();
        return LayerList{fx::container<GroupLayer>({p[0], p[1]})};
    };
    enum class Turn { drag, dragZoomedMidway, input };
    struct Case {
        const char* kind;
        std::function<LayerList()> make;
        Turn turn;
    };
    const Case cases[] = {
        {"a rectangle", rectangle, Turn::drag},
        {"a rectangle", rectangle, Turn::dragZoomedMidway},
        {"a rectangle", rectangle, Turn::input},
        {"a text", textLayer, Turn::drag},
        {"a text", textLayer, Turn::dragZoomedMidway},
        {"an image", image, Turn::drag},
        {"an image", image, Turn::dragZoomedMidway},
        {"a folder", folder, Turn::drag},
        {"a folder", folder, Turn::dragZoomedMidway},
        {"a folder", folder, Turn::input},
        {"a group", group, Turn::drag},
        {"a group", group, Turn::dragZoomedMidway},
        {"two layers", parts, Turn::drag},
        {"two layers", parts, Turn::dragZoomedMidway},
        {"two layers", parts, Turn::input},
    };
    const auto turnName = [](Turn t) {
        return t == Turn::drag ? " turned by a drag" : t == Turn::input ? " turned by the input" : " turned by a drag zoomed midway";
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.kind) + turnName(c.turn);
        clearDesign();
        provider().undoStack.clear();
        provider().redoStack.clear();
        const LayerList layers = c.make();
        for (const LayerPtr& l : layers) provider().addLayer(l, false);
        paintBoard();
        const auto poses = [&] { return posesOnBoard(layers, *board); };
        const auto expectPoses = [&](const std::vector<Pose>& want, const std::string& when) {
            expectPosesOnBoard(layers, *board, want, name + ", " + when);
        };
        const std::vector<Pose> before = poses();
        for (int round = 1; round <= 3; ++round) {
            const std::string nth = " (round " + std::to_string(round) + ")";
            select(layers);
            if (c.turn == Turn::input) {
                // More decimals than the field shows.
                LayerTransformOperation().applySelectedLayerTransform(NVLayerProperty::angle, 37.123456);
            } else {
                // From beyond the top-right handle, in the corner's rotation zone, down and left in
                // 90 steps of a degree or so each.
                const QPointF from = frame()->targetBounds.topRight() + QPointF(13, -13);
                app->hoverMode = MouseHoverMode::none;
                hover(from);
                ASSERT_EQ(app->hoverMode, MouseHoverMode::rotateTopRight) << name << nth;
                press(from);
                moveTo(from + QPointF(-45, 90), 45);
                if (c.turn == Turn::dragZoomedMidway) zoomView(round == 2 ? 2.0 / 3 : 1.5, from + QPointF(-200, 150));
                moveTo(from + QPointF(-90, 260), 45);
                release();
            }
            ASSERT_EQ(records(), 1u) << name << nth;
            const std::vector<Pose> turned = poses();
            ASSERT_GT(std::abs(turned[0].angle - before[0].angle), 10) << name << nth;

            scrollView({-35, 25});
            provider().undo();
            expectPoses(before, "undone" + nth);
            provider().redo();
            expectPoses(turned, "redone" + nth);
            provider().undo();
            expectPoses(before, "undone again" + nth);
        }
        // Another layer turned afterwards leaves them where they are.
        auto other = square(650, 500, 80);
        put({other});
        paintBoard();
        select({other});
        app->hoverMode = MouseHoverMode::none;
        hover({743, 487});
        ASSERT_EQ(app->hoverMode, MouseHoverMode::rotateTopRight) << name;
        press({743, 487});
        moveTo({700, 600}, 20);
        release();
        expectPoses(before, "another layer turned");
    }
}

TEST_F(SelectToolTest, OnlyARealEditLeavesAnUndoRecord) {
    struct Case {
        const char* name;
        std::function<void(SelectToolTest&, const std::shared_ptr<ShapeLayer>&)> gesture;
        std::size_t records;
    };
    const Case cases[] = {
        {"a click", [](SelectToolTest& t, const auto&) { t.drag({250, 250}, {250, 250}, 1); }, 0},
        {"a move of one unit", [](SelectToolTest& t, const auto&) { t.drag({250, 250}, {251, 250}, 1); }, 1},
        {"a half-unit move", [](SelectToolTest& t, const auto&) { t.drag({250, 250}, {250.4, 250}, 1); }, 0},
        {"a square turned by exactly 90 degrees",
         [](SelectToolTest& t, const auto& s) {
             t.select({s});
             // (188, 188) lies in the top-left rotate zone; a quarter turn about (250, 250) takes it to (312, 188).
             t.drag({188, 188}, {312, 188}, 1);
         },
         0},
        {"a pan with the hand tool",
         [](SelectToolTest& t, const auto&) {
             t.application().setSessionCategory(std::make_shared<CanvasDragSession>());
             t.drag({250, 250}, {350, 300}, 3);
         },
         0},
        {"a drag of a node-editing frame",
         [](SelectToolTest& t, const auto& s) {
             t.application().setSessionCategory(std::make_shared<LayerAnchorPointSession>());
             t.select({s});
             ASSERT_NE(std::dynamic_pointer_cast<NVAnchorPointOverlayer>(t.selector().overlay), nullptr);
             t.press({250, 250});
             t.moveTo({280, 250}, 2);
             t.release();
         },
         0},
    };
    for (const Case& c : cases) {
        clearDesign();
        provider().undoStack.clear();
        app->setSessionCategory(std::make_shared<SelectToolSession>());
        app->hoverMode = MouseHoverMode::none;
        selector().resetAll();
        auto s = square(200, 200, 100);
        put({s});
        c.gesture(*this, s);
        EXPECT_EQ(records(), c.records) << c.name;
    }
}

TEST_F(SelectToolTest, TheHandToolPansTheBoardAndReturnsToTheSelectTool) {
    auto s = square(200, 200, 100);
    put({s});
    const QRectF before = boardRect();
    app->setSessionCategory(std::make_shared<CanvasDragSession>());
    press({600, 600});
    moveTo({500, 550}, 5);
    const QPointF moved = boardRect().topLeft() - before.topLeft();
    EXPECT_NE(moved, QPointF(0, 0));
    expectRect(s->boundingBox(), QRectF(QPointF(200, 200) + moved, QSizeF(100, 100)), "the design moves with the board");
    release();
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_EQ(selector().target, SelectorTarget::folder);
    EXPECT_EQ(records(), 0u);
}

// ---- marquee ----

TEST_F(SelectToolTest, AMarqueeSelectsWhatItTouches) {
    struct Case {
        const char* name;
        QPointF from, to;
        int selected;  // how many of a, b
        SelectorMode mode;
    };
    const Case cases[] = {
        {"touching nothing", {600, 600}, {700, 700}, 0, SelectorMode::single},
        {"covering one partly and one fully", {180, 180}, {330, 260}, 2, SelectorMode::multiple},
    };
    for (const Case& c : cases) {
        clearDesign();
        selector().resetAll();
        auto a = square(200, 200, 50), b = square(300, 200, 50), hidden = square(210, 210, 20);
        hidden->setVisible(false);
        put({a, b, hidden});
        press(c.from);
        moveTo(c.to, 3);
        EXPECT_NE(selector().marquee, nullptr) << c.name;
        release();
        EXPECT_EQ(int(selector().selected.size()), c.selected) << c.name;
        EXPECT_EQ(selector().mode, c.mode) << c.name;
        EXPECT_EQ(selector().marquee, nullptr) << c.name;
        for (const LayerPtr& l : provider().layers)
            EXPECT_EQ(dynamic_cast<NVMultipleOverLayer*>(l.get()), nullptr) << c.name << ": the marquee is gone";
    }
}

// A scroll or a zoom of the view between the band's last move and the release: the release
// selects by the band from the press, where the view has taken it, to the pointer.
TEST_F(SelectToolTest, AMarqueeReleasedAfterAViewChangeSelectsFromThePressToThePointer) {
    struct Case {
        const char* name;
        std::function<void()> viewChange;
        std::vector<int> selected;  // which of the two squares, the one the band covers and one below it
    };
    const Case cases[] = {
        {"a scroll 150 up", [] { LayerTransformOperation().translateCanvasByAxis(Qt::Vertical, {330, 330}, -150); },
         {0, 1}},
        {"a zoom to half the size",
         [] { LayerTransformOperation().canvasTransform(Matrix4::scaling(0.5, 0.5), QPointF()); }, {0, 1}},
    };
    for (const Case& c : cases) {
        clearDesign();
        placeBoardAt({50, 40});
        const LayerPtr squares[] = {square(200, 200, 50), square(200, 400, 50)};
        put({squares[0], squares[1]});
        press({150, 150});
        moveTo({330, 330}, 3);
        c.viewChange();
        release();
        LayerList expected;
        for (int i : c.selected) expected.push_back(squares[i]);
        EXPECT_EQ(selector().selected, expected) << c.name;
    }
}

// ---- hover, cursors ----

// Nothing picked, no handle: a mode taken over the frame of a selection since dropped goes.
TEST_F(SelectToolTest, HoverWithNothingSelectedIsNone) {
    app->hoverMode = MouseHoverMode::scaleTopLeft;
    hover({197, 197});
    EXPECT_EQ(app->hoverMode, MouseHoverMode::none);
    EXPECT_FALSE(app->getMouseHoverCursor().has_value());
}

TEST_F(SelectToolTest, HoverPicksTheModeAndTheCursor) {
    struct Case {
        const char* name;
        QPointF at;
        MouseHoverMode mode;
        std::optional<Qt::CursorShape> cursor;  // absent: no cursor of its own
    };
    const Case cases[] = {
        {"top-left handle", {199, 199}, MouseHoverMode::scaleTopLeft, Qt::SizeFDiagCursor},
        {"top-right handle", {301, 199}, MouseHoverMode::scaleTopRight, Qt::SizeBDiagCursor},
        {"left edge handle", {199, 250}, MouseHoverMode::scaleCenterLeft, Qt::SizeHorCursor},
        {"bottom edge handle", {250, 301}, MouseHoverMode::scaleBottomCenter, Qt::SizeVerCursor},
        {"just outside a corner", {188, 188}, MouseHoverMode::rotateTopLeft, Qt::BitmapCursor},
        {"just outside the bottom-right corner", {312, 312}, MouseHoverMode::rotateBottomRight, Qt::BitmapCursor},
        {"inside the frame", {250, 250}, MouseHoverMode::none, std::nullopt},
        {"far away", {700, 700}, MouseHoverMode::none, std::nullopt},
    };
    auto s = square(200, 200, 100);
    put({s});
    select({s});
    for (const Case& c : cases) {
        hover(c.at);
        EXPECT_EQ(app->hoverMode, c.mode) << c.name;
        const std::optional<QCursor> cursor = app->getMouseHoverCursor();
        EXPECT_EQ(cursor.has_value(), c.cursor.has_value()) << c.name;
        if (cursor && c.cursor) { EXPECT_EQ(cursor->shape(), *c.cursor) << c.name; }
    }
}

// A press acts on the handle under it, whatever the pointer rested on before: the view scrolled
// under a pointer still since its hover (the tool driven with no repaint between), a finger's
// press elsewhere while the mouse rests on a handle, a pen's tap on a handle it never hovered.
TEST_F(SelectToolTest, APressActsOnTheHandleUnderItNotOnWhereThePointerRested) {
    struct Case {
        const char* name;
        std::optional<QPointF> rest;  // where the mouse hovered last
        std::function<void(SelectToolTest&)> between;
        PointerDeviceKind kind;
        QPointF at, travel;
        QRectF result;  // the square's bounds after the drag
    };
    // The square 200..300, its frame's top-left handle about 197..201; a handle dragged takes the
    // edge to the pointer.
    const Case cases[] = {
        {"the view scrolled under a still pointer, which is now inside the square", QPointF(197, 197),
         [](SelectToolTest& t) { t.scrollView({-60, -60}); }, PointerDeviceKind::mouse, {197, 197}, {49, 49},
         {189, 189, 100, 100}},
        {"a finger inside the square, the mouse on a handle", QPointF(197, 197), nullptr, PointerDeviceKind::touch,
         {250, 250}, {49, 0}, {249, 200, 100, 100}},
        {"a pen on the handle, never hovered", std::nullopt, nullptr, PointerDeviceKind::stylus, {197, 197},
         {-49, -49}, {148, 148, 152, 152}},
    };
    for (const Case& c : cases) {
        clearDesign();
        auto s = square(200, 200, 100);
        put({s});
        select({s});
        app->hoverMode = MouseHoverMode::none;
        if (c.rest) hover(*c.rest);
        if (c.between) c.between(*this);
        PointerEvent down = tfx::pointer(PointerPhase::down, c.at);
        down.kind = c.kind;
        handler().onPointerDown(down);
        PointerEvent move = tfx::pointer(PointerPhase::move, c.at + c.travel, PointerEvent::kPrimaryButton, c.travel);
        move.kind = c.kind;
        handler().onPointerMove(move);
        PointerEvent up = tfx::pointer(PointerPhase::up, c.at + c.travel, 0);
        up.kind = c.kind;
        handler().onPointerUp(up);
        // The handle's grab point lies within two units of the edge it moves.
        expectRect(s->boundingBox(), c.result, c.name, 2);
    }
}

// Only the select tool's press acts on a handle: with any other tool the frame left on the board
// gives no handle's mode nor its cursor, as the canvas asks again where the pointer rests.
TEST_F(SelectToolTest, OnlyTheSelectToolTakesAHandlesModeAndCursor) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<UserInterfaceSession>()> session;
        MouseHoverMode mode;
    };
    const Case cases[] = {
        {"select", [] { return std::make_shared<SelectToolSession>(); }, MouseHoverMode::scaleTopLeft},
        {"pen", [] { return std::make_shared<PenToolSession>(); }, MouseHoverMode::none},
        {"text", [] { return std::make_shared<TextEditSession>(); }, MouseHoverMode::none},
    };
    auto s = square(200, 200, 100);
    put({s});
    select({s});
    for (const Case& c : cases) {
        app->setSessionCategory(c.session());
        ASSERT_TRUE(frameShown()) << c.name;
        app->hoverMode = MouseHoverMode::none;
        LayerHandler::hoverAt({197, 197});
        EXPECT_EQ(app->hoverMode, c.mode) << c.name;
        EXPECT_EQ(app->getMouseHoverCursor().has_value(), c.mode != MouseHoverMode::none) << c.name;
    }
}

TEST(RotateCursor, IsTheImageWithItsHotSpotAtTheTopLeft) {
    MouseCursorConfig config;
    config._initMouseHoverTable();
    const std::optional<QCursor> c = config.cursorFor(MouseHoverMode::rotateBottomLeft);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->shape(), Qt::BitmapCursor);
    EXPECT_EQ(c->hotSpot(), QPoint(0, 0));
    EXPECT_FALSE(c->pixmap().isNull());
}

// ---- double click, select all ----

TEST_F(SelectToolTest, DoubleClickTable) {
    auto t = text(200, 200, 100, 40);
    auto s = square(400, 200, 50);
    put({t, s});

    select({t});
    std::vector<std::shared_ptr<const RefreshCanvasTextEvent>> heard;
    EventSubscription sub = eventBus().on<RefreshCanvasTextEvent>(
        [&](const std::shared_ptr<const RefreshCanvasTextEvent>& e) { heard.push_back(e); });
    handler().onDoubleTapDown();
    EXPECT_EQ(typeid(app->sessionCategory()), typeid(TextEditSession)) << "a text starts editing";
    testutil::drainEvents();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back()->textLayer, t);

    app->setSessionCategory(std::make_shared<SelectToolSession>());
    select({s});
    handler().onDoubleTapDown();
    EXPECT_FALSE(selector().isSelected()) << "another selection is emptied";
    EXPECT_FALSE(frameShown()) << "and loses its frame";
    EXPECT_EQ(selector().target, SelectorTarget::path);

    handler().onDoubleTapDown();
    EXPECT_EQ(selector().target, SelectorTarget::folder) << "with nothing selected, back to folders";
}

// The second press of a double click picks a folder, which draws its picture while a drag may
// follow, and the double click lets it go before the release: the release ends the picture, so a
// scroll moves the folder's shapes with the design.
TEST_F(SelectToolTest, AFolderLetGoByADoubleClickMovesWithTheViewAfterTheRelease) {
    auto inner = square(200, 200, 100);
    auto folder = std::make_shared<FolderLayer>();
    folder->addChild(inner);
    put({folder});
    paintBoard();
    for (const bool second : {false, true}) {
        press({250, 250});
        if (second) handler().onDoubleTapDown();
        release();
        paintBoard();
    }
    ASSERT_FALSE(selector().isSelected());
    const QRectF before = *inner->boundingBox();
    const QPointF corner = boardRect().topLeft();
    scrollView({0, -60});
    paintBoard();
    const QPointF moved = boardRect().topLeft() - corner;
    ASSERT_NE(moved, QPointF());
    expectRect(inner->boundingBox(), before.translated(moved), "the folder's shape");
    expectRect(folder->boundingBox(), before.translated(moved), "the folder");
}

TEST_F(SelectToolTest, SelectAllTakesEveryTopLevelDesignLayer) {
    auto a = square(200, 200, 50), b = square(300, 300, 50);
    put({a, b});
    handler().allFolderSelected();
    EXPECT_EQ(selector().selected.size(), 2u);
    EXPECT_EQ(selector().mode, SelectorMode::multiple);
    EXPECT_TRUE(frameShown());
}

TEST_F(SelectToolTest, CtrlAReachesSelectAllThroughTheToolBarAction) {
    std::vector<LayerToolBarAction> heard;
    EventSubscription sub = eventBus().on<LayerToolBarActionEvent>(
        [&](const std::shared_ptr<const LayerToolBarActionEvent>& e) { heard.push_back(e->action); });
    down(Qt::Key_Control);
    down(Qt::Key_A);
    testutil::drainEvents();
    EXPECT_EQ(heard, std::vector<LayerToolBarAction>({LayerToolBarAction::selectAll}));
}

// ---- texts of the frame ----

TEST(FrameTooltip, TextsInEachUnit) {
    struct Case {
        const char* name;
        std::optional<SelectorAction> action;
        LayerProperty property;
        double u;
        const char* unit;
        QString text;
    };
    auto prop = [](std::optional<double> w, std::optional<double> h, std::optional<double> x, std::optional<double> y,
                   std::optional<double> angle) {
        LayerProperty p;
        p.width = w;
        p.height = h;
        p.x = x;
        p.y = y;
        p.angle = angle;
        return p;
    };
    const double inch = 10808.0 / 150, mm = 10808.0 / 3810;
    const QString angle = StringExt::localString(QStringLiteral("ANGLE"));
    const Case cases[] = {
        {"move in inches", std::nullopt, prop(1, 1, inch * 1.5, inch * 2, 0), inch, "in", "X:1.50 in  Y:2.00 in"},
        {"move in mm", std::nullopt, prop(1, 1, mm * 25.4, mm * 3.125, 0), mm, "mm", "X:25.40 mm  Y:3.13 mm"},
        {"move, missing x and y", std::nullopt, prop(1, 1, std::nullopt, std::nullopt, 0), 2, "cm", "X:0.00 cm  Y:0.00 cm"},
        {"scale in px", SelectorAction::scale, prop(150, 75, 0, 0, 0), 0.75, "px", "W:200.00 px  H:100.00 px"},
        {"rotate", SelectorAction::rotate, prop(1, 1, 0, 0, 45.5), 1, "in", angle + ":45.50" + QChar(0xBA)},
        {"rotate without an angle", SelectorAction::rotate, prop(1, 1, 0, 0, std::nullopt), 1, "in",
         angle + ":_" + QChar(0xBA)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerHandler::frameTooltip(c.action, c.property, c.u, c.unit), c.text) << c.name;
}

TEST_F(SelectToolTest, AMoveSetsThePositionTextAndANewFrameShowsTheSize) {
    const double u = boardRect().width() / 150;
    auto s = square(boardRect().left() + u, boardRect().top() + 2 * u, u);
    put({s});
    press(s->boundingBox()->center());
    moveTo(s->boundingBox()->center() + QPointF(u / 2, 0), 1);
    ASSERT_TRUE(frame()->tooltip.has_value());
    EXPECT_EQ(*frame()->tooltip, "X:1.50 in  Y:2.00 in");
    release();
    EXPECT_EQ(LayerHandler::overLayerTooltip(), "W:1.00 in  H:1.00 in");
}

TEST_F(SelectToolTest, NothingHappensWithoutABoard) {
    auto s = square(200, 200, 100);
    put({s});
    select({s});
    // The output page before its board exists.
    app->setSessionCategory(std::make_shared<CanvasOutputSession>());
    ASSERT_EQ(app->paintingBoard(), nullptr);
    hover({250, 250});
    press({250, 250});
    moveTo({300, 300});
    release();
    handler().onDoubleTapDown();
    handler().allFolderSelected();
    EXPECT_TRUE(handler().hitTestLayer({250, 250}).empty());
    EXPECT_EQ(LayerHandler::overLayerTooltip(), "");
    EXPECT_EQ(*s->boundingBox(), QRectF(200, 200, 100, 100));
    EXPECT_EQ(selector().selected, LayerList({s}));
}

}  // namespace select_test
