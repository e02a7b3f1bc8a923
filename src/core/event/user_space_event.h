#pragma once
// Notifications of the cloud space on the event bus.
#include <QString>

#include "platform/event_bus.h"

// A favourite material was removed in the cloud space; `id` is the material's identifier. Both
// material library controllers clear its favourite mark. (The name is spelled as the service's.)
class UserSpaceDeletedColltectEvent : public BusEvent {
public:
    explicit UserSpaceDeletedColltectEvent(QString id) : id(std::move(id)) {}
    const QString id;
};
