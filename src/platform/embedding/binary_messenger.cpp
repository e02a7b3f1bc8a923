/*
 * Routes byte messages to one handler per channel name. A send is queued on the messenger's
 * context object, and the event loop later calls deliver, which looks up the handler only then. A
 * handler set after the send but before delivery therefore still gets the message.
 */
#include "platform/embedding/binary_messenger.h"

#include <QObject>

namespace embedding {

BinaryMessenger::BinaryMessenger() : _context(std::make_unique<QObject>()) {}

BinaryMessenger::~BinaryMessenger() = default;

void BinaryMessenger::send(const std::string& channel, ByteList message, BinaryReply reply) {
    QMetaObject::invokeMethod(
        _context.get(),
        [this, channel, message = std::move(message), reply = std::move(reply)]() mutable {
            deliver(channel, message, std::move(reply));
        },
        Qt::QueuedConnection);
}

void BinaryMessenger::deliver(const std::string& channel, const ByteList& message, BinaryReply reply) {
    // Shared on the heap because a handler may copy the reply callback and answer later; every
    // copy must see that the first answer was given.
    auto answered = std::make_shared<bool>(false);
    BinaryReply once = [answered, reply = std::move(reply)](const ByteList& bytes) {
        if (*answered) return;
        *answered = true;
        if (reply) reply(bytes);
    };
    auto it = _handlers.find(channel);
    if (it == _handlers.end()) {
        once(ByteList());
        return;
    }
    // A copy, so a handler that replaces itself keeps running.
    BinaryMessageHandler handler = it->second;
    handler(message, once);
}

void BinaryMessenger::setMessageHandler(const std::string& channel, BinaryMessageHandler handler) {
    if (handler) {
        _handlers[channel] = std::move(handler);
    } else {
        _handlers.erase(channel);
    }
}

bool BinaryMessenger::hasMessageHandler(const std::string& channel) const {
    return _handlers.count(channel) != 0;
}

BinaryMessenger& appMessenger() {
    static BinaryMessenger messenger;
    return messenger;
}

}  // namespace embedding
