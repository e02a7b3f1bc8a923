#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/graphic/layer/feature/feature_layer.h"
#include "support/layer_fixtures.h"

using namespace fx;

namespace {

QStringList names(const LayerList& list, const std::map<LayerData*, QString>& n) {
    QStringList out;
    for (const LayerPtr& l : list) out << n.at(l.get());
    return out;
}

}  // namespace

TEST(LayerDataTest, NewLayerDefaults) {
    auto a = square(0, 0);
    auto b = square(0, 0);
    static const QRegularExpression v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    EXPECT_TRUE(v4.match(a->id).hasMatch()) << a->id.toStdString();
    EXPECT_EQ(a->id.size(), 36);
    EXPECT_NE(a->id, b->id);
    EXPECT_EQ(a->ancestorId, a->id);
    EXPECT_TRUE(a->layerHelper.visible);
    EXPECT_FALSE(a->layerHelper.selected);
    EXPECT_FALSE(a->layerHelper.deleted);
    EXPECT_EQ(a->paintIndex, -1);
    EXPECT_TRUE(a->matrix.isIdentity());
    EXPECT_EQ(a->snapshot.angle, 0);
}

TEST(LayerDataTest, LeafLookupsAndSelection) {
    auto a = square(0, 0);
    EXPECT_EQ(a->findLayerById(a->id), a);
    EXPECT_EQ(a->findLayerById(QStringLiteral("other")), nullptr);
    EXPECT_EQ(a->findMaps().size(), 1);
    EXPECT_EQ(a->findMaps().value(a->id), a);

    a->setSelected(true);
    EXPECT_TRUE(a->layerHelper.selected);
    EXPECT_FALSE(a->layerHelper.selectedStroke.has_value());
    const QPen p = kDefaultHightLightStroke();
    a->setSelected(false, p);
    EXPECT_FALSE(a->layerHelper.selected);
    ASSERT_TRUE(a->layerHelper.selectedStroke.has_value());
    EXPECT_EQ(*a->layerHelper.selectedStroke, p);
    EXPECT_EQ(p.widthF(), 2.0);
    EXPECT_EQ(p.color().rgba(), 0xFF0DE3EEu);
}

TEST(LayerDataTest, InitPropertiesKeepsSetFields) {
    auto f = container({square(0, 0, 10)});
    f->width = 1;
    f->height = 2;
    f->x = 3;
    f->y = 4;
    f->children[0]->transform(Matrix4::translation(50, 50));
    f->initProperties();
    EXPECT_EQ(*f->width, 1);
    EXPECT_EQ(*f->x, 3);
    EXPECT_FALSE(f->snapshot.path.has_value());

    auto g = container({square(5, 6, 10)});
    g->initProperties();
    EXPECT_EQ(*g->x, 5);
    EXPECT_EQ(*g->y, 6);
    EXPECT_EQ(*g->width, 10);
    ASSERT_TRUE(g->snapshot.path.has_value());
    EXPECT_EQ(g->snapshot.getBounds(), QRectF(5, 6, 10, 10));
}

TEST(LayerDataTest, CreateImage) {
    auto empty = container({});
    EXPECT_TRUE(empty->createImage(QSizeF(10, 10), 1).isNull());
    auto hidden = container({square(0, 0)});
    hidden->children[0]->setVisible(false);
    EXPECT_TRUE(hidden->createImage(QSizeF(10, 10), 1).isNull());

    auto one = container({square(0, 0)});
    const QImage tiny = one->createImage(QSizeF(0.4, 0.4), 1);
    EXPECT_EQ(tiny.size(), QSize(1, 1));

    // A 10 x 10 red square centred in a 30 x 20 image at ratio 2.
    auto red = container({square(100, 100, 10)});
    const QImage img = red->createImage(QSizeF(30, 20), 2);
    ASSERT_EQ(img.size(), QSize(60, 40));
    EXPECT_EQ(img.pixel(30, 20), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);
}

TEST(FolderLayerTest, AddChildStampsAncestorOverSubtree) {
    auto a = square(0, 0), b = square(20, 0);
    auto group = container<GroupLayer>({a, b});
    auto folder = container({});
    folder->addChild(group);
    EXPECT_EQ(group->ancestorId, folder->id);
    EXPECT_EQ(a->ancestorId, folder->id);
    EXPECT_EQ(b->ancestorId, folder->id);
}

TEST(FolderLayerTest, HandleSingleGroupLayer) {
    auto a = square(0, 0), b = square(20, 0);
    auto f1 = container({container<GroupLayer>({container<GroupLayer>({a, b})})});
    f1->handleSingleGroupLayer();
    ASSERT_EQ(f1->children.size(), 2u);
    EXPECT_EQ(f1->children[0], a);
    EXPECT_EQ(f1->children[1], b);

    auto c = square(0, 0), d = square(20, 0);
    auto emptyGroup = std::make_shared<GroupLayer>();
    auto f2 = container({container<GroupLayer>({c}), d, emptyGroup});
    f2->handleSingleGroupLayer();
    ASSERT_EQ(f2->children.size(), 3u);
    EXPECT_EQ(f2->children[0], c);
    EXPECT_EQ(f2->children[1], d);
    EXPECT_EQ(f2->children[2], emptyGroup);
}

TEST(FolderLayerTest, DeleteLayerByIdAnswersTrueOnlyWhenFound) {
    auto a = square(0, 0);
    auto inner = container<GroupLayer>({a});
    auto b = square(0, 0), c = square(0, 0);
    auto other = container<GroupLayer>({b, c});
    auto folder = container({inner, other});

    // Not found anywhere: false, and nothing changes (the first group is searched, then the next).
    EXPECT_FALSE(folder->deleteLayerById(QStringLiteral("missing")));
    EXPECT_EQ(folder->children.size(), 2u);

    // Found in the second group: the search goes on past the first group.
    EXPECT_TRUE(folder->deleteLayerById(c->id));
    EXPECT_EQ(other->children.size(), 1u);

    // The only child of a group: the child and the emptied group go; the folder stays.
    EXPECT_TRUE(folder->deleteLayerById(a->id));
    ASSERT_EQ(folder->children.size(), 1u);
    EXPECT_EQ(folder->children[0], other);
    EXPECT_TRUE(folder->deleteLayerById(b->id));
    EXPECT_TRUE(folder->children.empty());
    EXPECT_FALSE(folder->deleteLayerById(b->id));
}

// What the one-by-one deletes of the same ids leave: an emptied group goes with its last child
// (and a group emptied by that in turn), one with a child left stays, and no other kind of folder
// is searched.
TEST(FolderLayerTest, DeleteLayersByIdsLeavesWhatDeletingEachIdLeaves) {
    auto a = square(0, 0), b = square(0, 0), c = square(0, 0), d = square(0, 0), e = square(0, 0);
    auto emptied = container<GroupLayer>({container<GroupLayer>({a}), b});
    auto partly = container<GroupLayer>({c, d});
    auto folder = container({emptied, partly, container({e})});

    EXPECT_FALSE(folder->deleteLayersByIds({QStringLiteral("missing"), e->id}));
    EXPECT_EQ(folder->children.size(), 3u);

    EXPECT_TRUE(folder->deleteLayersByIds({a->id, b->id, c->id, QStringLiteral("missing")}));
    ASSERT_EQ(folder->children.size(), 2u);
    EXPECT_EQ(folder->children[0], partly);
    EXPECT_EQ(partly->children, LayerList{d});
}

TEST(FolderLayerTest, FindParentAndLookups) {
    auto a = square(0, 0), b = square(0, 0);
    auto nestedFolder = container({b});
    auto group = container<GroupLayer>({a});
    auto folder = container({group, nestedFolder});
    EXPECT_EQ(folder->findParentLayerById(group->id), folder);
    EXPECT_EQ(folder->findParentLayerById(a->id), group);
    EXPECT_EQ(folder->findParentLayerById(QStringLiteral("x")), nullptr);
    // A nested folder is one layer: its contents are not searched.
    EXPECT_EQ(folder->findParentLayerById(b->id), nullptr);
    EXPECT_EQ(folder->findLayerById(a->id), a);
    EXPECT_EQ(folder->findLayerById(b->id), nullptr);
    EXPECT_EQ(folder->findLayerById(folder->id), folder);

    const auto maps = folder->findMaps();
    EXPECT_EQ(maps.size(), 4);  // folder, group, a, nestedFolder
    EXPECT_TRUE(maps.contains(a->id));
    EXPECT_FALSE(maps.contains(b->id));
}

TEST(FolderLayerTest, IsAllDeleteAndIsEmpty) {
    // An empty folder counts as all deleted, but asking does not delete it.
    auto empty = container({});
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->isAllDelete());
    EXPECT_FALSE(empty->layerHelper.deleted);
    // Once it gets a child it is live again.
    empty->addChild(square(0, 0));
    EXPECT_FALSE(empty->isAllDelete());

    // A group whose children were all deleted is marked deleted (the layer tree panel relies on it).
    auto a = square(0, 0), b = square(0, 0);
    auto group = container<GroupLayer>({a, b});
    auto folder = container({group});
    a->layerHelper.deleted = true;
    EXPECT_FALSE(folder->isAllDelete());
    EXPECT_FALSE(group->layerHelper.deleted);
    b->layerHelper.deleted = true;
    EXPECT_TRUE(folder->isAllDelete());
    EXPECT_TRUE(group->layerHelper.deleted);
    EXPECT_TRUE(folder->layerHelper.deleted);
}

TEST(FolderLayerTest, ArrangeMoves) {
    struct Case {
        const char* move;
        QStringList selection;
        QStringList expected;
    };
    const Case cases[] = {
        {"up", {"A", "B"}, {"C", "A", "B", "D"}},
        {"up", {"C", "D"}, {"A", "B", "C", "D"}},
        {"up", {"D"}, {"A", "B", "C", "D"}},
        {"down", {"C", "D"}, {"A", "C", "D", "B"}},
        {"down", {"A", "B"}, {"A", "B", "C", "D"}},
        {"top", {"A", "C"}, {"B", "D", "A", "C"}},
        {"bottom", {"B", "D"}, {"B", "D", "A", "C"}},
        {"bottom", {"D", "B"}, {"D", "B", "A", "C"}},
    };
    for (const Case& c : cases) {
        std::map<QString, LayerPtr> byName;
        std::map<LayerData*, QString> nameOf;
        auto folder = container({});
        for (const char* n : {"A", "B", "C", "D"}) {
            auto l = square(0, 0);
            byName[QString::fromLatin1(n)] = l;
            nameOf[l.get()] = QString::fromLatin1(n);
            folder->addChild(l);
        }
        LayerList sel;
        for (const QString& n : c.selection) sel.push_back(byName[n]);
        const std::string m = c.move;
        const LayerList rest = m == "up"     ? folder->layerArrangeUp(sel)
                               : m == "down" ? folder->layerArrangeDown(sel)
                               : m == "top"  ? folder->layerArrangeTop(sel)
                                             : folder->layerArrangeBottom(sel);
        EXPECT_TRUE(rest.empty());
        EXPECT_TRUE(sel.empty());
        EXPECT_EQ(names(folder->children, nameOf), c.expected) << c.move << " " << c.selection.join(",").toStdString();
    }
}

TEST(FolderLayerTest, ArrangeReachesInnermostGroupAndReturnsTheRest) {
    auto a = square(0, 0), b = square(0, 0), c = square(0, 0);
    auto inner = container<GroupLayer>({a, b, c});
    auto outer = container<GroupLayer>({inner, square(0, 0)});
    auto folder = container({outer, square(0, 0)});
    LayerList sel{a};
    EXPECT_TRUE(folder->layerArrangeUp(sel).empty());
    EXPECT_EQ(inner->children, (LayerList{b, a, c}));

    auto stranger = square(0, 0);
    LayerList sel2{c, stranger};
    const LayerList rest = folder->layerArrangeTop(sel2);
    EXPECT_EQ(rest, LayerList{stranger});
    EXPECT_EQ(inner->children.back(), c);
}

TEST(FolderLayerTest, CopyWithIds) {
    auto a = square(0, 0), b = square(10, 0);
    auto group = container<GroupLayer>({a, b});
    auto folder = container({group});
    folder->layerName = QStringLiteral("name");
    folder->strokeColor = QColor(Qt::red);
    group->strokeColor = QColor(Qt::blue);

    auto copy = std::static_pointer_cast<FolderLayer>(folder->copyWith());
    auto gc = copy->children.at(0);
    QSet<QString> ids{copy->id, gc->id, gc->children.at(0)->id, gc->children.at(1)->id};
    EXPECT_EQ(ids.size(), 4);
    for (const QString& i : {folder->id, group->id, a->id, b->id}) EXPECT_FALSE(ids.contains(i));
    EXPECT_EQ(copy->ancestorId, copy->id);
    EXPECT_EQ(gc->ancestorId, copy->id);
    EXPECT_EQ(gc->children[0]->ancestorId, copy->id);
    EXPECT_EQ(gc->children[1]->ancestorId, copy->id);
    EXPECT_TRUE(isExactly<GroupLayer>(gc));
    EXPECT_EQ(copy->layerName, folder->layerName);
    EXPECT_FALSE(copy->strokeColor.has_value());  // folders do not copy the stroke colour
    EXPECT_EQ(gc->strokeColor, group->strokeColor);

    auto same = std::static_pointer_cast<FolderLayer>(folder->copyWith(true));
    EXPECT_EQ(same->id, folder->id);
    EXPECT_EQ(same->children[0]->id, group->id);
    EXPECT_EQ(same->children[0]->children[0]->id, a->id);
    EXPECT_EQ(same->children[0]->children[1]->id, b->id);
    // Copies share no geometry with their source.
    same->transform(Matrix4::translation(100, 0));
    EXPECT_EQ(a->boundingBox(), QRectF(0, 0, 10, 10));
}

TEST(FolderLayerTest, ToLayerIdMap) {
    auto a = square(0, 0), b = square(0, 0);
    auto img = imageLayer(2, 2);
    auto group = container<GroupLayer>({b});
    auto nested = container({square(0, 0)});
    auto folder = container({a, group, nested, img, std::make_shared<FeatureLayer>()});
    const LayerIdMap m = folder->toLayerIdMap(QStringLiteral("k"));
    EXPECT_EQ(m.key, QStringLiteral("k"));
    ASSERT_TRUE(m.isMap);
    ASSERT_EQ(m.entries.size(), 3u);
    EXPECT_EQ(m.entries[0].key, a->id);
    EXPECT_EQ(m.entries[0].id, a->id);
    EXPECT_EQ(m.entries[1].key, group->id);
    ASSERT_TRUE(m.entries[1].isMap);
    ASSERT_EQ(m.entries[1].entries.size(), 1u);
    EXPECT_EQ(m.entries[1].entries[0].id, b->id);
    EXPECT_EQ(m.entries[2].id, img->id);
}

TEST(FolderLayerTest, VisibilitySelectionAndColourReachTheSubtree) {
    auto a = square(0, 0);
    auto img = imageLayer(2, 2);
    auto group = container<GroupLayer>({a, img});
    auto folder = container({group});
    folder->setVisible(false);
    EXPECT_FALSE(a->layerHelper.visible);
    EXPECT_FALSE(img->layerHelper.visible);
    folder->setSelected(true, kDefaultHightLightStroke());
    EXPECT_TRUE(a->layerHelper.selected);
    EXPECT_TRUE(a->layerHelper.selectedStroke.has_value());
    folder->setPathStyleColor(QColor(Qt::blue));
    EXPECT_EQ(a->pathStyle.fill->toUiColor(), QColor(Qt::blue));
    EXPECT_EQ(img->fillColor, QColor(Qt::blue));
    EXPECT_EQ(folder->fillColor, QColor(Qt::blue));
    EXPECT_TRUE(folder->hasRasterData());
    EXPECT_FALSE(container({a})->hasRasterData());
}

TEST(FolderLayerTest, BoundsHitsAndSnapshotMode) {
    auto a = square(0, 0, 10), b = square(100, 100, 10);
    auto folder = container({a, b});
    EXPECT_EQ(folder->boundingBox(), QRectF(0, 0, 110, 110));
    EXPECT_EQ(folder->originBounds, QRectF(0, 0, 110, 110));
    // Never painted: no snapshot rectangle, never hit.
    EXPECT_FALSE(folder->hitTest(QPointF(5, 5)));

    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&canvas);
        folder->paint(p, QSizeF(200, 200));
    }
    EXPECT_TRUE(folder->hitTest(QPointF(5, 5)));
    EXPECT_FALSE(folder->hitTest(QPointF(50, 50)));  // between the children

    auto hits = folder->hitTestLayers(QPointF(105, 105));
    EXPECT_EQ(hits, LayerList{b});

    // Snapshot mode: the transform moves only the snapshot rectangle.
    folder->fakePaint = true;
    folder->transform(Matrix4::translation(10, 0));
    EXPECT_EQ(a->boundingBox(), QRectF(0, 0, 10, 10));
    EXPECT_EQ(folder->boundingBox(), QRectF(10, 0, 110, 110));
    EXPECT_EQ(*folder->snapshot.x, 10);
    EXPECT_TRUE(folder->hitTest(QPointF(50, 50)));  // the whole rectangle counts
    folder->fakePaint = false;
    folder->transform(Matrix4::translation(10, 0));
    EXPECT_EQ(a->boundingBox(), QRectF(10, 0, 10, 10));
    EXPECT_EQ(folder->appliedMatrices.size(), 2u);
    EXPECT_EQ(folder->matrix, Matrix4::translation(20, 0));
}

TEST(FolderLayerTest, GroupTransformUpdatesItsProperties) {
    auto group = container<GroupLayer>({square(0, 0, 10), square(20, 0, 10)});
    group->transform(Matrix4::translation(5, 5));
    EXPECT_EQ(*group->x, 5);
    EXPECT_EQ(*group->width, 30);
    EXPECT_EQ(group->originBounds, QRectF(5, 5, 30, 10));
    EXPECT_EQ(group->snapshot.getBounds(), QRectF(5, 5, 30, 10));
    EXPECT_TRUE(group->matrix.isIdentity());  // a group keeps no matrix of its own
    group->transform(LayerMixin::computeRotation(std::numbers::pi / 2));
    EXPECT_EQ(group->angle, 90);
}

// A move asks each shape once however deep it sits, and a dragged folder's step (which moves its
// snapshot alone) asks none: a check of every point at every level made a folder's drag walk the
// whole design several times a frame.
TEST(FolderLayerTest, AMoveAsksEachShapeOnceAndADragStepAsksNone) {
    struct CountingShape : ShapeLayer {
        using ShapeLayer::ShapeLayer;
        mutable int asked = 0;
        bool acceptsTransform(const Matrix4& m) const override {
            ++asked;
            return ShapeLayer::acceptsTransform(m);
        }
    };
    auto deep = std::make_shared<CountingShape>(rectPath(0, 0, 10, 10), fillStyle(0xFF000000));
    auto folder = container({container<GroupLayer>({container<GroupLayer>({deep}), square(20, 0, 10)})});
    folder->transform(Matrix4::translation(5, 0));
    EXPECT_EQ(deep->asked, 1);
    EXPECT_EQ(deep->boundingBox(), QRectF(5, 0, 10, 10));

    folder->fakePaint = true;
    folder->transform(Matrix4::translation(5, 0));
    EXPECT_EQ(deep->asked, 1);
    EXPECT_EQ(deep->boundingBox(), QRectF(5, 0, 10, 10));
    EXPECT_EQ(folder->snapshot.getBounds(), QRectF(10, 0, 30, 10));
}

// A move is refused when any point would leave float, control points and points between the box's
// corners included, and taken when every point stays in float even if the corners of their box
// would not. Each case is asked of the shape alone and of a folder holding it in a group.
TEST(FolderLayerTest, AMoveIsRefusedExactlyWhenSomePointWouldLeaveFloat) {
    const auto projective = [](std::array<double, 16> m) { return Matrix4(m); };
    struct Case {
        const char* name;
        Path path;
        Matrix4 matrix;
        bool taken;
    };
    const std::vector<Case> cases = {
        // The outline reaches about 0.29 of the control points' span: doubled it stays in float.
        {"a cubic's control points beyond float", Path().moveTo(0, 0).cubicTo(3e38f, 1, -3e38f, 2, 0, 3),
         Matrix4::scaling(2, 1), false},
        {"a flat conic's control point beyond float", Path().moveTo(0, 0).conicTo(0.5f, 1e30f, 1, 0, 1e-30f),
         Matrix4::scaling(1e9, 1e9), false},
        // x + y is 0 at both ends; the box's corner (3e38, 3e38) would give 6e38.
        {"a sheared diagonal", Path().moveTo(3e38f, -3e38f).lineTo(-3e38f, 3e38f),
         LayerMixin::affine(1, 0, 1, 1, 0, 0), true},
        // w = x: the ends map to -1 and 1, the point between them near 0 to 1e39.
        {"a projective matrix", Path().moveTo(-1, 0).lineTo(1e-39f, 0).lineTo(1, 0),
         projective({0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0}), false},
        {"an ordinary move", Path().moveTo(0, 0).cubicTo(10, -5, 20, 15, 30, 0), Matrix4::translation(7, 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = std::make_shared<ShapeLayer>(c.path, fillStyle(0xFF000000));
        EXPECT_EQ(shape->acceptsTransform(c.matrix), c.taken);
        EXPECT_EQ(shape->path.isFiniteAfter(c.matrix), c.taken) << "as every point mapped says";
        auto folder = container({container<GroupLayer>({shape})});
        folder->transform(c.matrix);
        EXPECT_EQ(shape->path, c.taken ? c.path.transformed(c.matrix) : c.path);
        EXPECT_TRUE(shape->path.isFinite());
    }
}

TEST(FolderLayerTest, HiddenGroupIsNotHitNorCaughtByMarquee) {
    auto a = square(0, 0, 10);
    auto group = container<GroupLayer>({a});
    Path marquee = rectPath(-5, -5, 30, 30);
    EXPECT_TRUE(group->intersect(marquee));
    EXPECT_FALSE(group->intersect(std::nullopt));
    group->layerHelper.visible = false;
    EXPECT_FALSE(group->intersect(marquee));
    EXPECT_TRUE(group->hitTestLayers(QPointF(5, 5)).empty());
    EXPECT_FALSE(group->hitTest(QPointF(5, 5)));
}

TEST(BooleanFoldTest, Cases) {
    // Hidden children: the given path and style come back unchanged.
    {
        auto a = square(0, 0);
        a->setVisible(false);
        auto folder = container({a});
        const Path given = rectPath(50, 50, 5, 5);
        const BoolOperationModel m = folder->doBooleanOperation(fillStyle(0xFF0000FF), given, PathOp::Union);
        EXPECT_EQ(m.path, given);
        EXPECT_EQ(m.pathStyle, fillStyle(0xFF0000FF));
        EXPECT_FALSE(m.ids.has_value());
        EXPECT_FALSE(m.layers.has_value());
    }
    // Union of two separate squares keeps both contours; the last shape's style wins.
    {
        auto folder = container({square(0, 0, 10, fillStyle(0xFFFF0000)), square(50, 0, 10, fillStyle(0xFF00FF00))});
        const BoolOperationModel m = folder->doBooleanOperation(std::nullopt, std::nullopt, PathOp::Union);
        ASSERT_TRUE(m.path.has_value());
        EXPECT_EQ(m.path->contourCount(), 2);
        EXPECT_NEAR(PathOps::area(*m.path), 200, 1);
        EXPECT_EQ(m.pathStyle->fill->toUiColor(), QColor(0, 255, 0));
    }
    // Difference: the first shape's style wins.
    {
        auto folder = container({square(0, 0, 10, fillStyle(0xFFFF0000)), square(5, 0, 10, fillStyle(0xFF00FF00))});
        const BoolOperationModel m =
            folder->doBooleanOperation(std::nullopt, std::nullopt, PathOp::Difference, PathOp::Difference);
        EXPECT_EQ(m.pathStyle->fill->toUiColor(), QColor(255, 0, 0));
        EXPECT_NEAR(PathOps::area(*m.path), 50, 1);
    }
    // Intersection of disjoint squares: a folder and a group answer an empty path (which a next
    // shape overlaps nowhere), a folder union of outlines that enclose nothing no path (from which
    // a next shape starts afresh).
    {
        auto folder = container({square(0, 0), square(50, 0)});
        const std::optional<Path> overlap = folder->doBooleanOperation(std::nullopt, std::nullopt, PathOp::Intersect).path;
        ASSERT_TRUE(overlap.has_value());
        EXPECT_FALSE(PathOps::hasAnyContour(*overlap));
        auto lines = container({std::make_shared<ShapeLayer>(Path().moveTo(0, 0).lineTo(10, 0), fillStyle(0xFF000000)),
                                std::make_shared<ShapeLayer>(Path().moveTo(0, 5).lineTo(10, 5), fillStyle(0xFF000000))});
        EXPECT_FALSE(lines->doBooleanOperation(std::nullopt, std::nullopt, PathOp::Union).path.has_value());
        auto group = container<GroupLayer>({square(0, 0), square(50, 0)});
        const BoolOperationModel m = group->doBooleanOperation(std::nullopt, std::nullopt, PathOp::Intersect);
        ASSERT_TRUE(m.path.has_value());
        EXPECT_FALSE(PathOps::hasAnyContour(*m.path));
    }
    // A group child folds with the held path; images and nested folders are skipped.
    {
        auto folder = container({square(0, 0, 10), container<GroupLayer>({square(5, 0, 10)}), imageLayer(100, 100),
                                 container({square(200, 200, 10)})});
        const BoolOperationModel m = folder->doBooleanOperation(std::nullopt, std::nullopt, PathOp::Union);
        ASSERT_TRUE(m.path.has_value());
        EXPECT_NEAR(PathOps::area(*m.path), 150, 1);
    }
}
