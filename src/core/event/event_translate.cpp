/*
 * Turns key presses, mouse buttons and scrolling into command events and hands them to
 * EventDispatcher. A table maps a set of held keys plus a button to a ready-made event. The entry
 * functions filter the input, bring the keyboard state up to date and then ask the one shared
 * ModifiersDispatcher. Between calls it keeps the held button and, in _acted, the keys that
 * already took part in a match, so that letting go part of a shortcut does not set off a shorter
 * one.
 */
#include "core/event/event_translate.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <algorithm>
#include <cstdint>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/common_tool_action.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/hardware_event.h"
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/common/nv_shape.h"
#include "core/utils/event_utils.h"
#include "foundation/log/log.h"
#include "platform/hardware_keyboard.h"
#include "platform/pointer_event.h"

namespace {

// splitmix64's finaliser: neighbouring key codes land far apart, so sums of them rarely meet.
std::uint64_t mix(std::uint64_t x) {
    // Each step can be undone modulo 2^64 (both multipliers are odd), so two different inputs
    // never give the same output.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

// The terms are added, not chained, because a QSet has no fixed order of iteration: equal sets may
// be walked differently and must still give equal hashes.
std::size_t UserActionModifiers::hashValue() const {
    std::uint64_t h = 0;
    for (int key : keys) h += mix(std::uint64_t(unsigned(key)));
    // Key terms go through unsigned and stay below 2^32, while button terms start at 2^32, so the
    // two cannot coincide: primary, at position 1, mixes 0x100000001, and a key code of 1 would
    // mix 1.
    if (button != MouseButton::none) h += mix(0x100000000ull + std::uint64_t(button));
    return std::size_t(h);
}

namespace {

using EventPtr = ModifiersDispatcher::EventPtr;

constexpr int kCtrl = Qt::Key_Control;
constexpr int kShift = Qt::Key_Shift;
constexpr int kAlt = Qt::Key_Alt;
// The keypad flag gives these keys codes of their own: 0x2d with 0x20000000 is 0x2000002d. The
// minus of the main block therefore needs a separate row in the table.
constexpr int kNumpadMinus = Qt::Key_Minus | int(Qt::KeypadModifier);
constexpr int kNumpadPlus = Qt::Key_Plus | int(Qt::KeypadModifier);

// Runs while the table is filled, so each match of a row hands out the same event object; it is
// const because it is shared.
template <class E, class... A>
EventPtr make(A&&... args) {
    return std::make_shared<const E>(std::forward<A>(args)...);
}

EventPtr session(std::shared_ptr<UserInterfaceSession> s) { return make<UserSessionEvent>(std::move(s)); }

QString keyNames(const QSet<int>& keys) {
    // Sorted because a QSet has no fixed order; the same keys then give the same log text.
    QList<int> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList names;
    for (int k : sorted) names << QKeySequence(k).toString();
    return "{" + names.join(", ") + "}";
}

// Compares the whole value instead of testing bits. A value equal to none of the constants gives
// nullopt, and pointerDown then keeps the button it had.
std::optional<MouseButton> buttonOf(int buttons) {
    switch (buttons) {
    case PointerEvent::kPrimaryButton: return MouseButton::primary;
    case PointerEvent::kSecondaryButton: return MouseButton::secondary;
    case PointerEvent::kMiddleButton: return MouseButton::middle;
    case PointerEvent::kBackButton: return MouseButton::back;
    case PointerEvent::kForwardButton: return MouseButton::forward;
    default: return std::nullopt;
    }
}

}  // namespace

// Keys and pointer have to share one instance, since heldButton and _acted carry over from one
// kind of input to the other.
ModifiersDispatcher& ModifiersDispatcher::instance() {
    static ModifiersDispatcher* d = new ModifiersDispatcher();  // lives until the process ends
    return *d;
}

ModifiersDispatcher::ModifiersDispatcher(HashFunction hash) : _modifiers(64, std::move(hash)) { fill(); }

void ModifiersDispatcher::add(QSet<int> keys, MouseButton button, EventPtr event) {
    _modifiers.emplace(UserActionModifiers{std::move(keys), button}, std::move(event));
}

// No two rows have the same keys and button, so their order does not matter. A variant with Shift
// needs its own row, even where it does the same as the plain key.
void ModifiersDispatcher::fill() {
    using B = MouseButton;
    const auto nudge = [](TranslateAction a, double d) -> EventPtr { return EventUtils::translateLayerAction(a, d); };
    add({Qt::Key_Backspace}, B::none, make<DeleteLayerEvent>());
    add({Qt::Key_Delete}, B::none, make<DeleteLayerEvent>());
    add({Qt::Key_Space}, B::primary, session(std::make_shared<CanvasDragSession>(true)));
    add({kCtrl, Qt::Key_N}, B::none, make<CreateCanvasBoardEvent>());
    add({kCtrl, Qt::Key_I}, B::none, make<UploadFileEvent>());
    add({kCtrl, Qt::Key_A}, B::none, make<LayerToolBarActionEvent>(LayerToolBarAction::selectAll));
    add({kCtrl, Qt::Key_Z}, B::none, make<UndoEvent>());
    add({kCtrl, kShift, Qt::Key_Z}, B::none, make<RedoEvent>());
    add({kCtrl, Qt::Key_S}, B::none, make<LayerToolBarActionEvent>(LayerToolBarAction::save));
    add({kCtrl, Qt::Key_Q}, B::none, make<CommonToolBarEvent>(CommonToolAction::fileQuit));
    add({kCtrl, Qt::Key_C}, B::none, make<CopyLayerEvent>());
    add({kCtrl, Qt::Key_V}, B::none, make<PasteLayerEvent>());
    add({kCtrl, Qt::Key_X}, B::none, make<CutLayerEvent>());
    add({kCtrl, Qt::Key_D}, B::none, make<DuplicateLayerEvent>());
    // Minus goes with zoomIn because that is the value of ZoomAction that makes the design
    // smaller.
    add({kCtrl, Qt::Key_Minus}, B::none, make<ZoomInOutCanvasEvent>(ZoomAction::zoomIn));
    add({kCtrl, Qt::Key_Equal}, B::none, make<ZoomInOutCanvasEvent>(ZoomAction::zoomOut));
    add({kCtrl, kNumpadMinus}, B::none, make<ZoomInOutCanvasEvent>(ZoomAction::zoomIn));
    add({kCtrl, kNumpadPlus}, B::none, make<ZoomInOutCanvasEvent>(ZoomAction::zoomOut));
    // Shift makes the step ten times as long: Down asks for 1, Shift+Down for 10.
    add({Qt::Key_Down}, B::none, nudge(TranslateAction::down, 1));
    add({kShift, Qt::Key_Down}, B::none, nudge(TranslateAction::down, 10));
    add({Qt::Key_Up}, B::none, nudge(TranslateAction::up, 1));
    add({kShift, Qt::Key_Up}, B::none, nudge(TranslateAction::up, 10));
    add({Qt::Key_Left}, B::none, nudge(TranslateAction::left, 1));
    add({kShift, Qt::Key_Left}, B::none, nudge(TranslateAction::left, 10));
    add({Qt::Key_Right}, B::none, nudge(TranslateAction::right, 1));
    add({kShift, Qt::Key_Right}, B::none, nudge(TranslateAction::right, 10));
    add({kAlt}, B::primary, make<DuplicateLayerEvent>());
    add({Qt::Key_A}, B::none, session(std::make_shared<LayerAnchorPointSession>()));
    add({Qt::Key_V}, B::none, session(std::make_shared<SelectToolSession>(SelectorTarget::path)));
    add({Qt::Key_R}, B::none, session(std::make_shared<DrawShapeSession>(NVShape::rectangle)));
    add({kShift, Qt::Key_R}, B::none, session(std::make_shared<DrawShapeSession>(NVShape::rectangle)));
    add({Qt::Key_C}, B::none, session(std::make_shared<DrawShapeSession>(NVShape::circle)));
    add({kShift, Qt::Key_C}, B::none, session(std::make_shared<DrawShapeSession>(NVShape::circle)));
    add({Qt::Key_L}, B::none, session(std::make_shared<DrawShapeSession>(NVShape::line)));
    add({Qt::Key_P}, B::none, session(std::make_shared<PenToolSession>()));
    // The button decides between these two: T pressed with no button held gives false, a primary
    // click while T is down gives true.
    add({Qt::Key_T}, B::primary, make<InputCanvasTextEvent>(true));
    add({Qt::Key_T}, B::none, make<InputCanvasTextEvent>(false));
    // With Shift down the key may be known by its brace or its bracket, so both codes lead to the
    // same command.
    add({kCtrl, kShift, Qt::Key_BraceRight}, B::none, make<ArrangeEvent>(NVLayerArrange::arrangeTop));
    add({kCtrl, kShift, Qt::Key_BracketRight}, B::none, make<ArrangeEvent>(NVLayerArrange::arrangeTop));
    add({kCtrl, Qt::Key_BracketRight}, B::none, make<ArrangeEvent>(NVLayerArrange::arrangeUp));
    add({kCtrl, Qt::Key_BracketLeft}, B::none, make<ArrangeEvent>(NVLayerArrange::arrangeDown));
    add({kCtrl, kShift, Qt::Key_BraceLeft}, B::none, make<ArrangeEvent>(NVLayerArrange::arrangeBottom));
    add({kCtrl, kShift, Qt::Key_BracketLeft}, B::none, make<ArrangeEvent>(NVLayerArrange::arrangeBottom));
    add({kCtrl}, B::wheel, make<MouseWheelEvent>(MouseWheelAction::zoom));
    add({kCtrl, kShift, Qt::Key_G}, B::none, make<LayerTreeDirtyEvent>(LayerTreeOperation::ungroup));
    add({kCtrl, Qt::Key_G}, B::none, make<LayerTreeDirtyEvent>(LayerTreeOperation::group));
    // Rows without keys are reached from pointerDown and pointerSignal; lookupHeld answers null
    // for an empty set, so key events cannot set them off.
    add({}, B::wheel, make<MouseWheelEvent>(MouseWheelAction::scroll));
    add({}, B::forward, make<RedoEvent>());
    add({}, B::back, make<UndoEvent>());
    add({}, B::secondary, make<MouseClickDownEvent>());
    add({}, B::primary, make<MouseClickDownEvent>());
}

QSet<int> ModifiersDispatcher::normalize(const QSet<int>& keys) {
    QSet<int> out = keys;
    // Lookups take the whole set, so a Caps Lock counted as held would keep the other keys from
    // matching their row.
    out.remove(Qt::Key_CapsLock);
    return out;
}

EventPtr ModifiersDispatcher::lookup(const UserActionModifiers& key) const {
    auto it = _modifiers.find(key);
    return it == _modifiers.end() ? nullptr : it->second;
}

EventPtr ModifiersDispatcher::lookupHeld(const HardwareKeyboard& keyboard) const {
    QSet<int> keys = normalize(keyboard.logicalKeysPressed());
    return keys.isEmpty() ? nullptr : lookup({std::move(keys), heldButton});
}

// A press is looked up even if some of its keys have acted before. After Ctrl+Z, letting go Z and
// pressing it again with Ctrl still down gives a second undo.
EventPtr ModifiersDispatcher::keyDown(const HardwareKeyboard& keyboard) {
    const QSet<int> held = normalize(keyboard.logicalKeysPressed());
    EventPtr event = lookupHeld(keyboard);
    // Keys let go where this dispatcher did not hear of it (a dialog had the keyboard) are out.
    _acted.intersect(held);
    if (event) _acted = held;
    return event;
}

EventPtr ModifiersDispatcher::keyUp(const HardwareKeyboard& keyboard) {
    // With the last key up there is nothing left to match, so the record of used keys starts
    // afresh.
    if (keyboard.logicalKeysPressed().isEmpty()) {
        _acted.clear();
        return std::make_shared<const KeyboardResetEvent>();
    }
    return lookupStillHeld(keyboard);
}

EventPtr ModifiersDispatcher::lookupStillHeld(const HardwareKeyboard& keyboard) {
    const QSet<int> held = normalize(keyboard.logicalKeysPressed());
    // intersect changes _acted in place, dropping the keys let go, and one used key still held
    // blocks the lookup. After Shift+Down, letting go Shift leaves Down in _acted, so no extra
    // nudge of 1 follows. Had K and V been pressed together, which matches no row, letting go K
    // would leave V unused and select the tool of V.
    if (!_acted.intersect(held).isEmpty()) return nullptr;
    EventPtr event = lookupHeld(keyboard);
    if (event) _acted = held;
    return event;
}

EventPtr ModifiersDispatcher::pointerDown(const PointerEvent& event, const HardwareKeyboard& keyboard) {
    if (event.kind != PointerDeviceKind::mouse) return nullptr;
    QSet<int> keys = normalize(keyboard.logicalKeysPressed());
    Log::d(QStringLiteral("Instance of 'ModifiersDispatcher'"),
           QStringLiteral("鼠标按键：") + keyNames(keyboard.logicalKeysPressed()));
    // Stored before the lookup, and kept until pointerUp, so that a key pressed during a drag is
    // looked up together with this button.
    if (const std::optional<MouseButton> b = buttonOf(event.buttons)) heldButton = *b;
    _acted.intersect(keys);
    EventPtr found = lookup({keys, heldButton});
    // The keys of a matched click count as used, like those of a matched key press. With no keys
    // held, the intersect above has already emptied _acted.
    if (found && !keys.isEmpty()) _acted = keys;
    return found;
}

EventPtr ModifiersDispatcher::pointerUp(const HardwareKeyboard& keyboard) {
    // Cleared first, so the keys still held are looked up without a button. After T and a click,
    // the row of T alone would match here, but T is in _acted and nothing is sent.
    heldButton = MouseButton::none;
    return lookupStillHeld(keyboard);
}

// Uses wheel in place of heldButton and changes no state, so Ctrl can stay down while one scroll
// after another zooms.
EventPtr ModifiersDispatcher::pointerSignal(const PointerEvent& event, const HardwareKeyboard& keyboard) const {
    if (!event.isScroll()) return nullptr;
    return lookup({normalize(keyboard.logicalKeysPressed()), MouseButton::wheel});
}

HardwareKeyboard& EventTranslate::keyboard() {
    Application* app = Application::instance();
    return app ? app->keyboard() : HardwareKeyboard::instance();
}

EventPtr EventTranslate::_onKeyIntercept(const QKeyEvent* keyEvent) {
    // Auto-repeat is dropped, so a key held down gives one command, not a stream of them.
    if (!keyEvent || keyEvent->isAutoRepeat()) return nullptr;
    const bool down = keyEvent->type() == QEvent::KeyPress;
    if (!down && keyEvent->type() != QEvent::KeyRelease) return nullptr;
    HardwareKeyboard& keys = keyboard();
    keys.handle(*keyEvent);
    // The other modifiers as the event found them: one let go while a dialog had the keyboard is
    // not part of this shortcut.
    keys.settleModifiers(HardwareKeyboard::logicalKey(*keyEvent));
    Application* app = Application::instance();
    // Asked after the keyboard state is updated, so keys that the session refuses are still
    // tracked as held. The dispatcher is not told; its next press or release drops from _acted
    // what was let go meanwhile.
    if (app && !app->sessionCategory().validate(keys.logicalKeysPressed())) return nullptr;
    ModifiersDispatcher& dispatcher = ModifiersDispatcher::instance();
    return down ? dispatcher.keyDown(keys) : dispatcher.keyUp(keys);
}

EventPtr EventTranslate::_onPointerEvent(const PointerEvent* pointerEvent) {
    if (!pointerEvent) return nullptr;
    Application* app = Application::instance();
    // typeid compares the exact class, so a session derived from CanvasOutputSession would not
    // stop pointer input here.
    if (app && typeid(app->sessionCategory()) == typeid(CanvasOutputSession)) return nullptr;
    // Only a mouse going down or up counts as a button change; moves and other devices end at the
    // next test unless they scroll.
    const bool buttonChange = pointerEvent->kind == PointerDeviceKind::mouse &&
                              (pointerEvent->phase == PointerPhase::down || pointerEvent->phase == PointerPhase::up);
    if (!pointerEvent->isScroll() && !buttonChange) return nullptr;
    HardwareKeyboard& keys = keyboard();
    // A modifier let go while a dialog or another program had the keyboard is not held.
    keys.settleModifiers();
    ModifiersDispatcher& dispatcher = ModifiersDispatcher::instance();
    if (pointerEvent->isScroll()) return dispatcher.pointerSignal(*pointerEvent, keys);
    if (pointerEvent->phase == PointerPhase::down) return dispatcher.pointerDown(*pointerEvent, keys);
    return dispatcher.pointerUp(keys);
}

// Among the shortcuts in the table, only Ctrl+Q makes an event of this class.
bool EventTranslate::isWindowCommand(const UserInterfaceEvent& event) {
    return dynamic_cast<const CommonToolBarEvent*>(&event) != nullptr;
}

EventPtr EventTranslate::translateKey(const QKeyEvent* keyEvent, ShortcutReach reach) {
    // Runs whatever the reach, so held and used keys stay up to date even when the command is then
    // withheld. With a reach of window, Ctrl+Z ends here as null and Ctrl+Q goes on; a non-null
    // result means the event went to EventDispatcher.
    const EventPtr event = _onKeyIntercept(keyEvent);
    if (!event || reach == ShortcutReach::none || (reach == ShortcutReach::window && !isWindowCommand(*event))) {
        return nullptr;
    }
    EventDispatcher::dispatch(*event);
    return event;
}

void EventTranslate::translate(const QKeyEvent* keyEvent, const PointerEvent* pointerEvent) {
    // Either argument may be null. The pointer event is looked at only if the key event gave no
    // command, so one call dispatches one command at the most.
    EventPtr event = _onKeyIntercept(keyEvent);
    if (!event) event = _onPointerEvent(pointerEvent);
    // No match is an UnKnowEvent, which is never dispatched.
    if (!event) return;
    EventDispatcher::dispatch(*event, nullptr, pointerEvent);
}
