// The shortcut table and its consequences: every row driven with held keys and a button, then what
// the held-key and held-button state makes of sequences of key and pointer events.
#include <QKeySequence>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/event/canvas_event.h"
#include "core/event/common_tool_action.h"
#include "core/event/dirty_event.h"
#include "core/event/hardware_event.h"
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/common/nv_shape.h"
#include "core/painting_board/design_board.h"
#include "core/painting_board/output_board.h"
#include "tools_fixture.h"

using tfx::keyEvent;
using tfx::pointer;
using tfx::ToolsTest;

namespace translate_test {

constexpr int kCtrl = Qt::Key_Control;
constexpr int kShift = Qt::Key_Shift;
// The bit is OR-ed into a key code to name a numpad key, so the numpad minus in the table is a
// different integer from the main minus and needs its own row.
constexpr int kNumpad = int(Qt::KeypadModifier);

// The %g format drops trailing zeros, so 10.0 prints as "10" and a shift reads "Translate 0,10".
// It keeps the sign of a negative zero, so a matrix entry of -0.0 would print "-0" and fail a row
// that expects "0".
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Class and fields of a posted event, as one readable line.
std::string describe(const UserInterfaceEvent* e) {
    // A lookup without a match hands over a null pointer. It has to be caught before the
    // dereference in the next line, and "nothing" is the word the expectations use for it.
    if (!e) return "nothing";
    // The dynamic type is compared exactly here, so a class derived from one of these events would
    // not take its base's name. The events whose fields matter are tried by dynamic_cast further
    // down, which also accepts derived classes.
    const std::type_info& t = typeid(*e);
    if (t == typeid(DeleteLayerEvent)) return "DeleteLayer";
    if (t == typeid(CreateCanvasBoardEvent)) return "CreateCanvasBoard";
    if (t == typeid(UploadFileEvent)) return "UploadFile";
    if (t == typeid(UndoEvent)) return "Undo";
    if (t == typeid(RedoEvent)) return "Redo";
    if (t == typeid(CopyLayerEvent)) return "CopyLayer";
    if (t == typeid(PasteLayerEvent)) return "PasteLayer";
    if (t == typeid(CutLayerEvent)) return "CutLayer";
    if (t == typeid(DuplicateLayerEvent)) return "DuplicateLayer";
    if (t == typeid(MouseClickDownEvent)) return "MouseClickDown";
    if (t == typeid(KeyboardResetEvent)) return "KeyboardReset";
    if (auto* a = dynamic_cast<const LayerToolBarActionEvent*>(e))
        return a->action == LayerToolBarAction::selectAll ? "ToolBar selectAll"
               : a->action == LayerToolBarAction::save    ? "ToolBar save"
                                                          : "ToolBar other";
    if (auto* c = dynamic_cast<const CommonToolBarEvent*>(e))
        return c->action == CommonToolAction::fileQuit ? "Common fileQuit" : "Common other";
    if (auto* z = dynamic_cast<const ZoomInOutCanvasEvent*>(e))
        return std::string("Zoom ") + (z->action == ZoomAction::zoomIn ? "in" : "out") + (z->matrix ? " matrix" : "");
    // Entries 12 and 13 are read as the x and y shift: holding Shift with Down must give 0 and 10
    // there, Left alone -1 and 0.
    if (auto* m = dynamic_cast<const TranslateLayerEvent*>(e))
        return "Translate " + num(m->matrix[12]) + "," + num(m->matrix[13]);
    if (auto* w = dynamic_cast<const MouseWheelEvent*>(e))
        return std::string("Wheel ") + (w->action == MouseWheelAction::zoom ? "zoom" : "scroll");
    if (auto* x = dynamic_cast<const InputCanvasTextEvent*>(e)) return x->atPointer ? "Text atPointer" : "Text origin";
    // The switch has no default. An arrange value outside the four leaves the block and, unless a
    // later cast fits, ends in the "other" text at the bottom.
    if (auto* r = dynamic_cast<const ArrangeEvent*>(e)) {
        switch (r->arrange) {
        case NVLayerArrange::arrangeTop: return "Arrange top";
        case NVLayerArrange::arrangeBottom: return "Arrange bottom";
        case NVLayerArrange::arrangeUp: return "Arrange up";
        case NVLayerArrange::arrangeDown: return "Arrange down";
        }
    }
    if (auto* g = dynamic_cast<const LayerTreeDirtyEvent*>(e))
        return g->type == LayerTreeOperation::group ? "Tree group" : g->type == LayerTreeOperation::ungroup ? "Tree ungroup" : "Tree other";
    if (auto* s = dynamic_cast<const UserSessionEvent*>(e)) {
        // The raw pointer borrows from the event, which must outlive the call. The session must
        // not be null: dynamic_cast would pass over a null pointer, but typeid of a dereferenced
        // null throws std::bad_typeid.
        const UserInterfaceSession* session = s->session.get();
        if (auto* d = dynamic_cast<const CanvasDragSession*>(session))
            return std::string("Session drag dragging=") + (d->dragging ? "1" : "0");
        if (typeid(*session) == typeid(LayerAnchorPointSession)) return "Session anchor";
        if (auto* v = dynamic_cast<const SelectToolSession*>(session))
            return std::string("Session select ") + (v->target == SelectorTarget::path ? "path" : "folder");
        if (auto* d = dynamic_cast<const DrawShapeSession*>(session))
            return "Session shape " + ShapeExt::toString(d->shape).toStdString();
        if (auto* p = dynamic_cast<const PenToolSession*>(session)) {
            // "new" requires all four conditions: the pen tool chosen, no drawing status, no
            // segments and no recent points. One leftover point is enough to read "used", so the P
            // row fails if it ever posts a session with remains of an earlier path.
            const bool fresh = p->penState.toolType == DrawToolType::pen && p->penState.toolStatus == DrawToolStatus::none &&
                               p->penState.segments.empty() && p->penState.recentPoints.empty();
            return std::string("Session pen") + (fresh ? " new" : " used");
        }
        return "Session other";
    }
    // The type name depends on the compiler, so no expectation should be written against this
    // text. It is there to tell a reader of a failed test which class turned up.
    return std::string("other ") + t.name();
}

// A dispatched session event is reset by the dispatcher: its fields say what ran last, not the row.
std::string sessionClassOnly(const std::string& text) {
    // The three cuts are the field texts that describe appends for the drag and select sessions.
    // "Session drag dragging=1" becomes "Session drag" and "Session select path" becomes "Session
    // select", while "Session shape NVShape.circle" contains none of them and stays whole.
    for (const char* cut : {" dragging=", " path", " folder"}) {
        // Searching backwards from position 0 only matches at the very start, so this is a
        // starts-with test. Texts of other events are left alone even if they contain one of the
        // cuts.
        if (const auto at = text.find(cut); text.rfind("Session", 0) == 0 && at != std::string::npos)
            return text.substr(0, at);
    }
    return text;
}

// One shortcut with its expected result. The name only labels failures; keys and button together
// form what is looked up.
struct Row {
    const char* name;
    // Listed in the order in which match presses them. The modifiers come first, so the last key
    // completes the chord and its result is the one that counts.
    QList<int> keys;
    MouseButton button;
    // Must equal the text describe builds, letter for letter, including the fields it appends.
    std::string posted;
};

std::vector<Row> table() {
    using B = MouseButton;
    // A shifted bracket key can arrive as a bracket or as a brace, depending on how the layout
    // reports it, so both forms have a row with the same result. T and primary click both appear
    // for the same key because the button is part of the lookup: T alone places text at the
    // origin, T with a click at the pointer.
    return {
        {"Backspace", {Qt::Key_Backspace}, B::none, "DeleteLayer"},
        {"Delete", {Qt::Key_Delete}, B::none, "DeleteLayer"},
        {"SpaceClick", {Qt::Key_Space}, B::primary, "Session drag dragging=1"},
        {"CtrlN", {kCtrl, Qt::Key_N}, B::none, "CreateCanvasBoard"},
        {"CtrlI", {kCtrl, Qt::Key_I}, B::none, "UploadFile"},
        {"CtrlA", {kCtrl, Qt::Key_A}, B::none, "ToolBar selectAll"},
        {"CtrlZ", {kCtrl, Qt::Key_Z}, B::none, "Undo"},
        {"CtrlShiftZ", {kCtrl, kShift, Qt::Key_Z}, B::none, "Redo"},
        {"CtrlS", {kCtrl, Qt::Key_S}, B::none, "ToolBar save"},
        {"CtrlQ", {kCtrl, Qt::Key_Q}, B::none, "Common fileQuit"},
        {"CtrlC", {kCtrl, Qt::Key_C}, B::none, "CopyLayer"},
        {"CtrlV", {kCtrl, Qt::Key_V}, B::none, "PasteLayer"},
        {"CtrlX", {kCtrl, Qt::Key_X}, B::none, "CutLayer"},
        {"CtrlD", {kCtrl, Qt::Key_D}, B::none, "DuplicateLayer"},
        {"CtrlMinus", {kCtrl, Qt::Key_Minus}, B::none, "Zoom in"},
        {"CtrlEqual", {kCtrl, Qt::Key_Equal}, B::none, "Zoom out"},
        {"CtrlNumpadSubtract", {kCtrl, Qt::Key_Minus | kNumpad}, B::none, "Zoom in"},
        {"CtrlNumpadAdd", {kCtrl, Qt::Key_Plus | kNumpad}, B::none, "Zoom out"},
        {"Down", {Qt::Key_Down}, B::none, "Translate 0,1"},
        {"ShiftDown", {kShift, Qt::Key_Down}, B::none, "Translate 0,10"},
        {"Up", {Qt::Key_Up}, B::none, "Translate 0,-1"},
        {"ShiftUp", {kShift, Qt::Key_Up}, B::none, "Translate 0,-10"},
        {"Left", {Qt::Key_Left}, B::none, "Translate -1,0"},
        {"ShiftLeft", {kShift, Qt::Key_Left}, B::none, "Translate -10,0"},
        {"Right", {Qt::Key_Right}, B::none, "Translate 1,0"},
        {"ShiftRight", {kShift, Qt::Key_Right}, B::none, "Translate 10,0"},
        {"AltClick", {Qt::Key_Alt}, B::primary, "DuplicateLayer"},
        {"A", {Qt::Key_A}, B::none, "Session anchor"},
        {"V", {Qt::Key_V}, B::none, "Session select path"},
        {"R", {Qt::Key_R}, B::none, "Session shape NVShape.rectangle"},
        {"ShiftR", {kShift, Qt::Key_R}, B::none, "Session shape NVShape.rectangle"},
        {"C", {Qt::Key_C}, B::none, "Session shape NVShape.circle"},
        {"ShiftC", {kShift, Qt::Key_C}, B::none, "Session shape NVShape.circle"},
        {"L", {Qt::Key_L}, B::none, "Session shape NVShape.line"},
        {"P", {Qt::Key_P}, B::none, "Session pen new"},
        {"TClick", {Qt::Key_T}, B::primary, "Text atPointer"},
        {"T", {Qt::Key_T}, B::none, "Text origin"},
        {"CtrlShiftBraceRight", {kCtrl, kShift, Qt::Key_BraceRight}, B::none, "Arrange top"},
        {"CtrlShiftBracketRight", {kCtrl, kShift, Qt::Key_BracketRight}, B::none, "Arrange top"},
        {"CtrlBracketRight", {kCtrl, Qt::Key_BracketRight}, B::none, "Arrange up"},
        {"CtrlBracketLeft", {kCtrl, Qt::Key_BracketLeft}, B::none, "Arrange down"},
        {"CtrlShiftBraceLeft", {kCtrl, kShift, Qt::Key_BraceLeft}, B::none, "Arrange bottom"},
        {"CtrlShiftBracketLeft", {kCtrl, kShift, Qt::Key_BracketLeft}, B::none, "Arrange bottom"},
        {"CtrlWheel", {kCtrl}, B::wheel, "Wheel zoom"},
        {"CtrlShiftG", {kCtrl, kShift, Qt::Key_G}, B::none, "Tree ungroup"},
        {"CtrlG", {kCtrl, Qt::Key_G}, B::none, "Tree group"},
        {"Wheel", {}, B::wheel, "Wheel scroll"},
        {"Forward", {}, B::forward, "Redo"},
        {"Back", {}, B::back, "Undo"},
        {"SecondaryClick", {}, B::secondary, "MouseClickDown"},
        {"PrimaryClick", {}, B::primary, "MouseClickDown"},
    };
}

// Translates the single held button of a row into the bit flag a pointer event carries. The
// default covers none and wheel, which match handles in other branches and never passes in.
int buttonsOf(MouseButton b) {
    switch (b) {
    case MouseButton::primary: return PointerEvent::kPrimaryButton;
    case MouseButton::secondary: return PointerEvent::kSecondaryButton;
    case MouseButton::middle: return PointerEvent::kMiddleButton;
    case MouseButton::back: return PointerEvent::kBackButton;
    case MouseButton::forward: return PointerEvent::kForwardButton;
    default: return 0;
    }
}

// Looks rows up directly in a ModifiersDispatcher, with the fixture's own record of held keys, and
// only describes what comes back. Nothing is dispatched, so the board and the current tool play no
// part in these tests.
class ShortcutTable : public ToolsTest {
protected:
    // Holds the row's keys, then presses its button (or turns the wheel), on a dispatcher of its
    // own: the sessions inside the table's events are reset whenever they are dispatched.
    std::string match(ModifiersDispatcher& dispatcher, const Row& row) {
        // No key or button release is sent at the end of a row, so the previous row's state has to
        // be wiped by hand. Otherwise SpaceClick would leave Space and the primary button held,
        // and CtrlN after it would be looked up with them.
        keys.clear();
        dispatcher.heldButton = MouseButton::none;
        ModifiersDispatcher::EventPtr result;
        for (int k : row.keys) {
            keys.press(k);
            // Each press overwrites the result of the one before, so only the last lookup is
            // judged. For TClick, pressing T first yields "Text origin", which the click then
            // replaces with "Text atPointer".
            result = dispatcher.keyDown(keys);
        }
        // The wheel is never a held button, so it has its own entry point and reads just the held
        // keys: with Ctrl it zooms, without keys it scrolls.
        if (row.button == MouseButton::wheel) {
            result = dispatcher.pointerSignal(tfx::wheel(120), keys);
        } else if (row.button != MouseButton::none) {
            result = dispatcher.pointerDown(pointer(PointerPhase::down, {10, 10}, buttonsOf(row.button)), keys);
        }
        return describe(result.get());
    }
};

TEST_F(ShortcutTable, EveryRowPostsItsEvent) {
    const std::vector<Row> rows = table();
    // Asserted before the dispatcher's own count, so that both sides are pinned to the same
    // number. Adding or removing a shortcut means changing the row list and every 51 in these
    // tests together.
    ASSERT_EQ(rows.size(), 51u);
    ModifiersDispatcher dispatcher;
    EXPECT_EQ(dispatcher.size(), 51u) << "one entry per row, no two rows alike";
    // One dispatcher serves all the rows in turn, which works because match clears the keys and
    // the held button at the start of each.
    for (const Row& row : rows) EXPECT_EQ(match(dispatcher, row), row.posted) << row.name;
}

TEST_F(ShortcutTable, TheTableKeysHaveDistinctHashValues) {
    std::set<std::size_t> hashes;
    for (const Row& row : table()) {
        // The set drops the order in which the keys are listed, as a lookup must not depend on it:
        // Ctrl, Shift, Z and Shift, Ctrl, Z are the same held state.
        UserActionModifiers m{QSet<int>(row.keys.begin(), row.keys.end()), row.button};
        hashes.insert(m.hashValue());
    }
    // The set swallows duplicates, so one pair of rows sharing a hash would leave 50. A hash table
    // would still work with such a pair; this test asks for more than correctness needs.
    EXPECT_EQ(hashes.size(), 51u);
}

TEST_F(ShortcutTable, HeldKeysWhoseHashCollidesWithARowMatchNothing) {
    // Every key set in one bucket: only equal keys and button may match.
    ModifiersDispatcher dispatcher([](const UserActionModifiers&) { return std::size_t(7); });
    // With every entry sharing hash 7, the count stays at 51 only if entries are kept apart by
    // comparing keys and button.
    ASSERT_EQ(dispatcher.size(), 51u);
    // Combinations that belong to no row, some only one step from a real one: CtrlShiftQ is CtrlQ
    // with Shift added, and ShiftClick is PrimaryClick with Shift held. A lookup that stopped at
    // the hash, or ignored extra keys, would return an event for them.
    const Row strangers[] = {{"AltO", {Qt::Key_Alt, Qt::Key_O}, MouseButton::none, "nothing"},
                             {"Insert", {Qt::Key_Insert}, MouseButton::none, "nothing"},
                             {"CtrlShiftQ", {kCtrl, kShift, Qt::Key_Q}, MouseButton::none, "nothing"},
                             {"ShiftClick", {kShift}, MouseButton::primary, "nothing"}};
    for (const Row& row : strangers) EXPECT_EQ(match(dispatcher, row), row.posted) << row.name;
    // The other half of the check: the real rows must still be found among 50 others in the same
    // bucket.
    for (const Row& row : table()) EXPECT_EQ(match(dispatcher, row), row.posted) << row.name;
}

// Readable key names for failure messages, each followed by a space; no expectation compares them.
std::string keyNames(const std::vector<int>& keys) {
    std::string names;
    for (int k : keys) names += QKeySequence(k).toString().toStdString() + " ";
    return names;
}

// Tries every press order against every release order. A chord of two keys gives 2 x 2 = 4 runs,
// one of three keys 6 x 6 = 36. The dispatcher lives through all of them, so a run that left
// something behind would also show up in the next.
TEST_F(ShortcutTable, AKeyChordActsOnceWhicheverOrderItsKeysGoDownAndComeUpIn) {
    ModifiersDispatcher dispatcher;
    for (const Row& row : table()) {
        // Rows with a button are left out, which also removes the rows without keys. Every row
        // that goes on therefore has at least one key, and the subtraction from up.size() below
        // cannot wrap around.
        if (row.button != MouseButton::none) continue;
        std::vector<int> down(row.keys.begin(), row.keys.end());
        // std::next_permutation reaches every order only when it starts from the sorted one; it
        // returns false after the last and so ends the loop.
        std::sort(down.begin(), down.end());
        do {
            std::vector<int> up = down;
            // The copy has the current press order, which is sorted just in the first round, so
            // the release orders must be sorted again or some would be skipped.
            std::sort(up.begin(), up.end());
            do {
                keys.clear();
                std::string fired;
                for (int k : down) {
                    keys.press(k);
                    // Only the press that completes the chord is kept. With A pressed before Ctrl,
                    // A alone already matches a row of its own; that result is overwritten by the
                    // one for Ctrl and A together, and it is the latter that must equal the row.
                    fired = describe(dispatcher.keyDown(keys).get());
                }
                std::vector<std::string> released;
                for (int k : up) {
                    keys.release(k);
                    released.push_back(describe(dispatcher.keyUp(keys).get()));
                }
                // Expected releases: silence until the last key comes up, then a reset. Three keys
                // give "nothing", "nothing", "KeyboardReset"; a single key gives just the reset.
                std::vector<std::string> quiet(up.size() - 1, "nothing");
                quiet.push_back("KeyboardReset");
                EXPECT_EQ(fired, row.posted) << row.name << ", down " << keyNames(down);
                EXPECT_EQ(released, quiet) << row.name << ", down " << keyNames(down) << ", up " << keyNames(up);
            } while (std::next_permutation(up.begin(), up.end()));
        } while (std::next_permutation(down.begin(), down.end()));
    }
}

// What sequences of key and pointer events post, step by step.
struct Step {
    // The first three kinds become key events, where repeat is a key press flagged as auto-repeat.
    // The other three become pointer events and ignore the key and scan code.
    enum Kind { keyDown, keyUp, repeat, press, release, scroll } kind;
    int key = 0;
    // Read by press and release steps only. Because the fields are filled in order, a step that
    // names another button has to give 0 for the key first, as in {S::press, 0,
    // PointerEvent::kBackButton}.
    int buttons = PointerEvent::kPrimaryButton;
    // Identifies the physical key when the logical one changes between press and release. Most
    // sequences leave it at 0; the bracket sequence at the end needs real distinct values.
    quint32 scanCode = 0;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> posted;  // per step
};

// Runs through EventTranslate's static functions rather than a dispatcher of the test's own, so
// held keys, the held button and what has already acted carry over from one step to the next, as
// they do in the application.
class ShortcutSequences : public ToolsTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(ShortcutSequences, PostWhatTheHeldStateSays) {
    const Sequence& s = GetParam();
    std::vector<std::string> got;
    for (const Step& step : s.steps) {
        ModifiersDispatcher::EventPtr result;
        if (step.kind == Step::keyDown || step.kind == Step::keyUp || step.kind == Step::repeat) {
            // A repeat differs from a first press only by the auto-repeat flag in the last
            // argument, which is what lets AutoRepeatPostsOnce expect one deletion from three
            // presses.
            QKeyEvent e = keyEvent(step.kind == Step::keyUp ? QEvent::KeyRelease : QEvent::KeyPress, step.key,
                                   step.scanCode, step.kind == Step::repeat);
            result = EventTranslate::_onKeyIntercept(&e);
        } else if (step.kind == Step::scroll) {
            const PointerEvent w = tfx::wheel(120);
            result = EventTranslate::_onPointerEvent(&w);
        } else {
            const PointerEvent p =
                pointer(step.kind == Step::press ? PointerPhase::down : PointerPhase::up, {5, 5}, step.buttons);
            result = EventTranslate::_onPointerEvent(&p);
        }
        // The result is turned into text at once, and the session fields are cut off because they
        // may no longer be those of the row; "Session select" is all a step can rely on.
        got.push_back(sessionClassOnly(describe(result.get())));
    }
    // Comparing whole lists also checks their length, so each step needs an entry in posted, even
    // when that entry is "nothing".
    EXPECT_EQ(got, s.posted);
}

using S = Step;
// Each name becomes part of a test name, so it must be unique and made of letters, digits and
// underscores. TLetGoFromRAddsATextAndAClickThenNoMore shows the rules together: R acts at once;
// T, the click and its release match nothing while R is held; R coming up leaves T, which has not
// acted yet, so the text is added; the second click with T adds another, and its release adds
// none.
INSTANTIATE_TEST_SUITE_P(
    Translate, ShortcutSequences,
    ::testing::Values(
        Sequence{"AutoRepeatPostsOnce",
                 {{S::keyDown, Qt::Key_Delete}, {S::repeat, Qt::Key_Delete}, {S::repeat, Qt::Key_Delete}},
                 {"DeleteLayer", "nothing", "nothing"}},
        Sequence{"CapsLockHeldChangesNothing",
                 {{S::keyDown, Qt::Key_CapsLock}, {S::keyDown, kCtrl}, {S::keyDown, Qt::Key_Z}},
                 {"nothing", "nothing", "Undo"}},
        Sequence{"CtrlShiftBracketAsTypedOnAUsLayout",
                 {{S::keyDown, kCtrl}, {S::keyDown, kShift}, {S::keyDown, Qt::Key_BraceRight}},
                 {"nothing", "nothing", "Arrange top"}},
        Sequence{"CtrlShiftBracketAsAKey",
                 {{S::keyDown, kCtrl}, {S::keyDown, kShift}, {S::keyDown, Qt::Key_BracketRight}},
                 {"nothing", "nothing", "Arrange top"}},
        Sequence{"CtrlAloneNothingThenN",
                 {{S::keyDown, kCtrl}, {S::keyDown, Qt::Key_N}},
                 {"nothing", "CreateCanvasBoard"}},
        // A key that acted does not act again while the others of its chord come up: R armed the
        // tool with Shift, a plain Down would nudge a second time.
        Sequence{"ReleasingShiftFromShiftRPostsNothingMore",
                 {{S::keyDown, kShift}, {S::keyDown, Qt::Key_R}, {S::keyUp, kShift}, {S::keyUp, Qt::Key_R}},
                 {"nothing", "Session shape NVShape.rectangle", "nothing", "KeyboardReset"}},
        Sequence{"ReleasingShiftFromShiftDownNudgesOnce",
                 {{S::keyDown, kShift}, {S::keyDown, Qt::Key_Down}, {S::keyUp, kShift}, {S::keyUp, Qt::Key_Down}},
                 {"nothing", "Translate 0,10", "nothing", "KeyboardReset"}},
        Sequence{"DownHeldOverRightMovesNothingMoreWhenItComesUp",
                 {{S::keyDown, Qt::Key_Right}, {S::keyDown, Qt::Key_Down}, {S::keyUp, Qt::Key_Down},
                  {S::keyUp, Qt::Key_Right}},
                 {"Translate 1,0", "nothing", "nothing", "KeyboardReset"}},
        // A held key that has not acted takes over when the other comes up, once.
        Sequence{"THeldOverRAddsATextWhenRComesUp",
                 {{S::keyDown, Qt::Key_R}, {S::keyDown, Qt::Key_T}, {S::keyUp, Qt::Key_R}, {S::keyDown, kShift},
                  {S::keyUp, kShift}, {S::keyUp, Qt::Key_T}},
                 {"Session shape NVShape.rectangle", "nothing", "Text origin", "nothing", "nothing", "KeyboardReset"}},
        Sequence{"THeldOverRAddsATextWhenRComesUpWithCapsLockHeld",
                 {{S::keyDown, Qt::Key_CapsLock}, {S::keyDown, Qt::Key_R}, {S::keyDown, Qt::Key_T},
                  {S::keyUp, Qt::Key_R}},
                 {"nothing", "Session shape NVShape.rectangle", "nothing", "Text origin"}},
        Sequence{"CtrlLetGoFromCtrlDownLeavesAPlainDown",
                 {{S::keyDown, kCtrl}, {S::keyDown, Qt::Key_Down}, {S::keyUp, kCtrl}, {S::keyUp, Qt::Key_Down}},
                 {"nothing", "nothing", "Translate 0,1", "KeyboardReset"}},
        // A chord with Ctrl fired: what is left of it while its keys come up is no shortcut (Ctrl+Z
        // would undo what was just redone, C would arm the ellipse, A the point editing).
        Sequence{"CtrlShiftZLetGoShiftFirstRedoesOnly",
                 {{S::keyDown, kCtrl}, {S::keyDown, kShift}, {S::keyDown, Qt::Key_Z}, {S::keyUp, kShift},
                  {S::keyUp, Qt::Key_Z}, {S::keyUp, kCtrl}},
                 {"nothing", "nothing", "Redo", "nothing", "nothing", "KeyboardReset"}},
        Sequence{"CtrlCLetGoCtrlFirstCopiesOnly",
                 {{S::keyDown, kCtrl}, {S::keyDown, Qt::Key_C}, {S::keyUp, kCtrl}, {S::keyUp, Qt::Key_C}},
                 {"nothing", "CopyLayer", "nothing", "KeyboardReset"}},
        Sequence{"CtrlALetGoCtrlFirstSelectsAllOnly",
                 {{S::keyDown, kCtrl}, {S::keyDown, Qt::Key_A}, {S::keyUp, kCtrl}, {S::keyUp, Qt::Key_A}},
                 {"nothing", "ToolBar selectAll", "nothing", "KeyboardReset"}},
        // A key going down is looked up whatever acted before: Z again undoes again, R with Shift
        // arms the tool (and Shift let go from it leaves nothing to do).
        Sequence{"AKeyDownAfterACtrlChordIsLookedUpAgain",
                 {{S::keyDown, kCtrl}, {S::keyDown, Qt::Key_Z}, {S::keyUp, Qt::Key_Z}, {S::keyDown, Qt::Key_Z},
                  {S::keyUp, kCtrl}, {S::keyDown, kShift}, {S::keyUp, Qt::Key_Z}, {S::keyDown, Qt::Key_R},
                  {S::keyUp, kShift}},
                 {"nothing", "Undo", "nothing", "Undo", "nothing", "nothing", "nothing",
                  "Session shape NVShape.rectangle", "nothing"}},
        Sequence{"SpaceThenPrimaryEntersTheHandTool",
                 {{S::keyDown, Qt::Key_Space}, {S::press}, {S::release}, {S::keyUp, Qt::Key_Space}},
                 {"nothing", "Session drag", "nothing", "KeyboardReset"}},
        Sequence{"PrimaryThenSpaceEntersTheHandTool",
                 {{S::press}, {S::keyDown, Qt::Key_Space}, {S::release}, {S::keyUp, Qt::Key_Space}},
                 {"MouseClickDown", "Session drag", "nothing", "KeyboardReset"}},
        // A release looks the keys still held up again only if none of them has acted: V armed the
        // tool at its press; T added its text, and each click adds one at the click, none as it
        // comes up.
        Sequence{"ReleasingTheMouseWithVHeldPostsNothingMore",
                 {{S::keyDown, Qt::Key_V}, {S::press}, {S::release}},
                 {"Session select", "nothing", "nothing"}},
        Sequence{"TextAtOnceThenAtEachClickAndNoneAtTheReleases",
                 {{S::keyDown, Qt::Key_T}, {S::press}, {S::release}, {S::press}, {S::release}, {S::keyUp, Qt::Key_T}},
                 {"Text origin", "Text atPointer", "nothing", "Text atPointer", "nothing", "KeyboardReset"}},
        Sequence{"TLetGoFromRAddsATextAndAClickThenNoMore",
                 {{S::keyDown, Qt::Key_R}, {S::keyDown, Qt::Key_T}, {S::press}, {S::release}, {S::keyUp, Qt::Key_R},
                  {S::press}, {S::release}},
                 {"Session shape NVShape.rectangle", "nothing", "nothing", "nothing", "Text origin", "Text atPointer",
                  "nothing"}},
        Sequence{"CtrlClickAndShiftWheelPostNothing",
                 {{S::keyDown, kCtrl}, {S::press}, {S::release}, {S::keyUp, kCtrl}, {S::keyDown, kShift}, {S::scroll}},
                 {"nothing", "nothing", "nothing", "KeyboardReset", "nothing", "nothing"}},
        Sequence{"BackUndoesForwardRedoes",
                 {{S::press, 0, PointerEvent::kBackButton}, {S::release}, {S::press, 0, PointerEvent::kForwardButton}},
                 {"Undo", "nothing", "Redo"}},
        Sequence{"SeveralButtonsKeepTheHeldButton",
                 {{S::press, 0, PointerEvent::kSecondaryButton},
                  {S::press, 0, PointerEvent::kSecondaryButton | PointerEvent::kPrimaryButton}},
                 {"MouseClickDown", "MouseClickDown"}},
        Sequence{"EitherModifierOrderRedoes",
                 {{S::keyDown, kShift}, {S::keyDown, kCtrl}, {S::keyDown, Qt::Key_Z}},
                 {"nothing", "nothing", "Redo"}},
        // Shift goes down (scan 50), ] comes as } (scan 35); Shift is let go first, so ] comes up
        // as ]: the physical key still takes } away, and the next shortcut is not missed.
        Sequence{"ShiftLetGoBeforeBracketLeavesNoKeyStuck",
                 {{S::keyDown, kCtrl, 0, 37},
                  {S::keyDown, kShift, 0, 50},
                  {S::keyDown, Qt::Key_BraceRight, 0, 35},
                  {S::keyUp, kShift, 0, 50},
                  {S::keyUp, Qt::Key_BracketRight, 0, 35},
                  {S::keyDown, Qt::Key_Z, 0, 52}},
                 {"nothing", "nothing", "Arrange top", "nothing", "nothing", "Undo"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolsTest, ThePenToolSwallowsShortcutsButV) {
    auto s = fx::square(100, 100);
    provider().addLayer(s, true);
    // Without something to undo, Ctrl+Z would leave the layers unchanged in any tool and the check
    // below would prove nothing.
    ASSERT_TRUE(provider().undoable());

    app->setSessionCategory(std::make_shared<PenToolSession>());
    down(kCtrl);
    down(Qt::Key_Z);
    EXPECT_EQ(provider().getLayers(), LayerList({s})) << "Ctrl+Z posts nothing in the pen tool";
    EXPECT_EQ(typeid(app->sessionCategory()), typeid(PenToolSession));
    // Letting go of the last key resets the keyboard state, and that reset must not throw the user
    // out of the pen tool, although it does end the hand tool.
    up(Qt::Key_Z);
    up(kCtrl);
    EXPECT_EQ(typeid(app->sessionCategory()), typeid(PenToolSession));
    down(Qt::Key_V);
    EXPECT_TRUE(app->isSelectSession()) << "V switches to the select tool";
}

TEST_F(ToolsTest, TheLastKeyReleasedInThePenToolStillResets) {
    app->setSessionCategory(std::make_shared<PenToolSession>());
    QKeyEvent d = keyEvent(QEvent::KeyPress, kCtrl);
    EXPECT_EQ(EventTranslate::_onKeyIntercept(&d), nullptr);
    QKeyEvent u = keyEvent(QEvent::KeyRelease, kCtrl);
    // The pen tool holds back shortcuts but not the reset; only the returned event can show this,
    // as the session stays the same either way.
    EXPECT_EQ(describe(EventTranslate::_onKeyIntercept(&u).get()), "KeyboardReset");
}

TEST_F(ToolsTest, TheOutputPagePostsNoMouseOrWheelCommands) {
    app->setSessionCategory(std::make_shared<CanvasOutputSession>());
    // Each of these buttons posts something on its own elsewhere: a mouse-down for primary and
    // secondary, Undo for back.
    for (int buttons : {PointerEvent::kPrimaryButton, PointerEvent::kSecondaryButton, PointerEvent::kBackButton}) {
        const PointerEvent p = pointer(PointerPhase::down, {5, 5}, buttons);
        EXPECT_EQ(EventTranslate::_onPointerEvent(&p), nullptr) << buttons;
    }
    const PointerEvent w = tfx::wheel(120);
    EXPECT_EQ(EventTranslate::_onPointerEvent(&w), nullptr);
    // Sets the held key directly, without a key event, so that the second wheel turn would match
    // the Ctrl zoom row and not the plain scroll row. Both must stay silent here.
    keys.press(kCtrl);
    EXPECT_EQ(EventTranslate::_onPointerEvent(&w), nullptr);
}

TEST_F(ToolsTest, TouchAndMovesPostNothing) {
    PointerEvent touch = pointer(PointerPhase::down, {5, 5});
    // Apart from its device kind this is the press that would post a mouse-down event, so the kind
    // alone must silence it.
    touch.kind = PointerDeviceKind::touch;
    EXPECT_EQ(EventTranslate::_onPointerEvent(&touch), nullptr);
    const PointerEvent move = pointer(PointerPhase::move, {5, 5});
    EXPECT_EQ(EventTranslate::_onPointerEvent(&move), nullptr);
}

TEST_F(ToolsTest, BackUndoesAndForwardRedoesOnTheBoard) {
    auto s = fx::square(100, 100);
    provider().addLayer(s, true);
    // Unlike _onPointerEvent, which returns the event for inspection, translate carries it out, so
    // the effect can be read from the board.
    EventTranslate::translate(pointer(PointerPhase::down, {5, 5}, PointerEvent::kBackButton));
    // The back button is let go before forward goes down, so that the second press starts with no
    // button held.
    EventTranslate::translate(pointer(PointerPhase::up, {5, 5}, 0));
    EXPECT_TRUE(provider().getLayers().empty()) << "back undid the addition";
    EventTranslate::translate(pointer(PointerPhase::down, {5, 5}, PointerEvent::kForwardButton));
    EXPECT_EQ(provider().getLayers(), LayerList({s})) << "forward redid it";
}

TEST_F(ToolsTest, SpaceWithPrimaryEntersTheHandToolAndTheLastKeyLeavesIt) {
    down(Qt::Key_Space);
    EventTranslate::translate(pointer(PointerPhase::down, {5, 5}));
    EXPECT_EQ(typeid(app->sessionCategory()), typeid(CanvasDragSession));
    EventTranslate::translate(pointer(PointerPhase::up, {5, 5}, 0));
    EXPECT_EQ(typeid(app->sessionCategory()), typeid(CanvasDragSession)) << "releasing the mouse stays";
    // Space was the only key held, so its release posts the reset, and the reset is what brings
    // back the select tool. The mouse release before it had to leave the hand tool alone.
    up(Qt::Key_Space);
    EXPECT_TRUE(app->isSelectSession());
}

TEST_F(ToolsTest, AStuckKeyWouldMissLaterShortcuts) {
    auto s = fx::square(100, 100);
    provider().addLayer(s, true);
    down(kCtrl, 37);
    down(kShift, 50);
    // The board holds a single layer, so bringing it to the top must leave no undo step of its
    // own; otherwise the one Ctrl+Z below would not empty the board.
    down(Qt::Key_BraceRight, 35);
    up(kShift, 50);
    up(Qt::Key_BracketRight, 35);
    // The closing bracket went down as a brace and came up as a bracket, both with scan code 35.
    // If the release were matched by logical key, the brace would remain beside Ctrl, and Z would
    // be looked up as a three-key chord that has no row.
    EXPECT_EQ(keys.logicalKeysPressed(), QSet<int>({kCtrl}));
    down(Qt::Key_Z, 52);
    EXPECT_TRUE(provider().getLayers().empty()) << "Ctrl+Z undid the addition";
}

}  // namespace translate_test
