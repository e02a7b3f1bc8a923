#pragma once
// Root of the command and notification event classes; notifications travel on the event bus.
#include <memory>

#include "platform/event_bus.h"

class UserInterfaceSession;

class UserInterfaceEvent : public BusEvent {};

// Switches the UI session: the dispatcher resets the session, then makes it current.
class UserSessionEvent : public UserInterfaceEvent {
public:
    explicit UserSessionEvent(std::shared_ptr<UserInterfaceSession> session) : session(std::move(session)) {}
    std::shared_ptr<UserInterfaceSession> session;
};
