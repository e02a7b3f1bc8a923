#pragma once
// The host's binary messenger: named channels carrying byte messages between the application and
// its plug-ins. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/embedding/encodable_value.h"

class QObject;

namespace embedding {

// Receives the answer to one message; an empty answer means nobody implements it.
using BinaryReply = std::function<void(const ByteList& reply)>;
// Handles one message; must call `reply` once (later calls are ignored).
using BinaryMessageHandler = std::function<void(const ByteList& message, const BinaryReply& reply)>;

class BinaryMessenger {
public:
    BinaryMessenger();
    ~BinaryMessenger();
    BinaryMessenger(const BinaryMessenger&) = delete;
    BinaryMessenger& operator=(const BinaryMessenger&) = delete;

    // Hands `message` to the channel's handler from the event loop, never before this returns.
    // Without a handler the reply is empty. Messages still queued when the messenger goes are
    // dropped together with their reply callbacks.
    void send(const std::string& channel, ByteList message, BinaryReply reply = {});

    // Sets the channel's handler; an empty handler removes it.
    void setMessageHandler(const std::string& channel, BinaryMessageHandler handler);
    bool hasMessageHandler(const std::string& channel) const;

private:
    void deliver(const std::string& channel, const ByteList& message, BinaryReply reply);

    std::unique_ptr<QObject> _context;  // owns the queued deliveries
    std::map<std::string, BinaryMessageHandler> _handlers;
};

// The application's messenger, on which start-up registers the host plug-ins.
BinaryMessenger& appMessenger();

}  // namespace embedding
