#pragma once
// Edit commands on the selection.
#include "core/event/user_interface_event.h"

class CreateLayerUpdateGridLayerEvent : public LayerOperationEvent {
public:
    CreateLayerUpdateGridLayerEvent() = default;
};
