#pragma once
// Root of the command and notification event classes; notifications travel on the event bus.
#include <memory>

#include "platform/event_bus.h"

class UserInterfaceSession;

class UserInterfaceEvent : public BusEvent {
protected:
    UserInterfaceEvent() = default;
};

// The families (abstract, no fields).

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

// Edit commands on the selection.
class LayerOperationEvent : public UserInterfaceEvent {
protected:
    LayerOperationEvent() = default;
};

// Switches the UI session: the dispatcher resets the session, then makes it current.
class UserSessionEvent : public UserInterfaceEvent {
public:
    explicit UserSessionEvent(std::shared_ptr<UserInterfaceSession> session) : session(std::move(session)) {}
    std::shared_ptr<UserInterfaceSession> session;
};
