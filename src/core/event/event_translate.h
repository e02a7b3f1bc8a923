#pragma once
// Keyboard and mouse input becomes command events: one fixed table of 51 shortcuts maps the held
// keys plus a mouse button to a ready-made event, which the dispatcher then runs. Key events come
// from the main window, presses and releases from the select tool, wheel signals from the canvases.
#include <QSet>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/event/event_enums.h"
#include "core/event/user_interface_event.h"

class HardwareKeyboard;
class QKeyEvent;
struct PointerEvent;

// The key of the shortcut table: a set of logical keys (empty when no key is part of the
// shortcut; order does not matter) and a mouse button (`none` for keyboard shortcuts).
struct UserActionModifiers {
    QSet<int> keys;
    MouseButton button = MouseButton::none;

    // Order-independent; it only buckets the table: equality compares keys and button, so a held
    // set whose hash happens to match a row's does not fire that row.
    std::size_t hashValue() const;
    bool operator==(const UserActionModifiers& other) const {
        return button == other.button && keys == other.keys;
    }
};

class ModifiersDispatcher {
public:
    using EventPtr = std::shared_ptr<const UserInterfaceEvent>;
    using HashFunction = std::function<std::size_t(const UserActionModifiers&)>;

    // The one instance of the application, made on first use.
    static ModifiersDispatcher& instance();
    // A table of its own, bucketed by `hash` (tests force collisions with it).
    explicit ModifiersDispatcher(HashFunction hash = &hashOf);
    ModifiersDispatcher(const ModifiersDispatcher&) = delete;
    ModifiersDispatcher& operator=(const ModifiersDispatcher&) = delete;

    // Left and right modifiers are one key each already; Caps Lock is no part of a shortcut.
    static QSet<int> normalize(const QSet<int>& keys);

    EventPtr keyDown(const HardwareKeyboard& keyboard);
    // With no key held at all, a new KeyboardResetEvent. Else the keys still held are looked up
    // again only when none of them has acted yet (R held, T pressed over it, R let go gives T):
    // letting go of a chord's keys, in whatever order, never runs a key a second time (Shift let
    // go from Shift+Down gives no plain Down, nor Shift from Ctrl+Shift+Z an undo).
    EventPtr keyUp(const HardwareKeyboard& keyboard);
    // Mouse presses only; the held button follows the event's buttons (several buttons leave it).
    // The keys of a chord that fires with the button have acted.
    EventPtr pointerDown(const PointerEvent& event, const HardwareKeyboard& keyboard);
    // The held keys without the button, looked up again as a key's release does: T held over a
    // click added its text at its own press and the click's at the click, and adds none here.
    EventPtr pointerUp(const HardwareKeyboard& keyboard);
    // Scroll signals only; the held button stays.
    EventPtr pointerSignal(const PointerEvent& event, const HardwareKeyboard& keyboard) const;

    // The table entry, or nothing.
    EventPtr lookup(const UserActionModifiers& key) const;
    // The entry of the keys held now, with the held button; none while no key is held.
    EventPtr lookupHeld(const HardwareKeyboard& keyboard) const;
    std::size_t size() const { return _modifiers.size(); }

    // The mouse button held now.
    MouseButton heldButton = MouseButton::none;

private:
    static std::size_t hashOf(const UserActionModifiers& m) { return m.hashValue(); }
    // The entry of the keys still held, unless one of them has acted already.
    EventPtr lookupStillHeld(const HardwareKeyboard& keyboard);
    // The 51 rows, in the order they are built.
    void fill();
    void add(QSet<int> keys, MouseButton button, EventPtr event);

    std::unordered_map<UserActionModifiers, EventPtr, HashFunction> _modifiers;
    // The held keys that have acted: those of the last chord that fired, while they stay held.
    QSet<int> _acted;
};

// Which shortcuts a key may fire: every one, only those of the whole window (quit) while the
// design is out of view, or none: the key is only taken in as held.
enum class ShortcutReach { all, window, none };

class EventTranslate {
public:
    // Looks the key event, or else the pointer event, up in the table and dispatches a match.
    static void translate(const QKeyEvent* keyEvent, const PointerEvent* pointerEvent = nullptr);
    static void translate(const PointerEvent& pointerEvent) { translate(nullptr, &pointerEvent); }
    // A key event from the main window: its command is dispatched when `reach` allows it. The
    // command dispatched, so that the key goes no further; null when none was.
    static ModifiersDispatcher::EventPtr translateKey(const QKeyEvent* keyEvent,
                                                      ShortcutReach reach = ShortcutReach::all);
    // A command of the window as a whole rather than of the design.
    static bool isWindowCommand(const UserInterfaceEvent& event);

    // The keyboard takes in the event's own key first; repeats and keys the session refuses give
    // nothing.
    static ModifiersDispatcher::EventPtr _onKeyIntercept(const QKeyEvent* keyEvent);
    // Nothing on the output page; wheel signals and mouse presses and releases, nothing else.
    static ModifiersDispatcher::EventPtr _onPointerEvent(const PointerEvent* pointerEvent);

private:
    static HardwareKeyboard& keyboard();
};
