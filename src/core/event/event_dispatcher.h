#pragma once
// The one synchronous switch over the command events (the canvas engine adds its commands).
#include "core/event/user_interface_event.h"

class EventDispatcher {
public:
    static void dispatch(const UserInterfaceEvent& event);
};
