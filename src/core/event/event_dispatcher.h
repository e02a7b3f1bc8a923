#pragma once
// The one synchronous switch over the command events (the canvas engine adds its commands).
// A command is selected by its exact class: a subclass of a handled class is not handled.
#include <memory>

#include "core/event/user_interface_event.h"

class EventDispatcher {
public:
    static void dispatch(const UserInterfaceEvent& event);
    static void dispatch(const std::shared_ptr<const UserInterfaceEvent>& event) {
        if (event) dispatch(*event);
    }
};
