/*
 * Checks the bookkeeping behind a board's selection and gestures without a board: layers are built
 * in memory and handed straight to a fresh SelectProvider, whose list and answers are then read
 * back. Adding a layer changes two places, the provider's list and the layer's own layerHelper, so
 * several cases look at both. The mode decides whether an addition replaces or joins the
 * selection, so it is set before the adding when several layers are wanted. Nothing is painted, so
 * the paint indices that fix the expected order are set by hand. The gesture case fills a
 * provider, disposes it and reads what is left.
 */
#include <gtest/gtest.h>

#include "support/board_fixtures.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/provider/gesture_provider.h"
#include "core/provider/select_provider.h"

using fx::square;

namespace {

// A shape painted at position n of the last paint.
std::shared_ptr<ShapeLayer> painted(std::int64_t n) {
    // With the default side of 10, painted(1) covers x 20 to 30 and painted(2) covers 40 to 50, so
    // neighbours never touch.
    auto s = square(double(n) * 20, 0);
    s->paintIndex = n;
    return s;
}

TEST(SelectProviderTest, SingleModeKeepsOnlyTheLastAddedLayer) {
    // No mode or target is set here: the case relies on a fresh provider being in single mode.
    SelectProvider sel;
    auto a = painted(1), b = painted(2);
    sel.addLayer(a);
    sel.addLayer(b);
    EXPECT_EQ(sel.selected, LayerList({b}));
    EXPECT_FALSE(a->layerHelper.selected);
    EXPECT_TRUE(b->layerHelper.selected);
    EXPECT_FALSE(b->layerHelper.selectedStroke) << "no highlight with target folder";
}

TEST(SelectProviderTest, ASelectedContainerSwallowsItsMembersInEitherOrder) {
    for (bool folderFirst : {true, false}) {
        SelectProvider sel;
        sel.mode = SelectorMode::multiple;
        auto member = painted(2);
        auto folder = fx::container({member});
        folder->paintIndex = 1;
        // A selected container stands for its members, so a member that comes later is refused,
        // and one already selected is dropped when its folder arrives.
        if (folderFirst) {
            sel.addLayer(folder);
            sel.addLayer(member);
        } else {
            sel.addLayer(member);
            sel.addLayer(folder);
        }
        EXPECT_EQ(sel.selected, LayerList({folder})) << "folder first: " << folderFirst;
    }
}

TEST(SelectProviderTest, SelectionIsInPaintOrderWithoutDuplicates) {
    SelectProvider sel;
    sel.mode = SelectorMode::multiple;
    auto s3 = painted(1), s1 = painted(2), s2 = painted(3);
    sel.addLayer(s2);
    sel.addLayer(s1);
    sel.addLayer(s3);
    sel.addLayer(s1);
    // Added with indices 3, 2, 1, 2, the layers come out as 1, 2, 3: the order follows paintIndex,
    // not the sequence of calls, and the second s1 changes nothing.
    EXPECT_EQ(sel.selected, LayerList({s3, s1, s2}));
    EXPECT_EQ(sel.firstLayer(), s3);
    EXPECT_EQ(sel.lastLayer(), s2);
}

TEST(SelectProviderTest, PathTargetHighlightsShapesOnly) {
    SelectProvider sel;
    sel.setTarget(SelectorTarget::path);
    sel.mode = SelectorMode::multiple;
    auto s = painted(1);
    auto image = std::make_shared<ImageLayer>(fx::solidImage(2, 2, 0xFF000000), QByteArray());
    sel.addLayer(s);
    sel.addLayer(image);
    // Asserted rather than expected, because the next line dereferences the stroke.
    ASSERT_TRUE(s->layerHelper.selectedStroke);
    EXPECT_EQ(s->layerHelper.selectedStroke->color(), kDefaultHightLightStroke().color());
    EXPECT_FALSE(image->layerHelper.selectedStroke);
}

TEST(SelectProviderTest, RemovingReplacingAndResetting) {
    SelectProvider sel;
    sel.mode = SelectorMode::multiple;
    auto a = painted(1), b = painted(2), c = painted(3);
    sel.replaceAllLayers({a, b, c});
    EXPECT_EQ(sel.selected.size(), 3u);
    sel.removeLayer(b);
    EXPECT_FALSE(b->layerHelper.selected);
    // The two removals differ: removeLayer also clears the layer's own flag, while removeLayers
    // only drops the entries its predicate matches. A caller that needs the flag cleared has to do
    // that itself.
    sel.removeLayers([&](const LayerPtr& l) { return l == c; });
    EXPECT_TRUE(c->layerHelper.selected) << "removeLayers leaves the selected state";
    EXPECT_EQ(sel.selected, LayerList({a}));

    sel.mode = SelectorMode::single;
    sel.replaceAllLayers({a, b});
    EXPECT_EQ(sel.selected, LayerList({b})) << "single mode keeps the last one";

    // resetSelectedPath empties the selection but leaves the overlay; it takes resetAll below to
    // drop that too.
    sel.overlay = bfx::frame(QRectF(0, 0, 1, 1));
    sel.resetSelectedPath();
    EXPECT_TRUE(sel.overlay);
    // The state is moved away from its fresh values first, so that resetAll has something to clear
    // in each place checked afterwards.
    sel.marquee = std::make_shared<NVMultipleOverLayer>(Path(), PathStyle());
    sel.selectedNodes.push_back(a);
    sel.mode = SelectorMode::multiple;
    sel.target = SelectorTarget::path;
    sel.addLayer(a);
    sel.resetAll();
    EXPECT_FALSE(sel.isSelected());
    EXPECT_FALSE(a->layerHelper.selected);
    EXPECT_FALSE(sel.overlay || sel.marquee);
    EXPECT_TRUE(sel.selectedNodes.empty());
    EXPECT_EQ(sel.mode, SelectorMode::single);
    EXPECT_EQ(sel.target, SelectorTarget::folder);

    sel.addLayer(a);
    // The second argument decides whether a change of target empties the selection: false keeps
    // the layer here, and leaving the argument out clears it in the next call.
    sel.setTarget(SelectorTarget::path, false);
    EXPECT_TRUE(sel.isSelected());
    sel.setTarget(SelectorTarget::folder);
    EXPECT_FALSE(sel.isSelected());
}

// The enable rules over one table of selections.
TEST(SelectProviderTest, CommandEnableRules) {
    // Layers come from calls and are not shared between rows, because selecting a layer changes
    // the layer itself and would carry over to the next row.
    auto image = [] { return std::make_shared<ImageLayer>(fx::solidImage(2, 2, 0xFF000000), QByteArray()); };
    auto pair = [&] {
        auto f = fx::container({square(0, 0), image()});
        // With this flag set, a folder of two children is expected not to offer ungrouping,
        // although the folder of two shapes does.
        f->bitmapPair = true;
        return f;
    };
    auto text = [] {
        return std::make_shared<TextLayer>(fx::rectPath(0, 0, 5, 5), fx::fillStyle(0xFF000000), QByteArray(),
                                           QStringLiteral("Abel"), 64.0, QStringLiteral("A"));
    };
    struct Case {
        const char* name;
        LayerList layers;
        // In these rows grouping is on for two layers or a lone text, and intersecting is off just
        // for a single shape, bare or in a folder. The boolean commands are off once an image is
        // found, even two folders down. An empty selection leaves the last two rules on.
        bool group, ungroup, intersect, boolean;
    };
    const Case cases[] = {
        {"nothing", {}, false, false, true, true},
        {"one shape", {square(0, 0)}, false, false, false, true},
        {"one image", {image()}, false, false, true, false},
        {"folder of one shape", {fx::container({square(0, 0)})}, false, false, false, true},
        {"folder of two shapes", {fx::container({square(0, 0), square(1, 1)})}, false, true, true, true},
        {"empty folder", {fx::container({})}, false, false, true, true},
        {"image with outline", {pair()}, false, false, true, false},
        {"two shapes", {square(0, 0), square(1, 1)}, true, false, true, true},
        {"one text", {text()}, true, false, true, true},
        {"shape and folder with image", {square(0, 0), fx::container({fx::container({image()})})}, true, false, true, false},
    };
    for (const Case& c : cases) {
        SelectProvider sel;
        // The two-layer rows need this: in single mode the second addition would push out the
        // first, and grouping would no longer be checked on a pair.
        sel.mode = SelectorMode::multiple;
        for (const LayerPtr& l : c.layers) sel.addLayer(l);
        EXPECT_EQ(sel.layerGroupEnable(), c.group) << c.name;
        EXPECT_EQ(sel.layerUngroupEnable(), c.ungroup) << c.name;
        EXPECT_EQ(sel.booleanIntersectEnable(), c.intersect) << c.name;
        EXPECT_EQ(sel.boolEnable(), c.boolean) << c.name;
    }
}

TEST(SelectProviderTest, TextKindsAreToldApart) {
    SelectProvider sel;
    auto text = std::make_shared<TextLayer>(fx::rectPath(100, 50, 20, 10), fx::fillStyle(0xFF000000), QByteArray(),
                                            QStringLiteral("Abel"), 64.0, QStringLiteral("A"));
    sel.addLayer(text);
    EXPECT_EQ(sel.selectedTextLayer(), text);
    EXPECT_TRUE(sel.isSelectedTextLayer());
    EXPECT_FALSE(sel.singleShapeLayerSelected()) << "a text is not a plain shape";
    // The argument is the origin that positions are measured from: the text starts at x 100, so
    // 100 - 10 gives 90, while the width stays 20.
    auto p = sel.getSelectedLayerProperty(QPointF(10, 20));
    ASSERT_TRUE(std::dynamic_pointer_cast<TextLayerProperty>(p));
    EXPECT_EQ(p->x, 90);
    EXPECT_EQ(p->width, 20);
    // The provider is still in single mode, so the square replaces the text instead of joining it.
    sel.addLayer(square(0, 0));
    EXPECT_EQ(sel.selectedTextLayer(), nullptr);
    EXPECT_FALSE(sel.isSelectedTextLayer());
}

TEST(SelectProviderTest, SelectedColour) {
    SelectProvider sel;
    auto stroked = std::make_shared<ShapeLayer>(fx::rectPath(0, 0, 5, 5), fx::strokeStyle(0xFF112233, 1));
    sel.addLayer(stroked);
    EXPECT_EQ(sel.getSelectedPathStyleColor(), QColor(0x11, 0x22, 0x33));
    auto filled = square(0, 0, 10, PathStyle{FillStyle::fromColor(QColor(1, 2, 3)), StrokeStyle::fromColor(QColor(9, 9, 9), 1)});
    sel.addLayer(filled);
    EXPECT_EQ(sel.getSelectedPathStyleColor(), QColor(1, 2, 3)) << "the fill wins over the stroke";

    auto folder = fx::container({square(0, 0), square(1, 1)});
    folder->strokeColor = QColor(4, 5, 6);
    sel.addLayer(folder);
    EXPECT_EQ(sel.getSelectedPathStyleColor(), QColor(4, 5, 6)) << "a folder without fill colour shows its stroke colour";

    sel.mode = SelectorMode::multiple;
    // The folder is still selected and the filled square joins it, so no one colour speaks for the
    // selection.
    sel.addLayer(filled);
    EXPECT_EQ(sel.getSelectedPathStyleColor(), std::nullopt) << "two layers in multiple mode";
    sel.resetSelectedPath();
    // With the selection emptied and one layer put back, a colour is given again.
    sel.addLayer(stroked);
    EXPECT_EQ(sel.getSelectedPathStyleColor(), QColor(0x11, 0x22, 0x33));
}

TEST(SelectProviderTest, PropertiesOfOneImageAreItsBoundsFromTheOrigin) {
    SelectProvider sel;
    auto image = std::make_shared<ImageLayer>(fx::solidImage(200, 200, 0xFF000000), QByteArray());
    // The pixels start at (0, 0) and the move takes them to (100, 50); seen from (10, 20) that is
    // (90, 30), with the size unchanged.
    image->transform(Matrix4::translation(100, 50));
    sel.addLayer(image);
    auto p = sel.getSelectedLayerProperty(QPointF(10, 20));
    ASSERT_TRUE(p);
    EXPECT_TRUE(std::dynamic_pointer_cast<ShapeLayerProperty>(p));
    EXPECT_EQ(p->width, 200);
    EXPECT_EQ(p->height, 200);
    EXPECT_EQ(p->x, 90);
    EXPECT_EQ(p->y, 30);
    // An empty selection gives a null pointer, so a caller has to test the result before reading
    // it.
    sel.resetSelectedPath();
    EXPECT_EQ(sel.getSelectedLayerProperty(QPointF()), nullptr);
}

// A shape's measures kept from its last move go stale when a scroll or a zoom moves it while it
// is hidden or out of the tree: the fields show what it measures now.
TEST(SelectProviderTest, PropertiesOfAShapeAreItsBoundsNowAndOfSeveralTheirUnionAndTheFrame) {
    SelectProvider sel;
    auto s = square(0, 0);
    // These figures disagree with the square's real 10 by 10 at (0, 0): if they were used, the
    // width would read 7 instead of 10.
    s->snapshot.width = 7;
    s->snapshot.height = 8;
    s->snapshot.x = 30;
    s->snapshot.y = 40;
    s->angle = 15;
    sel.addLayer(s);
    auto p = sel.getSelectedLayerProperty(QPointF(10, 10));
    EXPECT_EQ(p->width, 10);
    EXPECT_EQ(p->height, 10);
    EXPECT_EQ(p->x, -10);
    EXPECT_EQ(p->angle, 15);

    sel.mode = SelectorMode::multiple;
    // The squares span (0, 0) to (10, 10) and (50, 60) to (60, 70), so their union is 60 by 70
    // from (0, 0), and x is 0 - 10 = -10.
    auto other = square(50, 60, 10);
    sel.addLayer(other);
    auto frame = bfx::frame(QRectF(0, 0, 60, 70));
    // The first square has an angle of 15, so a reading of 33 can only come from the frame.
    frame->angle = 33;
    sel.overlay = frame;
    auto many = sel.getSelectedLayerProperty(QPointF(10, 10));
    // typeid compares the exact class; a cast to the base would also accept the property types
    // derived from it.
    EXPECT_EQ(typeid(*many), typeid(LayerProperty));
    EXPECT_EQ(many->width, 60);
    EXPECT_EQ(many->height, 70);
    EXPECT_EQ(many->x, -10);
    EXPECT_EQ(many->angle, 33) << "the frame's angle, not a layer's";
}

TEST(GestureProviderTest, FreshStateFingersAndDispose) {
    GestureProvider g;
    // This refers to the object behind gestureData, so changes made through g further down are
    // seen in d.
    const GestureData& d = *g.gestureData;
    EXPECT_FALSE(d.isMultipleFinger());
    EXPECT_TRUE(d.transform.isIdentity());
    EXPECT_EQ(d.rulerStep, 100);
    EXPECT_EQ(d.rulerScreenStep, 100);

    g.gestureData->pointers.insert(1);
    g.gestureData->pointers.insert(2);
    EXPECT_TRUE(d.isMultipleFinger());
    g.gestureData->pointers.clear();
    EXPECT_FALSE(d.isMultipleFinger());

    // The fields get values unlike their cleared ones, so a field that dispose passed over would
    // fail its check.
    g.scalePivot = QPointF(1, 2);
    g.inverseX = g.inverseY = true;
    g.originBoundsMap.insert("a", QRectF(0, 0, 1, 1));
    g.newBoundsMap.insert("a", QRectF(0, 0, 2, 2));
    g.originRotateMap.insert("a", 1);
    g.newRotateMap.insert("a", 2);
    g.originInverseMap.insert("a", std::pair(true, false));
    g.newInverseMap.insert("a", std::pair(false, true));
    g.turn = 0.5;
    g.viewSincePress = Matrix4::scaling(2, 2);
    g.mousePos = QPointF(5, 5);
    g.scaleBounds = QRectF(0, 0, 3, 3);
    g.lastScale = 1.5;
    g.downPosition = QPointF(9, 9);
    // 7 differs from the starting 100, so putting gestureData back to its fresh state would be
    // noticed.
    g.gestureData->rulerStep = 7;
    g.dispose();
    EXPECT_FALSE(g.scalePivot || g.inverseX || g.inverseY);
    EXPECT_TRUE(g.originBoundsMap.empty() && g.newBoundsMap.empty());
    EXPECT_TRUE(g.originRotateMap.empty() && g.newRotateMap.empty());
    EXPECT_TRUE(g.originInverseMap.isEmpty() && g.newInverseMap.isEmpty());
    EXPECT_FALSE(g.turn);
    EXPECT_TRUE(g.viewSincePress.isIdentity());
    EXPECT_FALSE(g.mousePos || g.scaleBounds || g.lastScale);
    EXPECT_EQ(g.downPosition, QPointF(0, 0));
    EXPECT_EQ(g.gestureData->rulerStep, 7) << "the view state survives";
}

}  // namespace

namespace {
// Selecting everything at once gives what adding the layers one by one gives, also for large
// selections where containers swallow their members.
TEST(SelectProviderTest, ReplacingWithManyLayersMatchesAddingThemOneByOne) {
    LayerList all;
    std::int64_t n = 0;
    for (int g = 0; g < 50; ++g) {
        LayerList members;
        // ++n gives each layer its own index: the first group takes 1 to 40 and its folder 41, the
        // next group starts at 42.
        for (int i = 0; i < 40; ++i) members.push_back(painted(++n));
        auto folder = fx::container({});
        for (const auto& m : members) folder->addChild(m);
        folder->paintIndex = ++n;
        // Members go in ahead of their folder, so adding one by one has to drop 40 selected layers
        // each time a folder arrives.
        all.insert(all.end(), members.begin(), members.end());
        if (g % 2 == 0) all.push_back(folder);  // half the containers are selected with their members
    }
    for (int i = 0; i < 500; ++i) all.push_back(painted(++n));

    SelectProvider batch;
    batch.mode = SelectorMode::multiple;
    batch.replaceAllLayers(all);

    SelectProvider single;
    single.mode = SelectorMode::multiple;
    for (const auto& l : all) single.addLayer(l);

    EXPECT_EQ(batch.selected, single.selected);
    // 25 folders replace their members and the other 25 groups keep 40 each: 25 + 1000 + 500 =
    // 1525. The count is checked too, since two equal lists could both be wrong.
    EXPECT_EQ(batch.selected.size(), 25u + 25u * 40u + 500u);

    SelectProvider one;  // single mode: each addition replaces the previous one
    one.replaceAllLayers(all);
    EXPECT_EQ(one.selected, LayerList({all.back()}));
}
}  // namespace
