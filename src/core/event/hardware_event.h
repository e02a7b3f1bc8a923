#pragma once
// Keyboard and mouse commands, made by input translation only.
#include "core/event/event_enums.h"
#include "core/event/user_interface_event.h"

// A key release that leaves no key pressed.
class KeyboardResetEvent : public HardwareEvent {
public:
    KeyboardResetEvent() = default;
};

// A mouse press with no key held.
class MouseClickDownEvent : public HardwareEvent {
public:
    MouseClickDownEvent() = default;
};

// A wheel signal: `zoom` with Ctrl held, `scroll` alone.
class MouseWheelEvent : public HardwareEvent {
public:
    explicit MouseWheelEvent(MouseWheelAction action) : action(action) {}
    const MouseWheelAction action;
};
