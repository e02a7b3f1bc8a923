#pragma once
// The command and notification event families below the root (platform/user_interface_event.h).
//
// Events are immutable values (every field is set by the one constructor) and may be posted any
// number of times: producers hand them around as shared pointers to const. Commands go to
// `EventDispatcher::dispatch`, which selects by exact class; notifications go on the event bus,
// where a listener of a family receives every member of it.
#include <memory>
#include <optional>

#include "platform/user_interface_event.h"

class UserInterfaceSession;
enum class NVLayerProperty;  // the layer properties (layer model)
enum class CommonToolAction;

// The families (abstract, no fields). The language family, I18NEvent, is localization's own
// (localization/i18n_event.h).

// Board and view commands.
class CanvasEvent : public UserInterfaceEvent {
protected:
    CanvasEvent() = default;
};

// Refresh notifications.
class DirtyEvent : public UserInterfaceEvent {
protected:
    DirtyEvent() = default;
};

// Keyboard and mouse commands, made by input translation only.
class HardwareEvent : public UserInterfaceEvent {
protected:
    HardwareEvent() = default;
};

// Edit commands on the selection.
class LayerOperationEvent : public UserInterfaceEvent {
protected:
    LayerOperationEvent() = default;
};

// Tool and creation commands.
class LayerToolEvent : public UserInterfaceEvent {
protected:
    LayerToolEvent() = default;
};

class SelectorEvent : public UserInterfaceEvent {
protected:
    SelectorEvent() = default;
};

// Tool-bar actions; each member carries a value of its own action enumeration.
class ToolBarEvent : public UserInterfaceEvent {
protected:
    ToolBarEvent() = default;
};

// Members directly below the root.

// Switches the UI session: the dispatcher resets the session, then makes it current. The session
// object is reused each time the same event is posted again.
class UserSessionEvent : public UserInterfaceEvent {
public:
    explicit UserSessionEvent(std::shared_ptr<UserInterfaceSession> session) : session(std::move(session)) {}
    const std::shared_ptr<UserInterfaceSession> session;
};

// A property input's new value; an absent value acts as 0.
class PropertyEvent : public UserInterfaceEvent {
public:
    explicit PropertyEvent(NVLayerProperty property, std::optional<double> value = std::nullopt)
        : property(property), value(value) {}
    const NVLayerProperty property;
    const std::optional<double> value;
};

// Returned by input translation when no shortcut matches; never dispatched.
class UnKnowEvent : public UserInterfaceEvent {
public:
    UnKnowEvent() = default;
};

// Empties the selection (posted by the delete operations).
class ResetSelectorEvent : public SelectorEvent {
public:
    ResetSelectorEvent() = default;
};

// A main-window menu action; the dispatcher re-fires it on the bus for the main window.
class CommonToolBarEvent : public ToolBarEvent {
public:
    explicit CommonToolBarEvent(CommonToolAction action) : action(action) {}
    const CommonToolAction action;
};
