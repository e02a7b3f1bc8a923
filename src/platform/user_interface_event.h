#pragma once
// Root of the command and notification event classes. It sits below every area so that each area
// can own its own family of events (localization its language change, core the commands); the
// families are listed in core/event/user_interface_event.h.
#include "platform/event_bus.h"

class UserInterfaceEvent : public BusEvent {
protected:
    UserInterfaceEvent() = default;
};
