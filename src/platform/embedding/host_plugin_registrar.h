#pragma once
// The registrar the host hands to a plug-in library: the C interface of plugin_api.h over one
// BinaryMessenger. The messenger must outlive the registrar. Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/embedding/binary_messenger.h"
#include "platform/embedding/plugin_api.h"

namespace embedding {

class HostPluginRegistrar {
public:
    explicit HostPluginRegistrar(BinaryMessenger& messenger);
    // Removes the plug-in's handlers, lets the plug-in destroy its objects, and answers every
    // message still waiting for the plug-in as not implemented.
    ~HostPluginRegistrar();
    HostPluginRegistrar(const HostPluginRegistrar&) = delete;
    HostPluginRegistrar& operator=(const HostPluginRegistrar&) = delete;

    PwPluginRegistrarRef ref() { return &_registrar; }
    BinaryMessenger& messenger() { return _messenger; }
    // Messages handed to the plug-in and not answered yet.
    size_t pendingReplies() const { return _pending.size(); }

private:
    static HostPluginRegistrar* self(PwPluginRegistrarRef r);
    static void setMessageHandler(PwPluginRegistrarRef r, const char* channel,
                                  PwMessageCallback callback, void* userData);
    static void sendResponse(PwPluginRegistrarRef r, const PwResponseHandle* handle,
                             const uint8_t* data, size_t size);
    static void setDestructionHandler(PwPluginRegistrarRef r, PwRegistrarDestroyedCallback callback,
                                      void* userData);

    BinaryMessenger& _messenger;
    PwPluginRegistrar _registrar;
    std::set<std::string> _channels;
    PwRegistrarDestroyedCallback _onDestroyed = nullptr;
    void* _onDestroyedData = nullptr;
    // Handles are numbers, never addresses: an unknown or reused one is simply not found.
    std::map<uintptr_t, BinaryReply> _pending;
    uintptr_t _lastHandle = 0;
};

}  // namespace embedding
