// Records that keep their place while the tree changes shape between them: groupings, ungroupings,
// deletes, duplicates, pastes and the bar's mirror, with nudges, scrolls, zooms and rows dragged in
// the Layers panel among them. Each undo and redo gives every shape back where the record left it,
// plus every nudge made since, to the field's last decimal; every id stands once in the tree; the
// tree has the shape it had at that point (where no panel move came between) and the panel lists it.
#include <QHash>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <set>

#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/common/size_unit.h"
#include "core/graphic/history/create_history.h"
#include "core/graphic/history/delete_history.h"
#include "core/graphic/history/union_group_history.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/painting_board/design_board.h"
#include "core/tool_handler/layer_handler.h"
#include "core/utils/event_utils.h"
#include "dispatch_fixture.h"
#include "pages/canvas_design/layer_tree/layer_tree_controller.h"
#include "platform/screen_controller.h"

using dfx::DispatchTest;
using dfx::pointer;

namespace {

// The last decimal the position and size fields show in millimetres, in board units at zoom 1.
const double kFieldDecimal = 0.01 * EventUtils::kBoardSide / SizeUnitExt::value(SizeUnit::mm);

// Calls f on every shape below `l` (itself included); `shown`: only those that show, where neither
// the shape nor a container above it is deleted.
void forEachShape(const LayerPtr& l, const std::function<void(const LayerPtr&)>& f, bool shown = false) {
    if (shown && l->isDeleted()) return;
    if (!dynamic_cast<const FolderLayer*>(l.get())) f(l);
    for (const LayerPtr& c : l->children) forEachShape(c, f, shown);
}

// Where each layer stands in the tree: the top-level design layers top first, and each layer's
// container, place among its siblings, kind and deleted flag.
struct TreeShape {
    std::vector<QString> tops;
    std::map<QString, std::string> places;
    bool operator==(const TreeShape&) const = default;
};

std::string kindOf(const LayerData& l) {
    if (isExactly<GroupLayer>(&l)) return "group";
    if (isExactly<NVTextLayer>(&l)) return "text container";
    if (isExactly<FolderLayer>(&l)) return "folder";
    return "leaf";
}

class HistoryPlaces : public DispatchTest {
public:
    using DispatchTest::dispatch;
    void SetUp() override {
        DispatchTest::SetUp();
        // The Layers panel, as the design page registers it: its rows follow the board.
        panel = new LayerTreeController;
        ControllerRegistry::instance().put<LayerTreeController>(panel);
        panel->onInit();
    }
    void TearDown() override {
        ControllerRegistry::instance().remove<LayerTreeController>();
        delete panel;
        DispatchTest::TearDown();
    }

    // The shapes that show in the design by id, in the design at zoom 1 from the board's corner,
    // with the nudges made since their record taken out.
    std::map<QString, QRectF> bare() {
        const QPointF origin = board->boardLayerBounds()->topLeft();
        const double z = zoom();
        std::map<QString, QRectF> out;
        for (const LayerPtr& top : provider().getLayers()) {
            forEachShape(top, [&](const LayerPtr& s) {
                const std::optional<QRectF> b = s->boundingBox(false);
                if (!b) return;
                out[s->id] = QRectF((b->topLeft() - origin) / z, b->size() / z).translated(-nudged[s->id]);
            }, true);
        }
        return out;
    }
    // A short name for an id, for messages: the order it was first named in.
    std::string tag(const QString& id) {
        const auto found = tags.constFind(id);
        if (found != tags.constEnd()) return *found;
        return *tags.insert(id, "L" + std::to_string(tags.size()));
    }
    TreeShape shape() {
        TreeShape out;
        const std::function<void(const LayerPtr&)> walk = [&](const LayerPtr& l) {
            for (std::size_t i = 0; i < l->children.size(); ++i) {
                const LayerPtr& c = l->children[i];
                out.places[c->id] = "in " + tag(l->id) + " at " + std::to_string(i) + ", " + kindOf(*c) +
                                    (c->isDeleted() ? ", deleted" : "");
                walk(c);
            }
        };
        for (const LayerPtr& top : provider().getLayers()) {
            out.tops.push_back(top->id);
            out.places[top->id] = "top, " + kindOf(*top) + (top->isDeleted() ? ", deleted" : "");
            walk(top);
        }
        return out;
    }
    void expectBare(const std::map<QString, QRectF>& want, const std::string& when) {
        const std::map<QString, QRectF> got = bare();
        EXPECT_EQ(got.size(), want.size()) << when;
        for (const auto& [id, w] : want) {
            const auto found = got.find(id);
            if (found == got.end()) {
                ADD_FAILURE() << when << ": " << tag(id) << " is missing";
                continue;
            }
            const QRectF& g = found->second;
            EXPECT_NEAR(g.left(), w.left(), kFieldDecimal) << when << ' ' << tag(id);
            EXPECT_NEAR(g.top(), w.top(), kFieldDecimal) << when << ' ' << tag(id);
            EXPECT_NEAR(g.width(), w.width(), kFieldDecimal) << when << ' ' << tag(id);
            EXPECT_NEAR(g.height(), w.height(), kFieldDecimal) << when << ' ' << tag(id);
        }
        expectEachIdOnce(when);
        expectRowsListTheTree(when);
    }
    // The shape the tree had at this point of the history: each layer in its container at its
    // place, of its kind, deleted or not. A top-level layer an undone delete or a redone paste put
    // back stands on top; the others keep their order.
    void expectShape(const TreeShape& want, const std::string& when) {
        const TreeShape got = shape();
        for (const auto& [id, w] : want.places) {
            const auto found = got.places.find(id);
            if (found == got.places.end()) ADD_FAILURE() << when << ": " << tag(id) << " stands nowhere";
            else EXPECT_EQ(found->second, w) << when << ": " << tag(id);
        }
        for (const auto& [id, g] : got.places) {
            if (!want.places.count(id)) ADD_FAILURE() << when << ": " << tag(id) << " stands " << g << ", new";
        }
        const auto others = [&](const std::vector<QString>& tops) {
            std::vector<std::string> out;
            for (const QString& id : tops) {
                if (!onTop.contains(id)) out.push_back(tag(id));
            }
            return out;
        };
        EXPECT_EQ(others(got.tops), others(want.tops)) << when << ": the top-level order";
    }
    // Every layer of the tree, deleted ones too, stands once; the list the panel reads holds them.
    void expectEachIdOnce(const std::string& when) {
        QHash<QString, int> seen;
        const std::function<void(const LayerPtr&)> walk = [&](const LayerPtr& l) {
            ++seen[l->id];
            for (const LayerPtr& c : l->children) walk(c);
        };
        for (const LayerPtr& l : provider().getLayers()) walk(l);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << when << ": " << tag(it.key()) << " stands more than once";
    }
    // What the panel lists: the rows of the tree, open containers' children below them topmost
    // first, deleted layers left out; each row the layer object of the tree.
    std::vector<std::string> treeRows() {
        std::vector<std::string> out;
        const std::function<void(const LayerPtr&, const QString&, int)> list = [&](const LayerPtr& l,
                                                                                 const QString& parent, int depth) {
            if (LayerTreeController::allDeleted(*l)) return;
            out.push_back(row(l.get(), l->id, parent, l->ancestorId, depth, l->layerHelper.expanded));
            if (!l->layerHelper.expanded) return;
            for (auto it = l->children.rbegin(); it != l->children.rend(); ++it) list(*it, l->id, depth + 1);
        };
        for (const LayerPtr& l : provider().getLayers()) list(l, l->id, 0);
        return out;
    }
    std::vector<std::string> panelRows() {
        std::vector<std::string> out;
        for (const LayerTreeEntry& e : panel->entries) {
            out.push_back(row(e.layerData.get(), e.layerId, e.parentId, e.ancestorId,
                              int(e.indent / LayerTreeController::kIndentStep), e.expanded));
        }
        return out;
    }
    std::string row(const LayerData* l, const QString& id, const QString& parent, const QString& ancestor, int depth,
                    bool open) {
        char object[32];
        std::snprintf(object, sizeof object, "%p", static_cast<const void*>(l));
        return std::string(std::size_t(depth) * 2, ' ') + tag(id) + " in " + tag(parent) + " of " + tag(ancestor) +
               (open ? " open" : "") + " @" + object;
    }
    void expectRowsListTheTree(const std::string& when) {
        testutil::drainEvents();
        EXPECT_EQ(panelRows(), treeRows()) << when << ": the panel's rows";
    }

    // `count` nudges of two layers in turn (c and d by default): each an entry of the nudge log.
    void nudgeOthers(int count, LayerPtr one = nullptr, LayerPtr other = nullptr) {
        if (!one) one = c;
        if (!other) other = d;
        for (int i = 0; i < count; ++i) nudge({i % 2 ? other : one}, TranslateAction::down, 3);
    }
    // Shift+arrow on `picked`, `count` times.
    void nudge(const LayerList& picked, TranslateAction direction, double step, int count = 1) {
        select(picked);
        for (int i = 0; i < count; ++i) {
            const auto event = EventUtils::translateLayerAction(direction, step);
            dispatch(*event);
            const QPointF by = QPointF(event->matrix[12], event->matrix[13]) / zoom();
            for (const LayerPtr& l : picked) forEachShape(l, [&](const LayerPtr& s) { nudged[s->id] += by; });
        }
        testutil::drainEvents();
    }
    // A scroll, or a zoom by `factor` about a point of the canvas, as the wheel makes them.
    void view(double factor, QPointF scroll = {}) {
        GestureData& g = *board->gestureProvider->gestureData;
        g.transform = factor == 1 ? Matrix4::translation(scroll.x(), scroll.y()) : Matrix4::scaling(factor, factor);
        LayerTransformOperation().applyCanvasScaleChange(QPointF(430, 310));
        testutil::drainEvents();
    }

    // ---- the Layers panel ----
    int rowOf(const LayerPtr& l) {
        for (std::size_t i = 0; i < panel->entries.size(); ++i) {
            if (panel->entries[i].layerId == l->id) return int(i);
        }
        ADD_FAILURE() << "no row for " << tag(l->id);
        return -1;
    }
    // Opens (or closes) a container's row, as a click on its arrow does.
    void toggleRow(int row) {
        testutil::drainEvents();
        panel->toggleExpansion(panel->entries.at(std::size_t(row)), row);
        testutil::drainEvents();
    }
    void open(const LayerPtr& container) {
        testutil::drainEvents();
        if (!container->layerHelper.expanded) toggleRow(rowOf(container));
    }
    // A row dragged from `from` and dropped into gap `to` (gap k lies directly above row k). The
    // move records nothing: the tree as it now stands is where the records made from here on come
    // back to, and what they came back to before may follow the move.
    void drag(int from, int to) {
        testutil::drainEvents();
        const TreeShape before = shape();
        const std::size_t records = provider().undoStack.size() + provider().redoStack.size();
        panel->layerOnReorder(from, to);
        testutil::drainEvents();
        EXPECT_EQ(provider().undoStack.size() + provider().redoStack.size(), records) << "a panel move recorded";
        // It moves no shape, nor hides one.
        expectBare(states[at].places, "a panel move");
        if (shape() == before) return;
        states[at].tree = shape();
        trustFrom = trustTo = at;
    }

    // One point of the history: the shapes' places and the tree's shape.
    struct State {
        std::map<QString, QRectF> places;
        TreeShape tree;
    };

    // Runs a command that makes records; the state it leaves is what its redo gives back. One that
    // `mayChangeNothing` (a field given the value it shows) may leave no record and the design as it was.
    void record(const std::function<void()>& command, const std::string& name, bool mayChangeNothing = false) {
        const std::size_t before = provider().undoStack.size();
        const TreeShape tree = shape();
        command();
        testutil::drainEvents();
        if (mayChangeNothing && provider().undoStack.size() == before) {
            expectBare(states[at].places, name + " that made no record");
            return;
        }
        ASSERT_GT(provider().undoStack.size(), before) << name << " made no record";
        // Where the shape the tree had here no longer holds (a panel move came between), the tree
        // as the command found it is where its undo comes back to.
        if (at < trustFrom || at > trustTo) {
            trustFrom = at;
            states[at].tree = tree;
        }
        trustTo = at + 1;
        states.resize(at + 1);
        made.resize(at);
        made.push_back(provider().undoStack.size() - before);
        states.push_back({bare(), shape()});
        names.resize(at);
        names.push_back(name);
        ++at;
        expectEachIdOnce(name);
        expectRowsListTheTree(name);
    }
    // Undo or redo through the dispatcher, following which top-level layers it puts back on top.
    void step(bool undoing) {
        const auto& stack = undoing ? provider().undoStack : provider().redoStack;
        const std::shared_ptr<LayerHistory> next = stack.empty() ? nullptr : stack.back();
        if (undoing) dispatch(UndoEvent());
        else dispatch(RedoEvent());
        LayerList back;
        const auto* del = dynamic_cast<const DeleteHistory*>(next.get());
        const auto* create = dynamic_cast<const CreateHistory*>(next.get());
        if (del && undoing) back = del->layers;
        if (create && !undoing) back = {create->layer};
        const LayerList tops = provider().getLayers();
        std::size_t putBack = 0;
        for (const LayerPtr& l : back) {
            if (std::find(tops.begin(), tops.end(), l) == tops.end()) continue;
            onTop.insert(l->id);
            ++putBack;
        }
        // Those it put back at the top level stand on top.
        for (std::size_t i = 0; i < putBack; ++i) {
            EXPECT_TRUE(std::find(back.begin(), back.end(), tops[i]) != back.end())
                << tag(tops[i]->id) << " stands above what was put back";
        }
    }
    void arrive(const std::string& when) {
        expectBare(states[at].places, when);
        if (at >= trustFrom && at <= trustTo) expectShape(states[at].tree, when);
    }
    // `times` steps back, each checked.
    void undo(int times = 1) {
        for (int k = 0; k < times; ++k) {
            ASSERT_GT(at, 0u);
            --at;
            for (std::size_t i = 0; i < made[at]; ++i) step(true);
            testutil::drainEvents();
            // Back past a panel move: where a layer stands may follow the move from here on.
            if (at < trustFrom) trustFrom = trustTo + 1;
            arrive("undone: " + names[at]);
        }
    }
    void redo(int times = 1) {
        for (int k = 0; k < times; ++k) {
            ASSERT_LT(at, made.size());
            for (std::size_t i = 0; i < made[at]; ++i) step(false);
            testutil::drainEvents();
            ++at;
            if (at > trustTo) trustFrom = trustTo + 1;
            arrive("redone: " + names[at - 1]);
        }
    }
    // The design as it stands is where an undo of all comes back to.
    void start() {
        testutil::drainEvents();
        states = {{bare(), shape()}};
        made.clear();
        names.clear();
        at = 0;
        onTop.clear();
        trustFrom = trustTo = 0;
    }

    // Ctrl+G and Shift+Ctrl+G, which the panel hears and passes on to the dispatcher.
    void group(const LayerList& layers) {
        record([&] {
            select(layers);
            eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::group);
        }, "group");
    }
    void duplicate(const LayerPtr& layer) {
        record([&] {
            select({layer});
            dispatch(DuplicateLayerEvent());
        }, "duplicate");
    }
    void ungroup(const LayerPtr& folder) {
        record([&] {
            select({folder});
            eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::ungroup);
        }, "ungroup");
    }
    // The layer tool bar's mirror button: the event the bar posts.
    void mirror(const LayerList& layers, NVLayerMirror how) {
        record([&] {
            select(layers);
            dispatch(MirrorEvent(how));
        }, how == NVLayerMirror::horizontal ? "mirror across" : "mirror up and down");
    }
    void remove(const LayerList& layers) {
        record([&] {
            select(layers);
            dispatch(DeleteLayerEvent());
        }, "delete");
    }
    // Ctrl+C, Ctrl+V: the copy lands where the paste puts it without a pointer.
    void copyPaste(const LayerList& layers) {
        record([&] {
            select(layers);
            dispatch(CopyLayerEvent());
            board->gestureProvider->mousePos.reset();
            dispatch(PasteLayerEvent());
        }, "paste");
    }
    void paste() {
        record([&] {
            board->gestureProvider->mousePos.reset();
            dispatch(PasteLayerEvent());
        }, "paste");
    }
    // What the selection is after a command (a new group, a copy).
    LayerPtr picked() { return selector().selected.at(0); }
    // A layer as it now stands in the tree.
    LayerPtr live(const LayerPtr& l) { return provider().getLayerDataById(l->id); }
    void field(const LayerList& layers, NVLayerProperty property, double value, bool mayChangeNothing = false) {
        record([&] {
            select(layers);
            LayerTransformOperation().applySelectedLayerTransform(property, value);
        }, "field", mayChangeNothing);
    }

    LayerTreeController* panel = nullptr;
    QHash<QString, std::string> tags;
    std::map<QString, QPointF> nudged;
    std::vector<State> states;
    std::vector<std::size_t> made;
    std::vector<std::string> names;
    std::size_t at = 0;
    // The top-level layers an undone delete or a redone paste put on top: their order among the
    // others may differ from what it was at a point of the history, before and after (a grouping's
    // record puts back the order it recorded).
    QSet<QString> onTop;
    // The points of the history whose tree shape holds: none before a panel move (nor, once an
    // undo or redo went past it, after).
    std::size_t trustFrom = 0, trustTo = 0;

    // Four new shapes within the board, put on it.
    void layFour() {
        a = std::make_shared<ShapeLayer>(fx::rectPath(200, 200, 160, 120), fx::fillStyle(0xFFFF0000));
        b = std::make_shared<ShapeLayer>(fx::rectPath(450, 260, 90, 140), fx::fillStyle(0xFF0000FF));
        c = fx::square(650, 420, 70);
        d = fx::square(300, 500, 50);
        put({a, b, c, d});
        testutil::drainEvents();
    }
    // `n` small shapes in rows over the board, put on it.
    LayerList lay(int n) {
        LayerList out;
        for (int i = 0; i < n; ++i) {
            const QRectF r(120 + (i % 6) * 70, 150 + (i / 6) * 60, 40 + i % 3 * 7, 30);
            auto s = std::make_shared<ShapeLayer>(fx::rectPath(r.x(), r.y(), r.width(), r.height()),
                                                  fx::fillStyle(0xFF00A000));
            put({s});
            out.push_back(s);
        }
        testutil::drainEvents();
        return out;
    }
    std::shared_ptr<ShapeLayer> a, b, c, d;
};

// ---- the sequences found, one row each ----

struct Sequence {
    const char* name;
    std::function<void(HistoryPlaces&)> run;
};
void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

class Sequences : public HistoryPlaces, public ::testing::WithParamInterface<Sequence> {};

TEST_P(Sequences, EachUndoAndRedoGivesEveryShapeItsPlaceAndEveryIdStandsOnce) {
    layFour();
    start();
    GetParam().run(*this);
}

// A copy grouped with another shape, the group nudged: the copy the duplicate's redo puts back is
// the one the nudges moved.
void duplicateGroupedAndNudged(HistoryPlaces& t, int nudges) {
    t.duplicate(t.a);
    const LayerPtr copy = t.picked();
    t.group({copy, t.b});
    t.nudge({t.picked()}, TranslateAction::right, 1, nudges);
    t.undo(2);
    t.redo(2);
    t.undo(2);
}

// A folder's height set by the field, the folder grouped into another, the outer one nudged up.
void heightThenOuterGroupNudged(HistoryPlaces& t) {
    t.group({t.a, t.b});
    const LayerPtr inner = t.picked();
    t.field({inner}, NVLayerProperty::height, 80);
    t.group({t.live(inner), t.c});
    t.nudge({t.picked()}, TranslateAction::up, 1);
    t.undo(3);
    t.redo(3);
}

// A group duplicated, both undone, the view moved, both redone.
void groupDuplicatedThenViewMoved(HistoryPlaces& t, double factor, QPointF scroll) {
    t.group({t.a, t.b});
    t.duplicate(t.picked());
    t.undo(2);
    t.view(factor, scroll);
    t.redo(2);
    t.view(factor, -scroll);
    t.undo(2);
}

// A group duplicated and its copy nudged, then another layer picked (a press ends any drag's
// picture): the copy's shapes went with the nudges.
void duplicateNudgedThenOtherPicked(HistoryPlaces& t) {
    t.group({t.a, t.b});
    t.duplicate(t.picked());
    t.nudge({t.picked()}, TranslateAction::right, 10, 3);
    t.board->setFakePaint(false);
    t.select({t.c});
    t.expectBare(t.states[t.at].places, "the copy nudged, another picked");
    t.undo(2);
    t.redo(2);
}

// A child nudged inside a group that a turn record holds, then `between` nudges of other shapes,
// many more than the nudge log keeps, before the record applies again. `ungroupAfter`: the group
// is ungrouped after the nudge and that undone; otherwise the turn is undone before the nudge and
// the grouping after it, and both are redone.
void innerNudgeFarBack(HistoryPlaces& t, bool ungroupAfter, int between) {
    t.group({t.a, t.b});
    const LayerPtr g = t.picked();
    t.field({g}, NVLayerProperty::angle, 90);
    if (ungroupAfter) {
        t.nudge({t.live(t.a)}, TranslateAction::right, 7);
        t.ungroup(t.live(g));
        t.nudgeOthers(between);
        t.undo(3);
        t.redo(3);
    } else {
        t.undo();
        t.nudge({t.live(t.a)}, TranslateAction::right, 7);
        t.undo();
        t.nudgeOthers(between);
        t.redo(2);
        t.undo();
    }
}

// A child deleted from its folder, then the folder grouped with another shape (or the two others
// grouped): undone, the child comes back in its folder and in the list the panel reads.
void childDeletedThenGrouped(HistoryPlaces& t, bool folderInside) {
    t.group({t.a, t.b});
    const LayerPtr first = t.picked();
    t.record([&] {
        t.select({t.live(t.b)});
        t.dispatch(DeleteLayerEvent());
    }, "delete child");
    if (folderInside) t.group({t.live(first), t.c});
    else t.group({t.c, t.d});
    t.undo(2);
    const LayerPtr folder = t.live(first);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->children.size(), 2u);
    EXPECT_TRUE(folder->findLayerById(t.b->id));
    t.undo();
    t.redo(3);
}

// Twenty shapes grouped, the group copied and pasted, and the top row of the pasted group dragged
// in the Layers panel into the first group, below its top row: undone and redone twice, every
// shape stands once.
void pastedRowDraggedIntoTheFirstGroup(HistoryPlaces& t) {
    const LayerList twenty = t.lay(20);
    t.start();
    t.group(twenty);
    const LayerPtr first = t.picked();
    t.copyPaste({first});
    const LayerPtr pasted = t.picked();
    t.open(first);
    t.open(pasted);
    const LayerPtr dragged = pasted->children.back();
    t.drag(t.rowOf(dragged), t.rowOf(first->children.back()) + 1);
    ASSERT_EQ(t.provider().getLayerDataById(dragged->id)->ancestorId, first->id);
    t.undo(2);
    t.redo(2);
    EXPECT_EQ(t.bare().size(), 44u);
    t.undo(2);
}

// A group mirrored by the bar, then a shape inside it nudged with Shift+Up: the mirror's undo
// mirrors about the centre it was made about, and the shape keeps its nudge.
void mirroredGroupThenInnerNudge(HistoryPlaces& t, NVLayerMirror how, int nudges) {
    t.group({t.a, t.b, t.c});
    t.mirror({t.picked()}, how);
    t.nudge({t.live(t.b)}, TranslateAction::up, 10, nudges);
    t.undo(2);
    t.redo(2);
    t.undo(2);
}

// Seventeen shapes grouped, the group mirrored across by the bar and ungrouped, one of them
// nudged by 500 units: every shape comes back as it was.
void mirroredGroupUngroupedThenMemberNudged(HistoryPlaces& t) {
    const LayerList seventeen = t.lay(17);
    t.start();
    t.group(seventeen);
    const LayerPtr g = t.picked();
    t.mirror({g}, NVLayerMirror::horizontal);
    t.ungroup(t.live(g));
    t.nudge({t.live(seventeen[5])}, TranslateAction::right, 10, 50);
    t.undo(3);
    t.redo(3);
    t.undo(3);
}

// A fifth shape laid, then groups nested four deep: {a, b}, that with c, that with d, that with the
// fifth shape. The groups, innermost first.
LayerList nestFourDeep(HistoryPlaces& t) {
    const LayerList e = t.lay(1);
    t.start();
    LayerList groups;
    for (const LayerPtr& next : LayerList{t.b, t.c, t.d, e.front()}) {
        t.group({groups.empty() ? t.a : t.live(groups.back()), next});
        groups.push_back(t.picked());
    }
    return groups;
}

// Groups nested four deep, the outer one copied and pasted, the original and its copy grouped, the
// copy deleted inside that group, pasted again and that undone, then a field changed: undone all
// and redone all, every shape comes back as it was and the panel lists the tree.
void fourDeepCopyDeletedInsideThenPasted(HistoryPlaces& t) {
    const LayerPtr outer = nestFourDeep(t).back();
    t.copyPaste({outer});
    const LayerPtr copy = t.picked();
    t.group({t.live(outer), copy});
    const LayerPtr both = t.picked();
    t.remove({t.live(copy)});
    t.paste();
    t.undo();
    const double unit =
        dynamic_cast<DesignBoard&>(*t.board).getLayerCurrentSizeForInputNumber(NVLayerProperty::width, 1);
    t.field({t.live(both)}, NVLayerProperty::width, 1.2 * t.live(both)->boundingBox()->width() / unit);
    t.undo(int(t.at));
    t.redo(int(t.made.size()));
}

// A duplicate dragged in the Layers panel into a folder, the duplicate undone and redone, then
// grouped with another shape: the redone copy stands at the top level as itself, and goes into the
// group alone.
void duplicateDraggedIntoAFolderThenRedone(HistoryPlaces& t) {
    t.group({t.b, t.c});
    const LayerPtr folder = t.picked();
    t.duplicate(t.a);
    const LayerPtr copy = t.picked();
    t.open(folder);
    t.drag(t.rowOf(copy), t.rowOf(folder->children.back()) + 1);
    ASSERT_EQ(copy->ancestorId, folder->id);
    t.undo();
    t.redo();
    t.group({copy, t.d});
    t.undo(3);
    t.redo(3);
}

// A group deleted inside a folder, the folder ungrouped, then a shape of the open folder below
// dragged in the Layers panel up onto that folder's row: the deleted group stays out of the
// top-level list, so the shape goes where the rows show it, not into the deleted group.
void deletedGroupFreedByAnUngroupThenRowDragged(HistoryPlaces& t) {
    const LayerList e = t.lay(1);
    t.start();
    t.group({t.c, t.d});
    const LayerPtr below = t.picked();
    t.group({t.a, t.b});
    const LayerPtr inner = t.picked();
    t.group({t.live(inner), e.front()});
    const LayerPtr folder = t.picked();
    t.remove({t.live(inner)});
    t.ungroup(folder);
    t.open(below);
    t.drag(t.rowOf(t.c), t.rowOf(below));
    t.undo(2);
    t.redo(2);
    t.undo(int(t.at));
    t.redo(int(t.made.size()));
}

// A folder turned by the angle field, then dragged in the Layers panel into another folder: it goes
// in as a group with its id, so the turn is undone and redone with it.
void turnedFolderDraggedIntoAnother(HistoryPlaces& t) {
    t.group({t.a, t.b});
    const LayerPtr folder = t.picked();
    t.field({folder}, NVLayerProperty::angle, 30);
    t.group({t.c, t.d});
    const LayerPtr other = t.picked();
    t.open(other);
    t.drag(t.rowOf(folder), t.rowOf(other->children.front()) + 1);
    ASSERT_TRUE(isExactly<GroupLayer>(t.live(folder)));
    ASSERT_TRUE(other->findLayerById(folder->id));
    t.undo(2);
    t.redo(2);
}

// A pasted folder grouped with a shape, undone and redone, then the view zoomed: the folder the
// grouping replaced holds nothing that stands in the tree.
void pastedFolderGroupedThenZoomed(HistoryPlaces& t) {
    t.group({t.a, t.b});
    t.copyPaste({t.picked()});
    const LayerPtr copy = t.picked();
    t.group({copy, t.c});
    t.undo();
    t.redo();
    EXPECT_TRUE(copy->children.empty());
    t.view(1.25);
    t.undo(3);
    t.redo(3);
}

// Groups nested four deep, the innermost and a shape dragged in the Layers panel out to the top
// (the group that held them left empty, as itself), then the outermost dragged into the innermost:
// the last grouping's undo refills the empty group with what now holds it, and still stands each
// layer once.
void emptiedGroupRefilledAroundWhatHoldsIt(HistoryPlaces& t) {
    const LayerList groups = nestFourDeep(t);
    const LayerPtr inner = groups[0], emptied = groups[1], outer = groups[3];
    t.open(t.live(emptied));
    t.open(t.live(inner));
    t.drag(t.rowOf(inner), 0);
    t.drag(t.rowOf(t.c), 0);
    ASSERT_TRUE(t.live(emptied)->children.empty());
    t.open(t.live(inner));
    t.drag(t.rowOf(outer), t.rowOf(t.b));
    ASSERT_TRUE(t.live(inner)->findLayerById(outer->id));
    t.undo(int(t.at));
    t.redo(int(t.made.size()));
}

const int kFarBack = int(LayerProvider::kNudgeLogBound) + 6;

INSTANTIATE_TEST_SUITE_P(
    Found, Sequences,
    ::testing::Values(
        Sequence{"DuplicateGroupedNudgedOnce", [](HistoryPlaces& t) { duplicateGroupedAndNudged(t, 1); }},
        Sequence{"DuplicateGroupedNudgedInABurst", [](HistoryPlaces& t) { duplicateGroupedAndNudged(t, 67); }},
        Sequence{"HeightThenOuterGroupNudged", heightThenOuterGroupNudged},
        Sequence{"GroupDuplicatedThenScrolled",
                 [](HistoryPlaces& t) { groupDuplicatedThenViewMoved(t, 1, QPointF(-230, -140)); }},
        Sequence{"GroupDuplicatedThenZoomed", [](HistoryPlaces& t) { groupDuplicatedThenViewMoved(t, 1.25, {}); }},
        Sequence{"DuplicateNudgedThenOtherPicked", duplicateNudgedThenOtherPicked},
        Sequence{"InnerNudgeThenUngroupedFarBack", [](HistoryPlaces& t) { innerNudgeFarBack(t, true, kFarBack); }},
        Sequence{"InnerNudgeThenUngroupedNearBy", [](HistoryPlaces& t) { innerNudgeFarBack(t, true, 2); }},
        Sequence{"InnerNudgeBeforeARedoneGroupFarBack",
                 [](HistoryPlaces& t) { innerNudgeFarBack(t, false, kFarBack); }},
        Sequence{"ChildDeletedThenOthersGrouped", [](HistoryPlaces& t) { childDeletedThenGrouped(t, false); }},
        Sequence{"ChildDeletedThenItsFolderGrouped", [](HistoryPlaces& t) { childDeletedThenGrouped(t, true); }},
        Sequence{"PastedRowDraggedIntoTheFirstGroup", pastedRowDraggedIntoTheFirstGroup},
        Sequence{"MirroredUpAndDownThenInnerShiftUp",
                 [](HistoryPlaces& t) { mirroredGroupThenInnerNudge(t, NVLayerMirror::vertical, 1); }},
        Sequence{"MirroredAcrossThenInnerShiftUp67Times",
                 [](HistoryPlaces& t) { mirroredGroupThenInnerNudge(t, NVLayerMirror::horizontal, 67); }},
        Sequence{"MirroredGroupUngroupedThenMemberNudged", mirroredGroupUngroupedThenMemberNudged},
        Sequence{"FourDeepCopyDeletedInsideThenPasted", fourDeepCopyDeletedInsideThenPasted},
        Sequence{"DuplicateDraggedIntoAFolderThenRedone", duplicateDraggedIntoAFolderThenRedone},
        Sequence{"DeletedGroupFreedByAnUngroupThenRowDragged", deletedGroupFreedByAnUngroupThenRowDragged},
        Sequence{"TurnedFolderDraggedIntoAnother", turnedFolderDraggedIntoAnother},
        Sequence{"PastedFolderGroupedThenZoomed", pastedFolderGroupedThenZoomed},
        Sequence{"EmptiedGroupRefilledAroundWhatHoldsIt", emptiedGroupRefilledAroundWhatHoldsIt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a turn by the rotation zone that its release pushes back inside the board ----

struct TurnCase {
    const char* name;
    bool grouped;
    double degrees;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class TurnAtTheTop : public HistoryPlaces, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnAtTheTop, UndoGivesBackThePlaceTheReleasePushedFrom) {
    const TurnCase& tc = GetParam();
    const QPointF corner = board->boardLayerBounds()->topLeft();
    // Three millimetres below the board's top.
    const double y = corner.y() + 3 * kFieldDecimal * 100;
    auto wide = std::make_shared<ShapeLayer>(fx::rectPath(300, y, 260, 90), fx::fillStyle(0xFFFF0000));
    auto small = fx::square(600, y + 10, 60);
    put({wide, small});
    LayerPtr turned = wide;
    if (tc.grouped) {
        start();
        group({wide, small});
        turned = picked();
    }
    start();
    select({turned});
    const QRectF r = *turned->boundingBox();
    const QPointF centre = r.center();
    // Beyond the top-right handle, in the corner's rotation zone, then round the centre.
    const QPointF press = r.topRight() + QPointF(13, -13);
    LayerHandler& h = app->getLayerHandler();
    h.onPointerHover(pointer(PointerPhase::hover, press, 0));
    h.onPointerDown(pointer(PointerPhase::down, press, PointerEvent::kPrimaryButton));
    QPointF to = press;
    for (int i = 1; i <= 4; ++i) {
        const double turn = tc.degrees * i / 4 * std::numbers::pi / 180;
        const QPointF v = press - centre;
        to = centre + QPointF(v.x() * std::cos(turn) - v.y() * std::sin(turn),
                              v.x() * std::sin(turn) + v.y() * std::cos(turn));
        h.onPointerMove(pointer(PointerPhase::move, to, PointerEvent::kPrimaryButton));
    }
    const std::size_t before = provider().undoStack.size();
    h.onPointerUp(pointer(PointerPhase::up, to, 0));
    testutil::drainEvents();
    ASSERT_EQ(provider().undoStack.size(), before + 1);
    states.push_back({bare(), shape()});
    made.push_back(1);
    names.push_back(tc.name);
    at = trustTo = 1;
    // The release pushed the turned layer down: a turn alone keeps the centre.
    ASSERT_GT(turned->boundingBox()->center().y() - centre.y(), 1);
    undo();
    redo();
    view(1.25);
    undo();
    redo();
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnAtTheTop,
                         ::testing::Values(TurnCase{"Rectangle40", false, 40}, TurnCase{"Group30", true, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- random sequences ----

// Seeded sequences of records (the position, size and angle fields, group, ungroup, deletes of one
// or several layers, top-level or nested, duplicate, copy and paste, the bar's mirror) mixed with
// nudges, scrolls, zooms, rows opened, closed and dragged in the Layers panel, undos and redos;
// then every record undone and redone, each step checked. Each sequence starts afresh and each step
// draws from its own seed, so that a sequence runs alone as it runs among the others, and with steps
// left out makes the same choices in the rest.
class RandomHistory : public HistoryPlaces {
public:
    std::mt19937 rng;
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    template <class T>
    T any(const std::vector<T>& list) {
        return list.at(std::size_t(below(int(list.size()))));
    }
    // The top-level layers that show something (a folder whose children were all deleted is left
    // alone).
    LayerList tops() {
        LayerList out = provider().getLayers();
        std::erase_if(out, [](const LayerPtr& l) { return !l->boundingBox(); });
        return out;
    }
    LayerPtr anyTop() { return any(tops()); }
    // Every layer that shows below a top-level one, at any depth; `containers`: only containers.
    LayerList nested(bool containers = false) {
        LayerList out;
        const std::function<void(const LayerPtr&)> walk = [&](const LayerPtr& l) {
            for (const LayerPtr& ch : l->children) {
                if (ch->isDeleted() || !ch->boundingBox()) continue;
                if (!containers || dynamic_cast<const FolderLayer*>(ch.get())) out.push_back(ch);
                walk(ch);
            }
        };
        for (const LayerPtr& top : tops()) walk(top);
        return out;
    }
    LayerPtr anyChild(bool container = false) {
        const LayerList l = nested(container);
        return l.empty() ? nullptr : any(l);
    }
    // `n` different top-level layers, or fewer when there are not so many.
    LayerList someTops(int n) {
        LayerList all = tops();
        std::shuffle(all.begin(), all.end(), rng);
        all.resize(std::min(all.size(), std::size_t(n)));
        return all;
    }
    // A layer that shows something: a top-level one, or one inside a container (a third of the time).
    LayerPtr anyLayer() {
        const LayerPtr child = below(3) == 0 ? anyChild() : nullptr;
        return child ? child : anyTop();
    }

    void step(std::string& log) {
        const TranslateAction directions[] = {TranslateAction::left, TranslateAction::right, TranslateAction::up,
                                              TranslateAction::down};
        const int kind = below(15);
        // With nothing left standing, only undo and redo.
        if (tops().empty() && kind != 9 && kind != 10) return;
        switch (kind) {
        case 0: {
            // Sizes of two thirds to one and a half times the frame's and moves of a few units: a
            // shape made many times smaller and grown back would lose its outline's float precision.
            const NVLayerProperty properties[] = {NVLayerProperty::width, NVLayerProperty::height,
                                                  NVLayerProperty::angle, NVLayerProperty::x, NVLayerProperty::y};
            const int p = below(5);
            LayerList layers{anyTop()};
            if (below(2) && tops().size() > 1 && layers[0] != tops().front()) layers.push_back(tops().front());
            QRectF frame;
            for (const LayerPtr& l : layers) frame |= *l->boundingBox();
            // One of the fields' unit, in the view.
            const double unit = dynamic_cast<DesignBoard&>(*board).getLayerCurrentSizeForInputNumber(properties[p], 1);
            const QPointF corner = frame.topLeft() - board->boardLayerBounds()->topLeft();
            const double factor = (4 + below(6)) / 6.0, by = (below(61) - 30) * zoom();
            const double values[] = {frame.width() * factor / unit, frame.height() * factor / unit,
                                     10.0 * (1 + below(17)), (corner.x() + by) / unit, (corner.y() + by) / unit};
            log += " field" + std::to_string(p);
            field(layers, properties[p], values[p], true);
            break;
        }
        case 1: {
            // Two or three, the topmost among them: a container grouped again nests. Now and then
            // one picked in the panel inside a container, out of which the grouping takes it.
            if (tops().size() < 2) return;
            LayerList layers{tops().front()};
            for (const LayerPtr& l : someTops(1 + below(2))) {
                if (l != layers.front()) layers.push_back(l);
            }
            if (layers.size() < 2) layers.push_back(tops().at(1));
            const LayerPtr inner = below(4) == 0 ? anyChild() : nullptr;
            const auto holds = [&](const LayerPtr& l) { return inner && l->findLayerById(inner->id); };
            if (inner && std::none_of(layers.begin(), layers.end(), holds)) layers.push_back(inner);
            select(layers);
            if (!selector().layerGroupEnable()) return;
            log += " group" + std::to_string(layers.size()) + (inner && layers.back() == inner ? "-inner" : "");
            group(layers);
            break;
        }
        case 2: {
            // Those the panel lets go, top-level or nested: a folder wrapping one shape stays.
            LayerList folders;
            LayerList all = tops();
            if (below(3) == 0) all = nested(true);
            for (const LayerPtr& l : all) {
                select({l});
                if (selector().layerUngroupEnable()) folders.push_back(l);
            }
            if (folders.empty()) return;
            log += " ungroup";
            ungroup(any(folders));
            break;
        }
        case 3: {
            // One layer, inside a container (often a container itself) or at the top level, or
            // several of either at once, none holding another.
            LayerList gone;
            if (below(2)) {
                const LayerPtr inner = below(2) ? anyChild(below(2)) : nullptr;
                gone = {inner ? inner : anyTop()};
            } else {
                for (int k = 0, n = 2 + below(2); k < 8 && int(gone.size()) < n; ++k) {
                    const LayerPtr l = below(2) ? anyTop() : anyChild();
                    const bool related = !l || std::any_of(gone.begin(), gone.end(), [&](const LayerPtr& g) {
                        return g == l || g->findLayerById(l->id) || l->findLayerById(g->id);
                    });
                    if (!related) gone.push_back(l);
                }
            }
            if (gone.empty() || tops().size() < 3) return;
            int inner = 0;
            for (const LayerPtr& l : gone) inner += isTopLevel(*l) ? 0 : 1;
            log += " delete" + std::to_string(gone.size()) + (inner ? "-" + std::to_string(inner) + "inner" : "");
            remove(gone);
            break;
        }
        case 4:
            log += " duplicate";
            duplicate(anyTop());
            break;
        case 5: {
            // Containers more often than not: pastes of nested groups.
            LayerList containers = tops();
            std::erase_if(containers, [](const LayerPtr& l) { return !dynamic_cast<const FolderLayer*>(l.get()); });
            const LayerPtr inner = below(4) == 0 ? anyChild(below(2)) : nullptr;
            const LayerPtr copied = inner ? inner : !containers.empty() && below(3) ? any(containers) : anyTop();
            log += isTopLevel(*copied) ? " paste" : " paste-child";
            copyPaste({copied});
            // The pasted copy, nested groups and all, deleted again.
            if (below(3) == 0) {
                log += " delete-pasted";
                remove({picked()});
            }
            break;
        }
        case 6:
        case 7: {
            const LayerPtr child = below(3) == 0 ? anyChild() : nullptr;
            log += child ? " nudge-child" : " nudge";
            nudge({child ? child : anyTop()}, directions[below(4)], 1 + below(9), 1 + below(3));
            if (below(4) == 0 && tops().size() > 1)
                nudgeOthers(int(LayerProvider::kNudgeLogBound), tops().front(), tops().back());
            break;
        }
        case 8:
            log += " view";
            if (below(2)) view(below(2) ? 1.25 : 0.8);
            else view(1, QPointF(below(300) - 150, below(300) - 150));
            break;
        case 9:
            if (at == 0) return;
            log += " undo";
            undo();
            break;
        case 10:
            if (at == made.size()) return;
            log += " redo";
            redo();
            break;
        case 11: {
            const bool across = below(2);
            LayerList layers = below(3) == 0 ? someTops(2) : LayerList{anyLayer()};
            log += std::string(" mirror") + (across ? "-across" : "-up") + (isTopLevel(*layers[0]) ? "" : "-child");
            mirror(layers, across ? NVLayerMirror::horizontal : NVLayerMirror::vertical);
            break;
        }
        case 12: {
            // A container's row opened, or now and then closed.
            testutil::drainEvents();
            std::vector<int> rows;
            for (std::size_t i = 0; i < panel->entries.size(); ++i) {
                const LayerTreeEntry& e = panel->entries[i];
                if (LayerTreeController::isContainer(e.layerData.get()) && (!e.expanded || below(3) == 0))
                    rows.push_back(int(i));
            }
            if (rows.empty()) return;
            const int row = any(rows);
            log += panel->entries[std::size_t(row)].expanded ? " close-row" : " open-row";
            toggleRow(row);
            break;
        }
        case 13:
        case 14: {
            // Some containers opened first, so that rows go into, out of and between them.
            for (int k = below(3); k > 0; --k) {
                testutil::drainEvents();
                std::vector<int> closed;
                for (std::size_t i = 0; i < panel->entries.size(); ++i) {
                    const LayerTreeEntry& e = panel->entries[i];
                    if (LayerTreeController::isContainer(e.layerData.get()) && !e.expanded) closed.push_back(int(i));
                }
                if (closed.empty()) break;
                toggleRow(any(closed));
            }
            testutil::drainEvents();
            const int n = int(panel->entries.size());
            if (n < 2) return;
            const int from = below(n);
            int to = below(n + 1);
            if (to == from || to == from + 1) return;
            log += " drag" + std::to_string(from) + ">" + std::to_string(to);
            drag(from, to);
            break;
        }
        default: break;
        }
    }
    // The sequence of a seed: its steps (those `skipped` left out), then every record undone and
    // redone.
    void run(unsigned seed, int steps, const std::set<int>& skipped, std::string& log) {
        // Each sequence on a fresh design in a fresh view.
        provider().removeWhere([](const LayerPtr& l) { return !isFeature(l); });
        provider().undoStack.clear();
        provider().redoStack.clear();
        nudged.clear();
        // The view at zoom 1 with the board's corner at the origin, as the first sequence had it.
        view(1 / zoom());
        view(1, -board->boardLayerBounds()->topLeft());
        layFour();
        panel->refreshLayerTreeData();
        start();
        for (int i = 0; i < steps && !HasFailure(); ++i) {
            if (skipped.count(i)) continue;
            rng.seed(seed * 1000 + unsigned(i));
            log += " " + std::to_string(i) + ":";
            step(log);
        }
        while (at > 0 && !HasFailure()) undo();
        while (at < made.size() && !HasFailure()) redo();
    }
};

TEST_F(RandomHistory, UndoAllGivesTheStartBackAndRedoAllTheEnd) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::string log = "seed " + std::to_string(seed) + ":";
        run(seed, 60, {}, log);
        if (HasFailure()) {
            ADD_FAILURE() << "the steps were" << log;
            break;
        }
    }
}

}  // namespace

