// Undo and redo after scrolls and zooms: whatever a record holds comes back where the rest of the
// design now stands, at its size, for every kind of record and through chains of undo and redo.
#include <QSet>
#include <map>

#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/application/user_interface_session.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/common/size_unit.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/tool_handler/layer_handler.h"
#include "core/utils/event_utils.h"
#include "dispatch_fixture.h"
#include "platform/pointer_event.h"

using dfx::DispatchTest;

namespace {

enum class Command {
    remove,
    paste,
    duplicate,
    unite,
    intersect,
    exclude,
    difference,
    reverseDifference,
    segmentation,
    removeCrossover,
    split,
    textToShape,
    align,
    editPoints,
    group,
    ungroup,
};

const char* commandName(Command c) {
    switch (c) {
    case Command::remove: return "delete";
    case Command::paste: return "paste";
    case Command::duplicate: return "duplicate";
    case Command::unite: return "unite";
    case Command::intersect: return "intersect";
    case Command::exclude: return "exclude";
    case Command::difference: return "difference";
    case Command::reverseDifference: return "reverse_difference";
    case Command::segmentation: return "segmentation";
    case Command::removeCrossover: return "remove_crossover";
    case Command::split: return "split";
    case Command::textToShape: return "text_to_shape";
    case Command::align: return "align";
    case Command::editPoints: return "edit_points";
    case Command::group: return "group";
    case Command::ungroup: return "ungroup";
    }
    return "";
}

enum class View { scroll, zoomIn, zoomOut };

const char* viewName(View v) {
    switch (v) {
    case View::scroll: return "scroll";
    case View::zoomIn: return "zoom_in";
    case View::zoomOut: return "zoom_out";
    }
    return "";
}

void PrintTo(Command c, std::ostream* os) { *os << commandName(c); }
void PrintTo(View v, std::ostream* os) { *os << viewName(v); }

using Row = std::tuple<Command, View>;

// The last decimal the size field shows in millimetres, in board units at zoom 1.
const double kFieldDecimal = 0.01 * EventUtils::kBoardSide / SizeUnitExt::value(SizeUnit::mm);

using dfx::pointer;

class ViewScene : public DispatchTest {
protected:
    // Every design layer's bounds in the design at zoom 1, from the corner of a shape no command
    // touches; nested layers too, by id.
    std::map<QString, QRectF> places() {
        std::map<QString, QRectF> out;
        const QPointF o = still->boundingBox()->topLeft();
        const double z = zoom();
        const std::function<void(const LayerPtr&)> add = [&](const LayerPtr& l) {
            if (l->isDeleted()) return;
            if (const std::optional<QRectF> b = l->boundingBox(false)) {
                out[l->id] = QRectF((b->topLeft() - o) / z, b->size() / z);
            }
            for (const LayerPtr& c : l->children) add(c);
        };
        for (const LayerPtr& l : provider().getLayers()) add(l);
        return out;
    }
    void expectPlaces(const std::map<QString, QRectF>& want, const char* when) {
        SCOPED_TRACE(when);
        // What the position and size fields show of each layer picked alone: its bounds.
        const QPointF origin = board->boardLayerBounds()->topLeft();
        for (const LayerPtr& l : provider().getLayers()) {
            selector().replaceAllLayers({l});
            const std::shared_ptr<LayerProperty> shown = selector().getSelectedLayerProperty(origin);
            const QRectF b = *l->boundingBox(false);
            ASSERT_TRUE(shown && shown->x && shown->y && shown->width && shown->height) << l->id.toStdString();
            const double decimal = kFieldDecimal * zoom();
            EXPECT_NEAR(*shown->x, b.left() - origin.x(), decimal) << "fields of " << l->id.toStdString();
            EXPECT_NEAR(*shown->y, b.top() - origin.y(), decimal) << "fields of " << l->id.toStdString();
            EXPECT_NEAR(*shown->width, b.width(), decimal) << "fields of " << l->id.toStdString();
            EXPECT_NEAR(*shown->height, b.height(), decimal) << "fields of " << l->id.toStdString();
        }
        selector().replaceAllLayers({});
        const std::map<QString, QRectF> got = places();
        ASSERT_EQ(got.size(), want.size());
        for (const auto& [id, w] : want) {
            ASSERT_TRUE(got.contains(id)) << id.toStdString();
            const QRectF& g = got.at(id);
            EXPECT_NEAR(g.left(), w.left(), kFieldDecimal) << id.toStdString();
            EXPECT_NEAR(g.top(), w.top(), kFieldDecimal) << id.toStdString();
            EXPECT_NEAR(g.width(), w.width(), kFieldDecimal) << id.toStdString();
            EXPECT_NEAR(g.height(), w.height(), kFieldDecimal) << id.toStdString();
        }
    }

    // The view moves as the wheel moves it: a scroll, or a zoom about the pointer.
    void move(View v, int nth) {
        GestureData& g = *board->gestureProvider->gestureData;
        const QPointF pointerAt(620 - 90 * nth, 410 + 40 * nth);
        if (v == View::scroll) {
            g.transform = Matrix4::translation(-230 + 70 * nth, -140 + 55 * nth);
            LayerTransformOperation().applyCanvasScaleChange(pointerAt);
        } else {
            const double f = v == View::zoomIn ? 1.5 : 0.8;
            g.transform = Matrix4::scaling(f, f);
            LayerTransformOperation().applyCanvasScaleChange(pointerAt);
        }
        testutil::drainEvents();
    }

    void run(Command c) {
        switch (c) {
        case Command::remove:
            select({b});
            dispatch(DeleteLayerEvent());
            break;
        case Command::paste:
            select({a, b});
            dispatch(CopyLayerEvent());
            dispatch(PasteLayerEvent());
            break;
        case Command::duplicate:
            select({b});
            dispatch(DuplicateLayerEvent());
            break;
        case Command::unite: combine({a, b}, NVLayerBoolean::union_); break;
        case Command::intersect: combine({a, b}, NVLayerBoolean::intersect); break;
        case Command::exclude: combine({a, b}, NVLayerBoolean::xor_); break;
        case Command::difference: combine({a, b}, NVLayerBoolean::difference); break;
        case Command::reverseDifference: combine({a, b}, NVLayerBoolean::reverseDifference); break;
        case Command::segmentation: combine({a, b}, NVLayerBoolean::segmentation); break;
        case Command::removeCrossover: combine({bow}, NVLayerBoolean::removeCrossover); break;
        case Command::split: combine({pair}, NVLayerBoolean::split); break;
        case Command::textToShape:
            select({text});
            dispatch(TextToShapLayerEvent());
            break;
        case Command::align:
            select({a, text});
            dispatch(AlignEvent(NVLayerAlignment::bottom));
            break;
        case Command::editPoints: {
            select({a});
            EventDispatcher::dispatch(UserSessionEvent(std::make_shared<LayerAnchorPointSession>()));
            LayerHandler& h = app->getLayerHandler();
            // A corner dragged out by (-60, -35) in four steps.
            const QPointF corner = a->boundingBox()->topLeft();
            h.onPointerHover(pointer(PointerPhase::hover, corner, 0));
            h.onPointerDown(pointer(PointerPhase::down, corner, PointerEvent::kPrimaryButton));
            for (int i = 1; i <= 4; ++i) {
                const QPointF at = corner + QPointF(-60, -35) * (i / 4.0);
                PointerEvent p = pointer(PointerPhase::move, at, PointerEvent::kPrimaryButton);
                p.delta = QPointF(-15, -8.75);
                h.onPointerMove(p);
            }
            h.onPointerUp(pointer(PointerPhase::up, corner + QPointF(-60, -35), 0));
            EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
            break;
        }
        case Command::group:
            select({a, b});
            dispatch(GroupEvent(NVLayerOperation::group));
            break;
        case Command::ungroup:
            select({grouped});
            dispatch(GroupEvent(NVLayerOperation::ungroup));
            break;
        }
        testutil::drainEvents();
    }
    // The scene every row starts from.
    void lay() {
        // A bow tie (one crossing) and two squares in one outline.
        Path bowPath;
        bowPath.moveTo(200, 500);
        bowPath.lineTo(320, 620);
        bowPath.lineTo(320, 500);
        bowPath.lineTo(200, 620);
        bowPath.close();
        bow = std::make_shared<ShapeLayer>(bowPath, fx::fillStyle(0xFF00AA00));
        Path twoSquares = fx::rectPath(400, 500, 90, 90);
        twoSquares.addPath(fx::rectPath(520, 500, 60, 60));
        pair = std::make_shared<ShapeLayer>(twoSquares, fx::fillStyle(0xFF00AAAA));
        grouped = fx::container<GroupLayer>(
            {fx::square(900, 200, 70), std::make_shared<ShapeLayer>(fx::rectPath(1000, 230, 50, 120), fx::fillStyle(0xFF884400))});
        put({still, a, b, bow, pair, text, grouped});
        testutil::drainEvents();
    }
    void combine(const LayerList& layers, NVLayerBoolean how) {
        select(layers);
        dispatch(BooleanEvent(how));
    }

    std::shared_ptr<ShapeLayer> still = fx::square(1500, 1100, 40);
    // Two rectangles overlapping by a quarter of their width.
    std::shared_ptr<ShapeLayer> a = std::make_shared<ShapeLayer>(fx::rectPath(200, 200, 200, 160), fx::fillStyle(0xFFFF0000));
    std::shared_ptr<ShapeLayer> b = std::make_shared<ShapeLayer>(fx::rectPath(350, 200, 200, 160), fx::fillStyle(0xFF0000FF));
    std::shared_ptr<ShapeLayer> bow, pair;
    std::shared_ptr<TextLayer> text = dfx::text(700, 450);
    std::shared_ptr<GroupLayer> grouped;
};

class ViewUndo : public ViewScene, public ::testing::WithParamInterface<Row> {};
class PasteAfterView : public ViewScene, public ::testing::WithParamInterface<View> {};

TEST_P(ViewUndo, WhatARecordHoldsComesBackWhereTheDesignNowStands) {
    const auto [command, view] = GetParam();
    lay();

    const std::map<QString, QRectF> before = places();
    const std::size_t records = provider().undoStack.size();
    run(command);
    ASSERT_GT(provider().undoStack.size(), records) << "the command left a record";
    const std::size_t made = provider().undoStack.size() - records;
    const std::map<QString, QRectF> after = places();
    ASSERT_NE(after, before) << "the command changed the design";

    const auto undoAll = [&] {
        for (std::size_t i = 0; i < made; ++i) dispatch(UndoEvent());
        testutil::drainEvents();
    };
    const auto redoAll = [&] {
        for (std::size_t i = 0; i < made; ++i) dispatch(RedoEvent());
        testutil::drainEvents();
    };
    move(view, 0);
    undoAll();
    expectPlaces(before, "undone after the view moved");
    move(View::scroll, 1);
    redoAll();
    expectPlaces(after, "redone after a scroll");
    move(view, 2);
    undoAll();
    expectPlaces(before, "undone again after the view moved again");
    move(View::scroll, 3);
    redoAll();
    expectPlaces(after, "redone again after another scroll");
}

INSTANTIATE_TEST_SUITE_P(
    Records, ViewUndo,
    ::testing::Combine(::testing::Values(Command::remove, Command::paste, Command::duplicate, Command::unite,
                                         Command::intersect, Command::exclude, Command::difference,
                                         Command::reverseDifference, Command::segmentation, Command::removeCrossover,
                                         Command::split, Command::textToShape, Command::align, Command::editPoints,
                                         Command::group, Command::ungroup),
                       ::testing::Values(View::scroll, View::zoomIn, View::zoomOut)),
    [](const auto& info) {
        return std::string(commandName(std::get<0>(info.param))) + "_" + viewName(std::get<1>(info.param));
    });

// The copies waiting for a paste move with the view, as every layer does: pasted after a scroll
// or a zoom, a copy has the size of its original and lies beside it as it did when copied.
TEST_P(PasteAfterView, CopiesWaitingForAPasteFollowTheView) {
    const View view = GetParam();
    put({still, a});
    select({a});
    dispatch(CopyLayerEvent());
    move(view, 0);
    move(View::scroll, 1);
    board->gestureProvider->mousePos.reset();
    dispatch(PasteLayerEvent());
    const LayerList d = design();
    ASSERT_EQ(d.size(), 3u);
    const QRectF original = *a->boundingBox(), copy = *d.back()->boundingBox();
    const double decimal = kFieldDecimal * zoom();
    EXPECT_NEAR(copy.width(), original.width(), decimal);
    EXPECT_NEAR(copy.height(), original.height(), decimal);
    // The paste's own offset, on the screen.
    EXPECT_NEAR(copy.left() - original.left(), 30, decimal);
    EXPECT_NEAR(copy.top() - original.top(), 30, decimal);
}

INSTANTIATE_TEST_SUITE_P(Views, PasteAfterView, ::testing::Values(View::scroll, View::zoomIn, View::zoomOut),
                         [](const auto& info) { return std::string(viewName(info.param)); });

// Records made in different views, undone and redone one by one with the view moving between.
TEST_F(ViewScene, AChainOfRecordsMadeAndUndoneInManyViews) {
    lay();
    const Command chain[] = {Command::editPoints, Command::paste, Command::align,
                             Command::textToShape, Command::split, Command::unite};
    const View views[] = {View::zoomIn, View::scroll, View::zoomOut};
    std::vector<std::map<QString, QRectF>> states{places()};
    std::vector<std::size_t> made;
    for (std::size_t i = 0; i < std::size(chain); ++i) {
        const std::size_t records = provider().undoStack.size();
        run(chain[i]);
        made.push_back(provider().undoStack.size() - records);
        ASSERT_GT(made.back(), 0u) << commandName(chain[i]);
        states.push_back(places());
        move(views[i % 3], int(i % 4));
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = std::size(chain); i-- > 0;) {
            for (std::size_t k = 0; k < made[i]; ++k) dispatch(UndoEvent());
            testutil::drainEvents();
            expectPlaces(states[i], commandName(chain[i]));
            move(views[(i + pass) % 3], int((i + 1) % 4));
        }
        for (std::size_t i = 0; i < std::size(chain); ++i) {
            for (std::size_t k = 0; k < made[i]; ++k) dispatch(RedoEvent());
            testutil::drainEvents();
            expectPlaces(states[i + 1], commandName(chain[i]));
            move(views[(i + 2) % 3], int(i % 4));
        }
    }
}

}  // namespace

namespace {

// Drags of the select tool and of node editing with a scroll or a zoom in the middle: the record's
// "before" and "after" are of one view, and the layer ends under the pointer.
enum class Drag { move, resize, rotate, editPoints };

const char* dragName(Drag d) {
    switch (d) {
    case Drag::move: return "move";
    case Drag::resize: return "resize";
    case Drag::rotate: return "rotate";
    case Drag::editPoints: return "edit_points";
    }
    return "";
}

class DragWithViewMidway : public ViewScene, public ::testing::WithParamInterface<std::tuple<Drag, View>> {
protected:
    // Where the drag starts on `a`, picked alone, and how far the pointer goes.
    std::pair<QPointF, QPointF> pressAndTravel(Drag d) {
        const QRectF r = *a->boundingBox();
        switch (d) {
        case Drag::move: return {r.center(), {120, 70}};
        // The frame stands a unit outside the layer; its bottom-right handle.
        case Drag::resize: return {r.bottomRight() + QPointF(1, 1), {80, 40}};
        // Beyond the top-right handle, in the corner's rotation zone.
        case Drag::rotate: return {r.topRight() + QPointF(13, -13), {-60, 150}};
        // The bottom-right corner's node, outwards beyond where any of the views puts the corner.
        case Drag::editPoints: return {r.bottomRight(), {60, 35}};
        }
        return {};
    }
    // Press, half the way, the view moves, the rest of the way, release.
    void drag(Drag d, const std::function<void()>& midway) {
        select({a});
        if (d == Drag::editPoints)
            EventDispatcher::dispatch(UserSessionEvent(std::make_shared<LayerAnchorPointSession>()));
        LayerHandler& h = app->getLayerHandler();
        const auto [press, travel] = pressAndTravel(d);
        h.onPointerHover(pointer(PointerPhase::hover, press, 0));
        h.onPointerDown(pointer(PointerPhase::down, press, PointerEvent::kPrimaryButton));
        h.onPointerMove(pointer(PointerPhase::move, press + travel / 2, PointerEvent::kPrimaryButton));
        midway();
        h.onPointerMove(pointer(PointerPhase::move, press + travel, PointerEvent::kPrimaryButton));
        h.onPointerUp(pointer(PointerPhase::up, press + travel, 0));
        if (d == Drag::editPoints)
            EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
        testutil::drainEvents();
    }
};

TEST_P(DragWithViewMidway, TheRecordComparesOneViewAndTheLayerEndsUnderThePointer) {
    const auto [gesture, view] = GetParam();
    lay();
    const std::map<QString, QRectF> before = places();
    const std::size_t records = provider().undoStack.size();
    const auto [press, travel] = pressAndTravel(gesture);
    const QPointF grabbed = a->boundingBox()->topLeft() - press;
    const double zoomBefore = zoom();
    drag(gesture, [&] { move(view, 1); });
    ASSERT_EQ(provider().undoStack.size(), records + 1) << "one record";
    const std::map<QString, QRectF> after = places();
    ASSERT_NE(after, before);
    if (gesture == Drag::move) {
        // The point pressed is under the pointer, at the size the view now gives it.
        const QPointF corner = a->boundingBox()->topLeft();
        const QPointF want = press + travel + grabbed * (zoom() / zoomBefore);
        EXPECT_NEAR(corner.x(), want.x(), kFieldDecimal * zoom());
        EXPECT_NEAR(corner.y(), want.y(), kFieldDecimal * zoom());
    } else if (gesture == Drag::editPoints) {
        // The node dragged is under the pointer.
        const QPointF corner = a->boundingBox()->bottomRight();
        EXPECT_NEAR(corner.x(), (press + travel).x(), kFieldDecimal * zoom());
        EXPECT_NEAR(corner.y(), (press + travel).y(), kFieldDecimal * zoom());
    }
    dispatch(UndoEvent());
    testutil::drainEvents();
    expectPlaces(before, "undone");
    move(View::scroll, 2);
    dispatch(RedoEvent());
    testutil::drainEvents();
    expectPlaces(after, "redone after a scroll");
    dispatch(UndoEvent());
    testutil::drainEvents();
    expectPlaces(before, "undone again");
}

INSTANTIATE_TEST_SUITE_P(Drags, DragWithViewMidway,
                         ::testing::Combine(::testing::Values(Drag::move, Drag::resize, Drag::rotate, Drag::editPoints),
                                            ::testing::Values(View::scroll, View::zoomIn, View::zoomOut)),
                         [](const auto& info) {
                             return std::string(dragName(std::get<0>(info.param))) + "_" +
                                    viewName(std::get<1>(info.param));
                         });

// The view moving under a press of the select tool that goes nowhere is no edit.
class ViewUnderAPress : public DragWithViewMidway {};

TEST_P(ViewUnderAPress, AViewChangeAloneDuringAPressMakesNoRecord) {
    const auto [gesture, view] = GetParam();
    lay();
    select({a});
    const std::size_t records = provider().undoStack.size();
    LayerHandler& h = app->getLayerHandler();
    const QPointF press = pressAndTravel(gesture).first;
    h.onPointerHover(pointer(PointerPhase::hover, press, 0));
    h.onPointerDown(pointer(PointerPhase::down, press, PointerEvent::kPrimaryButton));
    move(view, 1);
    h.onPointerUp(pointer(PointerPhase::up, press, 0));
    testutil::drainEvents();
    EXPECT_EQ(provider().undoStack.size(), records);
}

INSTANTIATE_TEST_SUITE_P(Presses, ViewUnderAPress,
                         ::testing::Combine(::testing::Values(Drag::move, Drag::resize, Drag::rotate),
                                            ::testing::Values(View::scroll, View::zoomIn, View::zoomOut)),
                         [](const auto& info) {
                             return std::string(dragName(std::get<0>(info.param))) + "_" +
                                    viewName(std::get<1>(info.param));
                         });

// A nudge of a layer inside a group that a record turned, scaled or mirrored: the undo and redo of
// that record turn, scale or mirror the group, and the child keeps its nudge as it was made, on the
// screen.
struct InnerNudgeCase {
    const char* name;
    // The input that changes the group; none for a drag of its left handle past its right edge.
    std::optional<NVLayerProperty> property;
    double value = 0;
};
void PrintTo(const InnerNudgeCase& c, std::ostream* os) { *os << c.name; }

class InnerNudge : public ViewScene, public ::testing::WithParamInterface<InnerNudgeCase> {
protected:
    void change(const InnerNudgeCase& c, const LayerPtr& group) {
        if (c.property) {
            LayerTransformOperation().applySelectedLayerTransform(*c.property, c.value);
            return;
        }
        // The canvas shows the new group before the press: a dragged folder moves its picture.
        firstPaint(*board);
        // The frame stands a unit outside the group; its left handle goes 100 past the right edge.
        const QRectF r = *group->boundingBox();
        const QPointF handle(r.left() - 1, r.center().y());
        const QPointF to(r.right() + 100, r.center().y());
        LayerHandler& h = app->getLayerHandler();
        h.onPointerHover(pointer(PointerPhase::hover, handle, 0));
        ASSERT_EQ(app->hoverMode, MouseHoverMode::scaleCenterLeft);
        h.onPointerDown(pointer(PointerPhase::down, handle, PointerEvent::kPrimaryButton));
        for (int i = 1; i <= 4; ++i)
            h.onPointerMove(pointer(PointerPhase::move, handle + (to - handle) * (i / 4.0), PointerEvent::kPrimaryButton));
        h.onPointerUp(pointer(PointerPhase::up, to, 0));
    }
};

TEST_P(InnerNudge, AChildNudgedInsideAChangedGroupKeepsItsNudge) {
    const InnerNudgeCase& c = GetParam();
    lay();
    select({a, b});
    dispatch(GroupEvent(NVLayerOperation::group));
    testutil::drainEvents();
    const LayerPtr group = selector().selected.at(0);
    ASSERT_EQ(group->children.size(), 2u);
    // The group holds the two by their ids.
    const LayerPtr child = group->findLayerById(a->id);
    ASSERT_TRUE(child && child != group);
    const std::map<QString, QRectF> grouped = places();
    change(c, group);
    testutil::drainEvents();
    const std::map<QString, QRectF> changed = places();
    ASSERT_NE(changed, grouped);

    // The child picked alone (as the layer panel picks it), Shift+Right three times.
    select({child});
    for (int i = 0; i < 3; ++i) dispatch(*EventUtils::translateLayerAction(TranslateAction::right, 10));
    const QPointF nudge = QPointF(30, 0) / zoom();
    testutil::drainEvents();
    const auto withNudge = [&](std::map<QString, QRectF> want) {
        want[a->id].translate(nudge);
        return want;
    };
    // The group's own bounds take in the child where it is; the other child has not moved.
    const auto childrenOnly = [&](std::map<QString, QRectF> m) {
        std::map<QString, QRectF> out;
        out[a->id] = m.at(a->id);
        out[b->id] = m.at(b->id);
        return out;
    };
    const auto expectChildren = [&](const std::map<QString, QRectF>& want, const char* when) {
        const std::map<QString, QRectF> got = childrenOnly(places());
        for (const auto& [id, w] : childrenOnly(want)) {
            const QRectF& g = got.at(id);
            EXPECT_NEAR(g.left(), w.left(), kFieldDecimal) << when << ' ' << id.toStdString();
            EXPECT_NEAR(g.top(), w.top(), kFieldDecimal) << when << ' ' << id.toStdString();
            EXPECT_NEAR(g.width(), w.width(), kFieldDecimal) << when << ' ' << id.toStdString();
            EXPECT_NEAR(g.height(), w.height(), kFieldDecimal) << when << ' ' << id.toStdString();
        }
    };
    expectChildren(withNudge(changed), "nudged");
    select({group});
    move(View::zoomIn, 1);
    dispatch(UndoEvent());
    testutil::drainEvents();
    expectChildren(withNudge(grouped), "undone after a zoom");
    move(View::scroll, 2);
    dispatch(RedoEvent());
    testutil::drainEvents();
    expectChildren(withNudge(changed), "redone after a scroll");
}

INSTANTIATE_TEST_SUITE_P(Records, InnerNudge,
                         ::testing::Values(InnerNudgeCase{"Turned", NVLayerProperty::angle, 90},
                                           InnerNudgeCase{"Widened", NVLayerProperty::width, 150},
                                           InnerNudgeCase{"Mirrored", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nudges of different selections, many times what the nudge log keeps, with the view moving among
// them and between the undos and redos of records that scaled a group of groups, turned a shape
// and scaled two shapes: each step gives every shape back as the record left it, plus every nudge
// made since, on the screen, to the field's last decimal; also a shape nudged inside the scaled
// group, alone or with its group.
TEST_F(ViewScene, EveryNudgeOfALongChainOfDifferentSelectionsIsKeptThroughUndoAndRedo) {
    lay();
    select({grouped, pair});
    dispatch(GroupEvent(NVLayerOperation::group));
    testutil::drainEvents();
    const LayerPtr outer = selector().selected.at(0);
    const auto live = [&](const LayerPtr& l) {
        const LayerPtr found = provider().getLayerDataById(l->id);
        EXPECT_TRUE(found) << l->id.toStdString();
        return found;
    };
    const LayerPtr inner = live(grouped), innerChild = live(grouped->children.at(0)), la = live(a), lb = live(b),
                   lbow = live(bow);
    ASSERT_TRUE(outer->findLayerById(innerChild->id) && outer != inner);

    const std::function<void(const LayerPtr&, const std::function<void(const LayerPtr&)>&)> forEachShape =
        [&](const LayerPtr& l, const std::function<void(const LayerPtr&)>& f) {
            if (l->children.empty()) f(l);
            for (const LayerPtr& c : l->children) forEachShape(c, f);
        };
    // The nudges made so far by shape id, in the design at zoom 1.
    std::map<QString, QPointF> nudged;
    // The shapes' places with the nudges made so far taken out.
    const auto bare = [&] {
        const std::map<QString, QRectF> all = places();
        std::map<QString, QRectF> out;
        for (const LayerPtr& l : provider().getLayers()) {
            forEachShape(l, [&](const LayerPtr& s) { out[s->id] = all.at(s->id).translated(-nudged[s->id]); });
        }
        return out;
    };
    const auto expectBare = [&](const std::map<QString, QRectF>& want, const std::string& when) {
        const std::map<QString, QRectF> got = bare();
        ASSERT_EQ(got.size(), want.size()) << when;
        for (const auto& [id, w] : want) {
            const QRectF& g = got.at(id);
            EXPECT_NEAR(g.left(), w.left(), kFieldDecimal) << when << ' ' << id.toStdString();
            EXPECT_NEAR(g.top(), w.top(), kFieldDecimal) << when << ' ' << id.toStdString();
            EXPECT_NEAR(g.width(), w.width(), kFieldDecimal) << when << ' ' << id.toStdString();
            EXPECT_NEAR(g.height(), w.height(), kFieldDecimal) << when << ' ' << id.toStdString();
        }
    };

    // No two selections in a row are the same: each nudge is an entry of its own.
    const std::vector<LayerList> selections{{la}, {innerChild}, {la, lb}, {outer}, {lbow}, {inner}, {lb, lbow}};
    const TranslateAction directions[] = {TranslateAction::right, TranslateAction::down, TranslateAction::left,
                                          TranslateAction::up, TranslateAction::right};
    const View views[] = {View::zoomIn, View::scroll, View::zoomOut, View::zoomOut};
    int made = 0;
    const auto nudge = [&](int count) {
        for (int i = 0; i < count; ++i, ++made) {
            const LayerList& picked = selections[std::size_t(made) % selections.size()];
            select(picked);
            const double step = 4 + made % 5;
            const auto event = EventUtils::translateLayerAction(directions[made % 5], step);
            dispatch(*event);
            testutil::drainEvents();
            const QPointF by = QPointF(event->matrix[12], event->matrix[13]) / zoom();
            for (const LayerPtr& l : picked) forEachShape(l, [&](const LayerPtr& s) { nudged[s->id] += by; });
            if (made % 7 == 6) move(views[(made / 7) % 4], (made / 7) % 4);
        }
    };

    std::vector<std::map<QString, QRectF>> states{bare()};
    const auto change = [&](const LayerList& layers, NVLayerProperty property, double value) {
        const std::size_t records = provider().undoStack.size();
        select(layers);
        LayerTransformOperation().applySelectedLayerTransform(property, value);
        testutil::drainEvents();
        ASSERT_EQ(provider().undoStack.size(), records + 1);
        states.push_back(bare());
        ASSERT_NE(states.back(), states.at(states.size() - 2));
    };
    change({outer}, NVLayerProperty::width, 150);
    nudge(50);
    change({la}, NVLayerProperty::angle, 90);
    nudge(50);
    change({lb, lbow}, NVLayerProperty::height, 80);
    nudge(50);
    ASSERT_GT(std::size_t(made), 2 * LayerProvider::kNudgeLogBound);

    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = states.size() - 1; k-- > 0;) {
            dispatch(UndoEvent());
            testutil::drainEvents();
            expectBare(states[k], "undone to state " + std::to_string(k) + " in pass " + std::to_string(pass));
            nudge(15);
        }
        for (std::size_t k = 1; k < states.size(); ++k) {
            dispatch(RedoEvent());
            testutil::drainEvents();
            expectBare(states[k], "redone to state " + std::to_string(k) + " in pass " + std::to_string(pass));
            nudge(15);
        }
    }
}

}  // namespace
