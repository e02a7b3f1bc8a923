// Records that keep their place while the tree changes shape between them: groupings, ungroupings,
// deletes, duplicates and pastes, with nudges and scrolls and zooms among them. Each undo and redo
// gives every shape back where the record left it, plus every nudge made since, to the field's last
// decimal, and every id stands once in the tree.
#include <QHash>
#include <functional>
#include <map>
#include <numbers>
#include <random>

#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/common/size_unit.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/painting_board/design_board.h"
#include "core/tool_handler/layer_handler.h"
#include "core/utils/event_utils.h"
#include "dispatch_fixture.h"

using dfx::DispatchTest;
using dfx::pointer;

namespace {

// The last decimal the position and size fields show in millimetres, in board units at zoom 1.
const double kFieldDecimal = 0.01 * EventUtils::kBoardSide / SizeUnitExt::value(SizeUnit::mm);

void forEachShape(const LayerPtr& l, const std::function<void(const LayerPtr&)>& f) {
    if (!dynamic_cast<const FolderLayer*>(l.get())) f(l);
    for (const LayerPtr& c : l->children) forEachShape(c, f);
}

class HistoryPlaces : public DispatchTest {
public:
    using DispatchTest::dispatch;
    // The shapes standing in the design by id, in the design at zoom 1 from the board's corner,
    // with the nudges made since their record taken out.
    std::map<QString, QRectF> bare() {
        const QPointF origin = board->boardLayerBounds()->topLeft();
        const double z = zoom();
        std::map<QString, QRectF> out;
        for (const LayerPtr& top : provider().getLayers()) {
            forEachShape(top, [&](const LayerPtr& s) {
                if (s->isDeleted()) return;
                const std::optional<QRectF> b = s->boundingBox(false);
                if (!b) return;
                out[s->id] = QRectF((b->topLeft() - origin) / z, b->size() / z).translated(-nudged[s->id]);
            });
        }
        return out;
    }
    void expectBare(const std::map<QString, QRectF>& want, const std::string& when) {
        const std::map<QString, QRectF> got = bare();
        EXPECT_EQ(got.size(), want.size()) << when;
        for (const auto& [id, w] : want) {
            const auto found = got.find(id);
            if (found == got.end()) {
                ADD_FAILURE() << when << ": " << id.toStdString() << " is missing";
                continue;
            }
            const QRectF& g = found->second;
            EXPECT_NEAR(g.left(), w.left(), kFieldDecimal) << when << ' ' << id.toStdString();
            EXPECT_NEAR(g.top(), w.top(), kFieldDecimal) << when << ' ' << id.toStdString();
            EXPECT_NEAR(g.width(), w.width(), kFieldDecimal) << when << ' ' << id.toStdString();
            EXPECT_NEAR(g.height(), w.height(), kFieldDecimal) << when << ' ' << id.toStdString();
        }
        expectEachIdOnce(when);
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
            EXPECT_EQ(it.value(), 1) << when << ": " << it.key().toStdString() << " stands more than once";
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

    // Runs a command that makes records; the state it leaves is what its redo gives back. One that
    // `mayChangeNothing` (a field given the value it shows) may leave no record and the design as it was.
    void record(const std::function<void()>& command, const std::string& name, bool mayChangeNothing = false) {
        const std::size_t before = provider().undoStack.size();
        command();
        testutil::drainEvents();
        if (mayChangeNothing && provider().undoStack.size() == before) {
            expectBare(states[at], name + " that made no record");
            return;
        }
        ASSERT_GT(provider().undoStack.size(), before) << name << " made no record";
        states.resize(at + 1);
        made.resize(at);
        made.push_back(provider().undoStack.size() - before);
        states.push_back(bare());
        names.resize(at);
        names.push_back(name);
        ++at;
        expectEachIdOnce(name);
    }
    // `times` steps back, each checked.
    void undo(int times = 1) {
        for (int k = 0; k < times; ++k) {
            ASSERT_GT(at, 0u);
            --at;
            for (std::size_t i = 0; i < made[at]; ++i) dispatch(UndoEvent());
            testutil::drainEvents();
            expectBare(states[at], "undone: " + names[at]);
        }
    }
    void redo(int times = 1) {
        for (int k = 0; k < times; ++k) {
            ASSERT_LT(at, made.size());
            for (std::size_t i = 0; i < made[at]; ++i) dispatch(RedoEvent());
            testutil::drainEvents();
            ++at;
            expectBare(states[at], "redone: " + names[at - 1]);
        }
    }
    // The design as it stands is where an undo of all comes back to.
    void start() {
        states = {bare()};
        made.clear();
        names.clear();
        at = 0;
    }

    void group(const LayerList& layers) {
        record([&] {
            select(layers);
            dispatch(GroupEvent(NVLayerOperation::group));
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
            dispatch(GroupEvent(NVLayerOperation::ungroup));
        }, "ungroup");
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

    std::map<QString, QPointF> nudged;
    std::vector<std::map<QString, QRectF>> states;
    std::vector<std::size_t> made;
    std::vector<std::string> names;
    std::size_t at = 0;

    // Four new shapes within the board, put on it.
    void layFour() {
        a = std::make_shared<ShapeLayer>(fx::rectPath(200, 200, 160, 120), fx::fillStyle(0xFFFF0000));
        b = std::make_shared<ShapeLayer>(fx::rectPath(450, 260, 90, 140), fx::fillStyle(0xFF0000FF));
        c = fx::square(650, 420, 70);
        d = fx::square(300, 500, 50);
        put({a, b, c, d});
        testutil::drainEvents();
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
    t.expectBare(t.states[t.at], "the copy nudged, another picked");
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
        Sequence{"ChildDeletedThenItsFolderGrouped", [](HistoryPlaces& t) { childDeletedThenGrouped(t, true); }}),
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
    states.push_back(bare());
    made.push_back(1);
    names.push_back(tc.name);
    at = 1;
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

// Seeded sequences of records (the position, size and angle fields, group, ungroup, delete of a
// top-level layer or of a child, duplicate, paste) mixed with nudges, scrolls, zooms, undos and
// redos; then every record undone and redone, each step checked.
class RandomHistory : public HistoryPlaces {
public:
    std::mt19937 rng;
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // The top-level layers that show something (a folder whose children were all deleted is left
    // alone).
    LayerList tops() {
        LayerList out = provider().getLayers();
        std::erase_if(out, [](const LayerPtr& l) { return !l->boundingBox(); });
        return out;
    }
    LayerPtr anyTop() {
        const LayerList l = tops();
        return l.at(std::size_t(below(int(l.size()))));
    }
    // A child standing in a folder, none without one.
    LayerPtr anyChild() {
        LayerList children;
        for (const LayerPtr& top : tops()) {
            for (const LayerPtr& ch : top->children) {
                if (!ch->isDeleted()) children.push_back(ch);
            }
        }
        return children.empty() ? nullptr : children.at(std::size_t(below(int(children.size()))));
    }

    void step(std::string& log) {
        const TranslateAction directions[] = {TranslateAction::left, TranslateAction::right, TranslateAction::up,
                                              TranslateAction::down};
        switch (below(12)) {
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
            const double factor = (2 + below(7)) / 3.0, by = (below(61) - 30) * zoom();
            const double values[] = {frame.width() * factor / unit, frame.height() * factor / unit,
                                     10.0 * (1 + below(17)), (corner.x() + by) / unit, (corner.y() + by) / unit};
            log += " field" + std::to_string(p);
            field(layers, properties[p], values[p], true);
            break;
        }
        case 1:
            if (tops().size() < 2) return;
            log += " group";
            group({tops().at(0), tops().at(std::size_t(1 + below(int(tops().size()) - 1)))});
            break;
        case 2: {
            LayerList folders;
            for (const LayerPtr& l : tops()) {
                if (dynamic_cast<const FolderLayer*>(l.get())) folders.push_back(l);
            }
            if (folders.empty()) return;
            log += " ungroup";
            ungroup(folders.at(std::size_t(below(int(folders.size())))));
            break;
        }
        case 3: {
            const LayerPtr child = below(2) ? anyChild() : nullptr;
            if (!child && tops().size() < 3) return;
            const LayerPtr gone = child ? child : anyTop();
            log += child ? " delete-child" : " delete";
            record([&] {
                select({gone});
                dispatch(DeleteLayerEvent());
            }, "delete");
            break;
        }
        case 4:
            log += " duplicate";
            record([&] {
                select({anyTop()});
                dispatch(DuplicateLayerEvent());
            }, "duplicate");
            break;
        case 5:
            log += " paste";
            record([&] {
                select({anyTop()});
                dispatch(CopyLayerEvent());
                board->gestureProvider->mousePos.reset();
                dispatch(PasteLayerEvent());
            }, "paste");
            break;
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
        default: break;
        }
    }
};

TEST_F(RandomHistory, UndoAllGivesTheStartBackAndRedoAllTheEnd) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        // Each sequence on a fresh design in a fresh view.
        provider().removeWhere([](const LayerPtr& l) { return !isFeature(l); });
        provider().undoStack.clear();
        provider().redoStack.clear();
        nudged.clear();
        rng.seed(seed);
        layFour();
        start();
        std::string log = "seed " + std::to_string(seed) + ":";
        for (int i = 0; i < 40 && !HasFailure(); ++i) step(log);
        while (at > 0 && !HasFailure()) undo();
        while (at < made.size() && !HasFailure()) redo();
        if (HasFailure()) {
            ADD_FAILURE() << "the steps were" << log;
            break;
        }
    }
}

}  // namespace

