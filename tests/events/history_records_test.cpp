// The undo records: each one undoes and redoes to the exact tree it was made from, and the
// transform record applies its change wholly or not at all.
#include <gtest/gtest.h>

#include "support/app_fixture.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/graphic/history/align_history.h"
#include "core/graphic/history/anchor_point_history.h"
#include "core/graphic/history/color_history.h"
#include "core/graphic/history/create_history.h"
#include "core/graphic/history/delete_history.h"
#include "core/graphic/history/mirror_history.h"
#include "core/graphic/history/path_style_history.h"
#include "core/graphic/history/transform_history.h"
#include "core/graphic/history/visible_history.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/feature/nv_painting_board_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "platform/hardware_keyboard.h"
#include "support/test_util.h"

namespace {

// ---- the snapshot: one text row per layer, depth first in paint order ----

std::string num(double v) {
    // Rounding to hundredths lets small floating-point drift from a chain of transforms compare
    // equal, while a real shift still shows. For example -0.004 times 100 rounds to minus zero,
    // which the next line turns into plain zero, so it prints as "0.00".
    double r = std::round(v * 100) / 100;
    if (r == 0) r = 0;  // no "-0.00"
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", r);
    return buf;
}

// Writes left, top, width and height. A layer without bounds gives "none", so it cannot compare
// equal to one with an empty box at the origin.
std::string rect(const std::optional<QRectF>& r) {
    if (!r) return "none";
    return num(r->left()) + "," + num(r->top()) + " " + num(r->width()) + "x" + num(r->height());
}

// Writes coordinates only, in path order. Closing a polygon adds no point here, so a rectangle
// gives exactly four pairs.
std::string points(const Path& p) {
    std::string out;
    for (const PathPoint& pt : p.points()) out += "(" + num(pt.x) + "," + num(pt.y) + ")";
    return out;
}

// An absent fill or stroke writes nothing, so losing or gaining one changes the row. Alpha is
// written as a number of its own beside the colour string.
std::string style(const PathStyle& s) {
    std::string out;
    if (s.fill) out += " fill=" + s.fill->toColorString().toStdString() + "/" + std::to_string(s.fill->a);
    if (s.stroke) {
        out += " stroke=" + s.stroke->toColorString().toStdString() + "/" + std::to_string(s.stroke->a) + "/" +
               num(s.stroke->width);
    }
    return out;
}

// The parent's row goes out before its children's, and the indent grows by two spaces per level.
// Nesting is therefore part of the comparison: a layer that leaves its group gets a different row
// even when its other fields are unchanged.
void rows(const LayerPtr& l, int depth, std::vector<std::string>& out) {
    std::string row = std::string(size_t(depth) * 2, ' ') + typeid(*l).name() + " " + l->id.toStdString() +
                      " anc=" + l->ancestorId.toStdString() + (l->isVisible() ? " visible" : " hidden") +
                      (l->isDeleted() ? " deleted" : "") + " angle=" + num(l->angle) +
                      " bounds=" + rect(l->boundingBox(false));
    if (auto text = std::dynamic_pointer_cast<TextLayer>(l)) {
 // An unset spacing is written as -1, which keeps it apart from a spacing of 0.
 row += " font=" + num(text->viewFontSize()) + " word=" + num(text->wordSpace.value_or(-1)) +
               " line=" + num(text->lineSpace.value_or(-1));
    }
    // A text layer is a shape layer too, so its row carries the font fields from above as well as
    // this path and style.
    if (auto shape = std::dynamic_pointer_cast<ShapeLayer>(l)) row += " path=" + points(shape->path) + style(shape->pathStyle);
    if (auto image = std::dynamic_pointer_cast<ImageLayer>(l)) row += " path=" + points(image->uiPath);
    out.push_back(row);
    for (const LayerPtr& c : l->children) rows(c, depth + 1, out);
}

// Ids, order, ancestors, flags, angles, path points and bounds, styles and font fields of the tree.
std::vector<std::string> snapshot(const LayerProvider& provider) {
    // Starts from the top-level list, so whatever is in the tree at that moment gets a row, the
    // board layer included. A selection frame must be out of the tree before two snapshots are
    // compared.
    std::vector<std::string> out;
    for (const LayerPtr& l : provider.layers) rows(l, 0, out);
    return out;
}

// ---- builders ----

Path polygon(std::initializer_list<QPointF> pts) {
    // The first point opens the path and the later ones extend it, so the list needs at least one
    // point to give an outline. Coordinates are narrowed to float.
    Path p;
    bool first = true;
    for (const QPointF& q : pts) {
        if (first) p.moveTo(float(q.x()), float(q.y()));
        else p.lineTo(float(q.x()), float(q.y()));
        first = false;
    }
    p.close();
    return p;
}

// Fill and stroke of one colour, as the colour command leaves them.
PathStyle red() { return PathStyle{FillStyle::fromColor(QColor(255, 0, 0)), StrokeStyle::fromColor(QColor(255, 0, 0), 2)}; }

// The three corners are lopsided on purpose of the checks: a mirror or a turn always shows in the
// points. triangle(10, 10) gives (10,10), (50,20), (20,40), whose box is 10,10 40x30, the numbers
// used throughout the tests below.
std::shared_ptr<ShapeLayer> triangle(double x, double y, double w = 40, double h = 30) {
    return std::make_shared<ShapeLayer>(polygon({{x, y}, {x + w, y + h / 3}, {x + w / 4, y + h}}), red());
}

// Children keep the order of the list. The ancestor ids are set once the children are in place,
// since the snapshot compares them and undo must leave them as they were.
template <class C>
std::shared_ptr<C> container(std::initializer_list<LayerPtr> kids) {
    auto c = std::make_shared<C>();
    for (const LayerPtr& k : kids) c->addChild(k);
    c->updateLayerAncestorId(c->id);
    return c;
}

// The outline is a plain 80x40 box and the font size is 64, so a doubling is easy to read off as
// 160x80 and 128. Both spacings are set, so a test can tell a restored value from one left alone.
std::shared_ptr<TextLayer> text(double x, double y) {
    TextLayer::Options o;
    o.wordSpace = 3;
    o.lineSpace = 1.5;
    return std::make_shared<TextLayer>(polygon({{x, y}, {x + 80, y}, {x + 80, y + 40}, {x, y + 40}}), red(),
                                       QByteArray(), "Aclonica", 64, "Hi", o);
}

// A board's layer store with its board layer, a selection and a tree of every design kind:
// shape S1, group G {T1, T2}, folder F {S2, group H {S3}}, line L, image I, text X.
struct Board {
    // The constructor gives this provider a pointer to the selection beside it. A copied Board
    // would still point at the first one's selection, so Boards are passed by reference.
    LayerProvider provider;
    SelectProvider selection;
    std::shared_ptr<NvPaintingBoardLayer> boardLayer = std::make_shared<NvPaintingBoardLayer>();
    // The boxes do not overlap and no two start at the same place, so a layer put back in
    // another's position cannot go unnoticed.
    std::shared_ptr<ShapeLayer> s1 = triangle(10, 10), t1 = triangle(100, 10), t2 = triangle(160, 40),
                                s2 = triangle(300, 10), s3 = triangle(360, 60);
    // These stay null until the constructor has the layers or the geometry they are built from.
    std::shared_ptr<GroupLayer> g, h;
    std::shared_ptr<FolderLayer> f;
    std::shared_ptr<LineShapeLayer> line;
    std::shared_ptr<ImageLayer> image;
    std::shared_ptr<TextLayer> x = text(600, 300);
    // The tree as the constructor leaves it. Layers that a test adds afterwards are not in it, so
    // such a test compares bounds or points instead.
    std::vector<std::string> before;

    Board() {
        provider.selectProvider = &selection;
        provider.addLayer(boardLayer);
        // The board square is made at its first paint; the zoom follows it from then on.
        QImage canvas(16, 16, QImage::Format_ARGB32);
        // The picture itself is never looked at; only the effect of painting on the board layer
        // counts. The canvas is declared first, so it outlives the painter that draws on it.
        QPainter painter(&canvas);
        boardLayer->paint(painter, QSizeF(16, 16));
        g = container<GroupLayer>({t1, t2});
        h = container<GroupLayer>({s3});
        f = container<FolderLayer>({s2, h});
        Path lp;
        // A vertical line: its box is 500,10 0x100. The zero width matters to the resize test,
        // where no horizontal scale can be worked out from it.
        lp.moveTo(500, 10);
        lp.lineTo(500, 110);
        line = std::make_shared<LineShapeLayer>(lp, LayerMixin::blackStrokeStyle());
        QImage img(20, 10, QImage::Format_ARGB32);
        img.fill(Qt::green);
        image = std::make_shared<ImageLayer>(img, QByteArray());
        image->transform(Matrix4::translation(550, 200));
        // Passing false adds the layers without a create record. The undo stack has to start
        // empty, because roundTrip counts exactly the entries its change pushes.
        for (const LayerPtr& l : LayerList{s1, g, f, line, image, x}) provider.addLayer(l, false);
        before = snapshot(provider);
    }

    // Selects the layers with a frame around them, as the select tool leaves it.
    void select(const LayerList& layers) {
        // The same frame object becomes the selection's overlay and a layer of the tree. It is
        // computed from the layers as they stand now, so this must run before the gesture if the
        // frame is to show the old place.
        for (const LayerPtr& l : layers) selection.addLayer(l);
        auto frame = std::make_shared<NVToolsOverlayer>();
        frame->create(LayerMixin::computeBounds(layers));
        selection.overlay = frame;
        provider.addLayer(frame);
    }

    // Runs `change`, which changes the tree and pushes its record(s) as the operations do; then
    // checks undo and redo land on the exact trees before and after, twice over.
    void roundTrip(const std::function<void()>& change, int records = 1) {
        // The change must both alter the tree and push its records, since nothing here does
        // either. Only the two end states are compared: with three records, the trees between them
        // go unchecked.
        change();
        const std::vector<std::string> after = snapshot(provider);
        // Without this, a change that did nothing would pass every comparison below.
        ASSERT_NE(after, before) << "the change changed nothing";
        ASSERT_EQ(provider.undoStack.size(), size_t(records));
        // The second pass runs the same records again from the state the first redo left, which
        // shows that being used once does not spoil them.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < records; ++i) provider.undo();
            EXPECT_EQ(snapshot(provider), before) << "undo, pass " << pass;
            for (int i = 0; i < records; ++i) provider.redo();
            EXPECT_EQ(snapshot(provider), after) << "redo, pass " << pass;
        }
    }

    // Takes the selection's bounds, runs the gesture on the selected layers and records it.
    void transformSelection(const LayerList& layers, const std::function<void(LayerData&)>& gesture,
                            LayerProvider::TransformMaps maps = {}) {
        // Selecting comes first for two reasons: nothing is recorded while the selection is empty,
        // and the frame has to be taken before the gesture moves the layers. Every layer given
        // must have bounds, as they are read without a check.
        select(layers);
        IdValueMap<QRectF> origin, now;
        // Old bounds are read for the whole list before the first gesture runs, and new ones after
        // the last, so each map describes one single moment.
        for (const LayerPtr& l : layers) origin.insert(l->id, *l->boundingBox());
        for (const LayerPtr& l : layers) gesture(*l);
        for (const LayerPtr& l : layers) now.insert(l->id, *l->boundingBox());
        provider.addLayerTransformToHistory(origin, now, maps);
        // The next undo or redo drops the frame and the selection first.
        provider.clearOverLayer();
    }
};

// Rotation by degrees about a point.
Matrix4 turn(double degrees, QPointF about) {
    // The given point stays fixed: effectiveTransform applies the matrix as seen from there. With
    // a scale of 1.5 about x = 300, for example, -60 becomes 300 + 1.5 * (-360) = -240.
    return LayerMixin::effectiveTransform(LayerMixin::computeRotation(degrees * std::numbers::pi / 180), about);
}

// Collects the layer tree notifications fired on the bus.
struct TreeEvents {
    // The handler below captures this object, so it must stay where it was made. The list is
    // declared before the subscription, and so is destroyed after it.
    std::vector<std::shared_ptr<const LayerTreeDirtyEvent>> seen;
    EventSubscription sub = eventBus().on<LayerTreeDirtyEvent>(
        [this](const std::shared_ptr<const LayerTreeDirtyEvent>& e) { seen.push_back(e); });
    // Lets queued notifications arrive, then hands over the list and leaves it empty. Each call
    // thus returns only what came since the one before.
    std::vector<std::shared_ptr<const LayerTreeDirtyEvent>> drain() {
        testutil::drainEvents();
        return std::exchange(seen, {});
    }
};

// The records field is the number of history entries the change pushes, which is also how many
// undos take it back.
struct Case {
    const char* name;
    std::function<void(Board&)> change;
    int records = 1;
};

// A change of every kind of record, each with its record(s).
std::vector<Case> everyRecord() {
    // The changes capture nothing and work only on the Board they are given, so one case can be
    // run again on a fresh Board for each view.
    return {
        {"create", [](Board& b) { b.provider.addLayer(triangle(700, 700)); }},
        {"create a folder", [](Board& b) { b.provider.addLayer(container<FolderLayer>({triangle(700, 700), triangle(750, 720)})); }},
        {"delete the topmost layer",
         [](Board& b) {
             // The text is used because it was added last. An undone deletion puts a top-level
             // layer back on top, so a layer from lower down would return in another place and the
             // snapshots would differ.
             b.x->layerHelper.deleted = true;
             b.provider.removeWhere([&](const LayerPtr& l) { return l == b.x; });
             b.provider.pushHistory(std::make_shared<DeleteHistory>(LayerList{b.x}));
         }},
        {"delete layers inside containers",
         [](Board& b) {
             // Nested layers are only flagged and keep their place among their parent's children,
             // so undo can restore the exact order whichever child it was.
             b.t1->layerHelper.deleted = true;
             b.s3->layerHelper.deleted = true;
             b.provider.pushHistory(std::make_shared<DeleteHistory>(LayerList{b.t1, b.s3}));
         }},
        {"align left",
         [](Board& b) {
             // The left edges go to x = 10. The group starts at 100 and moves by -90, the folder
             // at 300 by -290; S1 is there already and moves by 0. The old bounds must be stored
             // before the transform.
             AlignHistory::BoundsMap origin, now;
             for (const LayerPtr& l : LayerList{b.s1, b.g, b.f, b.image}) {
                 origin.insert(l->id, l->boundingBox());
                 l->transform(Matrix4::translation(10 - l->boundingBox()->left(), 0));
                 now.insert(l->id, l->boundingBox());
             }
             b.provider.pushHistory(std::make_shared<AlignHistory>(origin, now));
         }},
        {"mirror across",
         [](Board& b) {
             // Each layer is flipped about its own centre, so its box stays put and only the
             // points tell: S1's corner (10,10) goes to (50,10). The record gets the matrix and no
             // bounds.
             const Matrix4 m = Matrix4::scaling(-1, 1);
             const LayerList layers{b.s1, b.g, b.f};
             for (const LayerPtr& l : layers) l->transform(LayerMixin::effectiveTransform(m, l->boundingBox()->center()));
             b.provider.pushHistory(std::make_shared<MirrorHistory>(layers, m));
         }},
        {"mirror upside down",
         [](Board& b) {
             // S2 sits inside the folder, so the record has to work on a nested layer as well. Its
             // corner (300,10) goes to (300,40).
             const Matrix4 m = Matrix4::scaling(1, -1);
             b.s2->transform(LayerMixin::effectiveTransform(m, b.s2->boundingBox()->center()));
             b.provider.pushHistory(std::make_shared<MirrorHistory>(LayerList{b.s2}, m));
         }},
        {"colour",
         [](Board& b) {
             // The record holds one colour per layer and puts it on fill and stroke alike. The
             // exact tree can come back only because both start out in the same red.
             ColorHistory::ColorMap origin, now;
             for (const auto& s : std::vector<std::shared_ptr<ShapeLayer>>{b.s1, b.t2, b.x}) {
                 origin.insert(s->id, s->pathStyle.fill->toUiColor());
                 s->setPathStyleColor(Qt::blue);
                 now.insert(s->id, Qt::blue);
             }
             b.provider.pushHistory(std::make_shared<ColorHistory>(origin, now));
         }},
        {"fill and stroke",
         [](Board& b) {
             // The old style is stored before the fields are edited in place. S3 lies two
             // containers deep, and it loses its fill while its stroke changes, so undo has to
             // bring back a part that is absent.
             PathStyleHistory::StyleMap origin, now;
             for (const auto& s : {b.s1, b.s3}) {
                 origin.insert(s->id, s->pathStyle.copyWith());
                 s->pathStyle.fill.reset();
                 s->pathStyle.stroke = StrokeStyle::fromColor(QColor(0, 128, 0), 5);
                 now.insert(s->id, s->pathStyle.copyWith());
             }
             b.provider.pushHistory(std::make_shared<PathStyleHistory>(origin, now));
         }},
        {"visibility",
         [](Board& b) {
             // Each entry carries the visibility just set, not the one before it.
             b.g->setVisible(false);
             b.s2->setVisible(false);
             b.provider.pushHistory(std::make_shared<VisibleHistory>(
                 std::vector<VisibleHistoryEntity>{{b.g, false}, {b.s2, false}}));
         }},
        {"node drag",
         [](Board& b) {
             // The record is made with the old path before the drag and given the new one after
             // it; it needs both by the time it is pushed.
             auto record = std::make_shared<AnchorPointHistory>(AnchorPointHistory::PathMap{{b.s3->id, b.s3->path}});
             b.s3->path = polygon({{360, 60}, {420, 10}, {370, 90}});
             record->newPaths = {{b.s3->id, b.s3->path}};
             b.provider.pushHistory(record);
         }},
        {"move every kind",
         [](Board& b) {
             b.transformSelection({b.s1, b.g, b.f, b.line, b.image, b.x},
                                  [](LayerData& l) { l.transform(Matrix4::translation(25, -7)); });
         }},
        {"resize every kind about the top-left",
         [](Board& b) {
             // Each layer grows from its own corner, not the frame's: S1 goes from 10,10 40x30 to
             // 10,10 80x45. The line and the text have resize tests of their own below.
             b.transformSelection({b.s1, b.g, b.f, b.image}, [](LayerData& l) {
                 l.transform(LayerMixin::effectiveTransform(Matrix4::scaling(2, 1.5), l.boundingBox()->topLeft()));
             });
         }},
        {"rotate about the frame",
         [](Board& b) {
             // The centre is taken once, before either layer turns. S1 and the group together span
             // 10,10 190x60, so both turn about (105,40).
             const LayerList layers{b.s1, b.g};
             const QPointF c = LayerMixin::computeBounds(layers).center();
             IdValueMap<double> from, to;
             for (const LayerPtr& l : layers) {
                 from.insert(l->id, 0);
                 to.insert(l->id, 30);
             }
             b.transformSelection(
                 layers,
                 [&](LayerData& l) {
                     // The angle is set by hand next to the turn and must match the degrees in the
                     // maps, because the snapshot compares it.
                     l.transform(turn(30, c));
                     l.angle = 30;
                 },
                 {.newRotateMap = to, .originRotateMap = from});
         }},
        {"several records",
         [](Board& b) {
             // Three entries of different kinds, each pushed by its own step. They come back
             // newest first: folder move, visibility, then the new triangle.
             b.provider.addLayer(triangle(700, 700));
             b.g->setVisible(false);
             b.provider.pushHistory(std::make_shared<VisibleHistory>(std::vector<VisibleHistoryEntity>{{b.g, false}}));
             b.transformSelection({b.f}, [](LayerData& l) { l.transform(Matrix4::translation(0, 40)); });
         },
         3},
    };
}

}  // namespace

// A new Board for each case keeps the stacks and ids apart, and a failed assertion inside
// roundTrip ends that case only.
TEST(HistoryRecords, EveryRecordUndoesAndRedoesToTheExactTree) {
    for (const Case& c : everyRecord()) {
        SCOPED_TRACE(c.name);
        Board b;
        b.roundTrip([&] { c.change(b); }, c.records);
    }
}

// A scroll or a zoom moves every layer in the tree, the board's too, and nothing a record holds:
// undone or redone in any view, the tree is the one of the view it was recorded in, moved.
TEST(HistoryRecords, EveryRecordUndoesAndRedoesToTheExactTreeInAnyView) {
    const Matrix4 views[] = {
        Matrix4::translation(-70, 40),
        LayerMixin::effectiveTransform(Matrix4::scaling(1.5, 1.5), QPointF(300, 200)),
        LayerMixin::effectiveTransform(Matrix4::scaling(0.8, 0.8), QPointF(-50, 420)),
    };
    // Only top-level layers are transformed, as containers carry their members along. The board
    // layer has to be among them, since it is what recorded places follow when the view changes.
    const auto viewMoves = [](Board& b, const Matrix4& m) {
        for (const LayerPtr& l : b.provider.layers) l->transform(m);
    };
    for (const Case& c : everyRecord()) {
        for (const Matrix4& view : views) {
            SCOPED_TRACE(c.name);
            Board b;
            c.change(b);
            const std::vector<std::string> after = snapshot(b.provider);
            // The views are plain shifts and non-zero scales, so an inverse always exists.
            const Matrix4 back = *view.inverted();
            for (int pass = 0; pass < 2; ++pass) {
                SCOPED_TRACE(pass);
                // The undo runs in the moved view, and the comparison is made after moving back to
                // the recorded one. The deleted text is off the tree during the first move and
                // misses it, so its undo must bring it back at the moved place for the check to
                // hold.
                viewMoves(b, view);
                for (int i = 0; i < c.records; ++i) b.provider.undo();
                viewMoves(b, back);
                EXPECT_EQ(snapshot(b.provider), b.before) << "undone";
                viewMoves(b, view);
                for (int i = 0; i < c.records; ++i) b.provider.redo();
                viewMoves(b, back);
                EXPECT_EQ(snapshot(b.provider), after) << "redone";
            }
        }
    }
}

TEST(HistoryRecords, DeletedTopLevelLayersComeBackOnTopInRecordOrder) {
    Board b;
    // The flag and the removal are both done by hand here, as the record is pushed after the
    // deletion and does not carry it out.
    for (const LayerPtr& l : LayerList{b.s1, b.g}) {
        l->layerHelper.deleted = true;
        b.provider.removeWhere([&](const LayerPtr& x) { return x == l; });
    }
    b.provider.pushHistory(std::make_shared<DeleteHistory>(LayerList{b.s1, b.g}));
    b.provider.undo();
    const LayerList top = b.provider.getLayers();
    // Guards the two index reads below. The top layer comes first, so G, listed last in the
    // record, ends up above S1.
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top[0], b.g);
    EXPECT_EQ(top[1], b.s1);
    EXPECT_FALSE(b.s1->isDeleted());
}

TEST(HistoryRecords, AlignSkipsLayersThatAreGoneOrHaveNoRecordedBounds) {
    Board b;
    const QRectF s2Before = *b.s2->boundingBox();
    b.s1->transform(Matrix4::translation(50, 0));
    b.s2->transform(Matrix4::translation(50, 0));
    // One entry can be applied, one names an id not in the tree and one has no bounds. The new
    // bounds stay empty because only undo is called, directly and without the stack.
    AlignHistory record({{b.s1->id, QRectF(10, 10, 40, 30)}, {"gone", QRectF(0, 0, 5, 5)}, {b.s2->id, std::nullopt}},
                        {});
    record.undo(b.provider);
    EXPECT_EQ(rect(b.s1->boundingBox()), rect(QRectF(10, 10, 40, 30)));
    // Still 50 to the right: a layer without recorded bounds stays where it is.
    EXPECT_EQ(rect(b.s2->boundingBox()), rect(s2Before.translated(50, 0)));
}

TEST(HistoryRecords, StyleRecordsNotifyWithTheLayersFoundAndPassOverOthers) {
    Board b;
    TreeEvents events;
    // This style has no stroke, so the equality check on S1 also shows that undo removes the red
    // stroke.
    PathStyle green{FillStyle::fromColor(Qt::green), std::nullopt};
    // The folder is no shape: its style entry changes nothing and is not listed.
    PathStyleHistory styles({{b.s1->id, green}, {b.f->id, green}, {"gone", green}});
    styles.undo(b.provider);
    // T1 lies inside the group, so it has to be found by id below the top level.
    ColorHistory colours({{b.t1->id, Qt::blue}, {"gone", Qt::blue}});
    colours.undo(b.provider);
    // Both records have run by now; the notifications are expected one per record, in the order of
    // the calls.
    const auto seen = events.drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]->type, LayerTreeOperation::clearCaches);
    EXPECT_EQ(*seen[0]->layerDataList, LayerList{b.s1});
    EXPECT_EQ(*seen[1]->layerDataList, LayerList{b.t1});
    EXPECT_EQ(b.s1->pathStyle, green);
    EXPECT_EQ(b.t1->pathStyle.fill->toUiColor(), QColor(Qt::blue));
    EXPECT_EQ(b.t1->pathStyle.stroke->toUiColor(), QColor(Qt::blue));
    // A layer without fill gets none from a colour record.
    b.s3->pathStyle.fill.reset();
    ColorHistory({{b.s3->id, Qt::blue}}).undo(b.provider);
    EXPECT_FALSE(b.s3->pathStyle.fill);
}

namespace {
// Provides the app whose tool session is set and checked here; the other tests need only a Board.
class AnchorPointSessionTest : public AppFixture {};
}  // namespace

TEST_F(AnchorPointSessionTest, UndoOfANodeDragEndsNodeEditing) {
    Board b;
    const Path origin = b.s1->path;
    AnchorPointHistory::PathMap after{{b.s1->id, polygon({{0, 0}, {5, 5}, {0, 9}})}};
    b.s1->path = *after.begin()->second;
    b.provider.pushHistory(std::make_shared<AnchorPointHistory>(AnchorPointHistory::PathMap{{b.s1->id, origin}}, after));
    // The session is switched after the record is pushed, so the return to the select tool can
    // only come from the undo.
    app->setSessionCategory(std::make_shared<LayerAnchorPointSession>());
    TreeEvents events;
    b.provider.undo();
    EXPECT_EQ(points(b.s1->path), points(origin));
    const auto seen = events.drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->type, LayerTreeOperation::clearCaches);
    EXPECT_EQ(*seen[0]->layerDataList, LayerList{b.s1});
    // Has to hold before the cast on the next line, which throws when the session is of another
    // type.
    ASSERT_TRUE(app->isSelectSession());
    EXPECT_EQ(dynamic_cast<SelectToolSession&>(app->sessionCategory()).target, SelectorTarget::folder);

    // Outside node editing the session stays.
    app->setSessionCategory(std::make_shared<TextToolSession>());
    b.provider.redo();
    EXPECT_EQ(points(b.s1->path), points(*after.begin()->second));
    EXPECT_TRUE(app->currentSessionType<TextToolSession>());
}

// Old and new boxes have the same size, so a shift of -10 alone must restore the whole tree.
TEST(TransformHistory, MoveIsUndoneByTheOppositeMoveWithoutScale) {
    Board b;
    b.transformSelection({b.s1}, [](LayerData& l) { l.transform(Matrix4::translation(10, 0)); });
    ASSERT_EQ(b.provider.undoStack.size(), 1u);
    b.provider.undo();
    EXPECT_EQ(snapshot(b.provider), b.before);
}

TEST(TransformHistory, ResizeIsUndoneByMoveThenScaleAboutTheOldCentre) {
    Board b;
    auto r = std::make_shared<ShapeLayer>(polygon({{0, 0}, {100, 0}, {100, 50}, {0, 50}}), red());
    b.provider.addLayer(r, false);
    // The scale is about the origin, where the corner lies, so the corner stays and the centre
    // goes from (50,25) to (100,50). Undo has to set right both size and centre.
    b.transformSelection({r}, [](LayerData& l) { l.transform(Matrix4::scaling(2, 2)); });
    EXPECT_EQ(rect(r->boundingBox()), rect(QRectF(0, 0, 200, 100)));
    b.provider.undo();
    EXPECT_EQ(rect(r->boundingBox()), rect(QRectF(0, 0, 100, 50)));
    EXPECT_EQ(points(r->path), "(0.00,0.00)(100.00,0.00)(100.00,50.00)(0.00,50.00)");
}

TEST(TransformHistory, ResizeBelowOnePercentIsUndoneAsAPureMove) {
    Board b;
    auto r = std::make_shared<ShapeLayer>(polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), red());
    b.provider.addLayer(r, false);
    // The size changes by 0.5 percent, too little to be undone as a scale. The centre goes from 50
    // to 50.25 and back to 50, so the left edge ends at 50 - 50.25 = -0.25.
    b.transformSelection({r}, [](LayerData& l) { l.transform(Matrix4::scaling(1.005, 1.005)); });
    b.provider.undo();
    // Centre back on (50, 50); the size stays 100.5.
    EXPECT_EQ(rect(r->boundingBox()), rect(QRectF(-0.25, -0.25, 100.5, 100.5)));
}

TEST(TransformHistory, RecordedBoundsFollowTheZoom) {
    Board b;
    b.transformSelection({b.s1}, [](LayerData& l) { l.transform(Matrix4::translation(10, 0)); });
    // The canvas zooms to 2 about its origin between the move and its undo.
    for (const LayerPtr& l : b.provider.layers) l->transform(Matrix4::scaling(2, 2));
    // The record says 10,10 40x30, which in the zoomed view is 20,20 80x60. Going back to the
    // stored numbers unchanged would put the layer at the wrong place and size.
    b.provider.undo();
    EXPECT_EQ(rect(b.s1->boundingBox()), rect(QRectF(20, 20, 80, 60)));
    b.provider.redo();
    EXPECT_EQ(rect(b.s1->boundingBox()), rect(QRectF(40, 20, 80, 60)));
}

TEST(TransformHistory, RecordedPlacesFollowAScrollAndAZoomAboutAPoint) {
    Board b;
    b.transformSelection({b.s1}, [](LayerData& l) { l.transform(Matrix4::translation(10, 0)); });
    // Scrolled by (-70, 40), then zoomed by 1.5 about (300, 200): every layer moves alike.
    for (const LayerPtr& l : b.provider.layers) {
        l->transform(Matrix4::translation(-70, 40));
        l->transform(LayerMixin::effectiveTransform(Matrix4::scaling(1.5, 1.5), QPointF(300, 200)));
    }
    // Worked out for the left edge: recorded 10, scrolled to -60, zoomed to 300 + 1.5 * (-360) =
    // -240. The top goes from 10 to 50 to -25. After redo the left edge starts from 20 and gives
    // -225.
    b.provider.undo();
    EXPECT_EQ(rect(b.s1->boundingBox()), rect(QRectF(-240, -25, 60, 45)));
    b.provider.redo();
    EXPECT_EQ(rect(b.s1->boundingBox()), rect(QRectF(-225, -25, 60, 45)));
}

// A retype lays a text out anew about its top-left corner and leaves no record: undo and redo take
// the layer through the recorded change from where it now is, keeping the corner the change kept.
TEST(TransformHistory, AChangeThatLeftNoRecordIsNoMove) {
    Board b;
    auto r = std::make_shared<ShapeLayer>(polygon({{20, 30}, {120, 30}, {120, 80}, {20, 80}}), red());
    b.provider.addLayer(r, false);
    const auto aboutTopLeft = [](LayerData& l, double sx, double sy) {
        l.transform(LayerMixin::effectiveTransform(Matrix4::scaling(sx, sy), l.boundingBox()->topLeft()));
    };
    // The recorded change takes 100x50 to 200x100. The unrecorded stretch below then makes it
    // 300x100, so undo halves that to 150x50 instead of returning to 100x50, and the corner stays
    // at (20,30).
    b.transformSelection({r}, [&](LayerData& l) { aboutTopLeft(l, 2, 2); });
    aboutTopLeft(*r, 1.5, 1);
    b.provider.undo();
    EXPECT_EQ(rect(r->boundingBox()), rect(QRectF(20, 30, 150, 50)));
    b.provider.redo();
    EXPECT_EQ(rect(r->boundingBox()), rect(QRectF(20, 30, 300, 100)));
}

TEST(TransformHistory, RotationUndoTurnsAboutTheRecordedFrameAndSetsTheAngle) {
    Board b;
    const QPointF c = b.s1->boundingBox()->center();
    // The turned triangle's box has its centre near (31.8, 17.5), not at the turning point
    // (30,25). The record therefore needs the frame's centre and cannot derive it from the new
    // bounds.
    b.transformSelection(
        {b.s1},
        [&](LayerData& l) {
            l.transform(turn(30, c));
            l.angle = 30;
        },
        {.newRotateMap = {{b.s1->id, 30}}, .originRotateMap = {{b.s1->id, 0}}});
    // The view is scrolled meanwhile, which moves every layer, the board's too: the turn back is
    // about the recorded frame's centre moved with it, and the layer comes back upright where it
    // now is.
    for (const LayerPtr& l : b.provider.layers) l->transform(Matrix4::translation(100, 0));
    b.provider.undo();
    EXPECT_EQ(b.s1->angle, 0);
    Board ref;
    ref.s1->transform(Matrix4::translation(100, 0));
    // Points are compared with a fresh S1 moved by 100, because a box could hide a turn about a
    // slightly wrong centre.
    EXPECT_EQ(points(b.s1->path), points(ref.s1->path));
}

TEST(TransformHistory, TextScaleUndoAndRedoTakeTheSizeBackWithTheScaleAndRecordedSpacingOnly) {
    Board b;
    b.transformSelection({b.x}, [](LayerData& l) {
        l.transform(LayerMixin::effectiveTransform(Matrix4::scaling(2, 2), l.boundingBox()->topLeft()));
    });
    EXPECT_DOUBLE_EQ(b.x->viewFontSize(), 128);
    // Changed after the record was made, to show whether undo touches a spacing the record knows
    // nothing about.
    b.x->wordSpace = 9;
    b.provider.undo();
    EXPECT_DOUBLE_EQ(b.x->viewFontSize(), 64);
    EXPECT_EQ(b.x->wordSpace, 9);  // no spacing map: left as it is
    EXPECT_EQ(rect(b.x->boundingBox()), rect(QRectF(600, 300, 80, 40)));
    b.provider.redo();
    EXPECT_EQ(rect(b.x->boundingBox()), rect(QRectF(600, 300, 160, 80)));
    EXPECT_DOUBLE_EQ(b.x->viewFontSize(), 128);

    // A word-spacing change restores the recorded word spacing, not the line spacing.
    Board w;
    // Only the word spacing map is given, with the old value 3. Of the two values changed below,
    // just the word spacing should go back.
    w.transformSelection({w.x}, [](LayerData& l) { l.transform(Matrix4::translation(5, 0)); },
                         {.fontSpace = {{w.x->id, 3}}});
    w.x->wordSpace = 12;
    w.x->lineSpace = 2;
    w.provider.undo();
    EXPECT_EQ(w.x->wordSpace, 3);
    EXPECT_EQ(w.x->lineSpace, 2);
}

TEST(TransformHistory, ResizeOfAZeroWidthLineIsUndoneOnItsOtherAxis) {
    Board b;
    // The width is 0 before and after, so it gives no usable ratio; the height goes from 100 to
    // 200 and alone must supply the factor of one half.
    b.transformSelection({b.line}, [](LayerData& l) {
        l.transform(LayerMixin::effectiveTransform(Matrix4::scaling(1, 2), l.boundingBox()->topLeft()));
    });
    EXPECT_EQ(rect(b.line->boundingBox()), rect(QRectF(500, 10, 0, 200)));
    b.provider.undo();
    EXPECT_EQ(rect(b.line->boundingBox()), rect(QRectF(500, 10, 0, 100)));
}

TEST(TransformHistory, AMissingIdChangesNothingAndTheRecordLeavesBothStacks) {
    Board b;
    // S1 goes from 10,10 to 10,40 here, and the second record takes it to 25,40.
    b.transformSelection({b.s1}, [](LayerData& l) { l.transform(Matrix4::translation(0, 30)); });
    // The second record moves S1, S2 and then the group, which leaves the tree unrecorded: the
    // record must not move S1 and S2 back and stop at the group.
    b.transformSelection({b.s1, b.s2, b.g}, [](LayerData& l) { l.transform(Matrix4::translation(15, 0)); });
    // The group goes together with its members, so nothing of that entry can be found any more.
    b.provider.removeLayerById(b.g->id);
    const std::vector<std::string> broken = snapshot(b.provider);
    TreeEvents events;

    b.provider.undo();
    EXPECT_EQ(snapshot(b.provider), broken) << "nothing of the record is applied";
    EXPECT_TRUE(events.drain().empty());
    EXPECT_EQ(b.provider.undoStack.size(), 1u);
    EXPECT_TRUE(b.provider.redoStack.empty()) << "not reported as undone";

    // The next undo takes back the first move.
    b.provider.undo();
    // The dropped record's 15 to the right remains; only the 30 down is taken back, from 25,40 to
    // 25,10.
    EXPECT_EQ(rect(b.s1->boundingBox()), rect(QRectF(25, 10, 40, 30)));
    EXPECT_EQ(b.provider.redoStack.size(), 1u);
    const auto seen = events.drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->type, LayerTreeOperation::refresh);

    // Called directly, the record applies nothing either.
    TransformHistory lone({.originBounds = {{b.s1->id, QRectF(0, 0, 40, 30)}, {"gone", QRectF(0, 0, 1, 1)}},
                           .newBounds = {{b.s1->id, QRectF(25, 10, 40, 30)}, {"gone", QRectF(0, 0, 1, 1)}}});
    // S1 stands exactly on the new bounds given for it, so the absent id is the only thing that
    // can hold the record back.
    const std::vector<std::string> now = snapshot(b.provider);
    EXPECT_FALSE(lone.canUndo(b.provider));
    lone.undo(b.provider);
    lone.redo(b.provider);
    EXPECT_EQ(snapshot(b.provider), now);
}

TEST(TransformHistory, AContainerEmptiedAwayStillGivesItsMembersBackTheirPlace) {
    Board b;
    const QRectF t1Was = *b.t1->boundingBox(), t2Was = *b.t2->boundingBox();
    b.transformSelection({b.g}, [](LayerData& l) { l.transform(Matrix4::translation(40, 20)); });
    // As a panel drag leaves it: both rows dragged out to the top, the empty group gone with them.
    b.g->children.clear();
    // The children are cleared first, so this removes an empty group and T1 and T2 can join the
    // top level, again without records.
    b.provider.removeLayerById(b.g->id);
    b.provider.addLayer(b.t1, false);
    b.provider.addLayer(b.t2, false);

    // Only the group was selected, yet its members must be found by their own ids. T1 goes from
    // 140,30 back to 100,10. This differs from the test above, where the members left the tree
    // too.
    b.provider.undo();
    EXPECT_EQ(rect(b.t1->boundingBox()), rect(t1Was));
    EXPECT_EQ(rect(b.t2->boundingBox()), rect(t2Was));
    EXPECT_EQ(b.provider.redoStack.size(), 1u);
    b.provider.redo();
    EXPECT_EQ(rect(b.t1->boundingBox()), rect(t1Was.translated(40, 20)));
    EXPECT_EQ(rect(b.t2->boundingBox()), rect(t2Was.translated(40, 20)));
}

TEST(TransformHistory, NoRecordWithoutSelectionBoundsOrSize) {
    Board b;
    const IdValueMap<QRectF> origin{{b.s1->id, QRectF(10, 10, 40, 30)}};
    // The maps are valid here, so the empty selection is the only reason that nothing is recorded.
    b.provider.addLayerTransformToHistory(origin, {{b.s1->id, QRectF(20, 10, 40, 30)}});
    EXPECT_TRUE(b.provider.undoStack.empty()) << "empty selection";
    b.select({b.s1});
    // With a selection in place, new bounds that are absent are refused first, then new bounds of
    // zero size.
    b.provider.addLayerTransformToHistory(origin, {});
    b.provider.addLayerTransformToHistory(origin, {{b.s1->id, QRectF(0, 0, 0, 0)}});
    EXPECT_TRUE(b.provider.undoStack.empty());
    // S1 itself has not moved: the record is made from the maps and the selection's frame, so the
    // tree need not match them.
    b.provider.addLayerTransformToHistory(origin, {{b.s1->id, QRectF(20, 10, 40, 30)}});
    ASSERT_EQ(b.provider.undoStack.size(), 1u);
    auto record = std::dynamic_pointer_cast<TransformHistory>(b.provider.undoStack.back());
    ASSERT_TRUE(record);
    // The turning centre: the centre of the frame, the selection's bounds grown to at least 60 on
    // each side (0, -5, 60, 60).
    ASSERT_TRUE(record->pivots.find(b.s1->id));
    EXPECT_EQ(*record->pivots.find(b.s1->id), QPointF(30, 25));
}
