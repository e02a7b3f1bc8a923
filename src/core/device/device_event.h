#pragma once
// Device events on the event bus: every one carries the whole message text that caused it; only
// the connect and disconnect events carry the machine's description.
#include <QString>
#include <optional>

#include "core/device/model/active_device.h"
#include "platform/event_bus.h"

class DeviceEvent : public BusEvent {
public:
    explicit DeviceEvent(QString text, std::optional<ActiveDevice> activeDevice = std::nullopt)
        : text(std::move(text)), activeDevice(std::move(activeDevice)) {}
    QString text;
    std::optional<ActiveDevice> activeDevice;
};

// A Bluetooth scan reply.
class DeviceScanEvent : public DeviceEvent {
public:
    using DeviceEvent::DeviceEvent;
};
// A USB discover reply.
class DeviceDiscoverEvent : public DeviceEvent {
public:
    using DeviceEvent::DeviceEvent;
};
// Every other message, after the device manager has handled it.
class CutterlinkEvent : public DeviceEvent {
public:
    using DeviceEvent::DeviceEvent;
};
// A machine not yet listed reports a connection.
class DeviceConnectEvent : public DeviceEvent {
public:
    using DeviceEvent::DeviceEvent;
};
// A machine reports a disconnection.
class DeviceDisConnectEvent : public DeviceEvent {
public:
    using DeviceEvent::DeviceEvent;
};
// A connect request failed.
class DeviceConnectStateEvent : public DeviceEvent {
public:
    using DeviceEvent::DeviceEvent;
};
