/*
 * Adapts the C interface to the C++ messenger. Each registered channel gets a handler that stores
 * the reply under a new number and passes that number to the plug-in as an opaque handle. The
 * plug-in answers during the callback or later, and the number leads back to the stored reply.
 * Static callbacks find their object through host_data.
 */
#include "platform/embedding/host_plugin_registrar.h"

#include <utility>

namespace embedding {

HostPluginRegistrar::HostPluginRegistrar(BinaryMessenger& messenger) : _messenger(messenger) {
    // Static because the registrar keeps only a pointer to this table, which plug-ins call through
    // long after the constructor returns.
    static const PwHostApi api = {sizeof(PwHostApi), &HostPluginRegistrar::setMessageHandler,
                                  &HostPluginRegistrar::sendResponse,
                                  &HostPluginRegistrar::setDestructionHandler};
    _registrar.abi_version = PW_PLUGIN_ABI_VERSION;
    _registrar.api = &api;
    _registrar.host_data = this;
}

HostPluginRegistrar::~HostPluginRegistrar() {
    // Handlers go first, since they capture this object and plug-in user data that the destruction
    // callback may free.
    for (const auto& channel : _channels) _messenger.setMessageHandler(channel, nullptr);
    _channels.clear();
    if (_onDestroyed) {
        auto callback = std::exchange(_onDestroyed, nullptr);
        callback(ref(), _onDestroyedData);
    }
    // Taken only after the callback, so answers the plug-in gives while shutting down still reach
    // their callers; the rest get an empty reply.
    auto pending = std::move(_pending);
    _pending.clear();
    for (auto& [handle, reply] : pending) reply(ByteList());
}

HostPluginRegistrar* HostPluginRegistrar::self(PwPluginRegistrarRef r) {
    return static_cast<HostPluginRegistrar*>(r->host_data);
}

void HostPluginRegistrar::setMessageHandler(PwPluginRegistrarRef r, const char* channel,
                                            PwMessageCallback callback, void* userData) {
    if (!r || !channel) return;
    HostPluginRegistrar* host = self(r);
    const std::string name(channel);
    if (!callback) {
        host->_messenger.setMessageHandler(name, nullptr);
        host->_channels.erase(name);
        return;
    }
    host->_channels.insert(name);
    host->_messenger.setMessageHandler(
        name, [host, name, callback, userData](const ByteList& message, const BinaryReply& reply) {
            // Counts from 1, so a null handle matches nothing. The first message gets 1; answering
            // it erases entry 1, and a second answer with 1 finds no entry.
            const uintptr_t handle = ++host->_lastHandle;
            // Stored before the callback, which may answer at once. The message's pointers are
            // good only until that callback returns.
            host->_pending.emplace(handle, reply);
            PwPlatformMessage m;
            m.struct_size = sizeof m;
            m.channel = name.c_str();
            m.message = message.data();
            m.message_size = message.size();
            m.response_handle = reinterpret_cast<const PwResponseHandle*>(handle);
            callback(host->ref(), &m, userData);
        });
}

void HostPluginRegistrar::sendResponse(PwPluginRegistrarRef r, const PwResponseHandle* handle,
                                       const uint8_t* data, size_t size) {
    if (!r) return;
    HostPluginRegistrar* host = self(r);
    auto it = host->_pending.find(reinterpret_cast<uintptr_t>(handle));
    if (it == host->_pending.end()) return;
    BinaryReply reply = std::move(it->second);
    host->_pending.erase(it);
    // The plug-in keeps its buffer: copy it. Nothing may unwind into the plug-in's C code.
    try {
        reply(data && size ? ByteList(data, data + size) : ByteList());
    } catch (...) {
    }
}

void HostPluginRegistrar::setDestructionHandler(PwPluginRegistrarRef r,
                                                PwRegistrarDestroyedCallback callback,
                                                void* userData) {
    if (!r) return;
    HostPluginRegistrar* host = self(r);
    host->_onDestroyed = callback;
    host->_onDestroyedData = userData;
}

}  // namespace embedding
