#pragma once
// The plug-in side of the embedding: C++ classes over the host's C interface (plugin_api.h).
// Header only and standard C++ only, so a plug-in library builds with nothing but this folder
// (plus standard_codec.cpp), for Linux and, with MinGW, for Windows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/embedding/plugin_api.h"
#include "platform/embedding/standard_codec.h"

namespace plugin_client {

using embedding::EncodableValue;
using embedding::MethodCall;
using embedding::StandardMethodCodec;

// The base of every plug-in object; the registrar owns them.
class Plugin {
public:
    virtual ~Plugin() = default;
};

// Sends one answer (copied by the host). Size 0 answers "not implemented".
using BinaryReply = std::function<void(const uint8_t* data, size_t size)>;
using BinaryMessageHandler =
    std::function<void(const uint8_t* message, size_t size, const BinaryReply& reply)>;

class BinaryMessenger {
public:
    explicit BinaryMessenger(PwPluginRegistrarRef registrar) : _registrar(registrar) {}
    BinaryMessenger(const BinaryMessenger&) = delete;
    BinaryMessenger& operator=(const BinaryMessenger&) = delete;

    // Sets the channel's handler (an empty handler removes it). The handler is kept here and stays
    // registered with the host until replaced or until the host destroys the registrar.
    void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) {
        if (!handler) {
            _registrar->api->set_message_handler(_registrar, channel.c_str(), nullptr, nullptr);
            _handlers.erase(channel);
            return;
        }
        auto stored = std::make_unique<BinaryMessageHandler>(std::move(handler));
        _registrar->api->set_message_handler(_registrar, channel.c_str(), &BinaryMessenger::OnMessage,
                                             stored.get());
        _handlers[channel] = std::move(stored);
    }

private:
    static void OnMessage(PwPluginRegistrarRef registrar, const PwPlatformMessage* message,
                          void* userData) {
        const PwResponseHandle* handle = message->response_handle;
        BinaryReply reply = [registrar, handle](const uint8_t* data, size_t size) {
            registrar->api->send_response(registrar, handle, data, size);
        };
        // Nothing may unwind into the host's C code.
        try {
            (*static_cast<BinaryMessageHandler*>(userData))(message->message, message->message_size,
                                                            reply);
        } catch (...) {
            reply(nullptr, 0);  // the host ignores a second answer
        }
    }

    PwPluginRegistrarRef _registrar;
    std::map<std::string, std::unique_ptr<BinaryMessageHandler>> _handlers;
};

// The answer slot of one method call. Answers once; later answers are ignored. One that is
// destroyed unanswered answers "not implemented", so the caller never waits forever.
class MethodResult {
public:
    MethodResult(BinaryReply reply, const StandardMethodCodec& codec)
        : _reply(std::move(reply)), _codec(codec) {}
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;
    ~MethodResult() {
        if (!_answered) NotImplemented();
    }

    void Success(const EncodableValue& result = EncodableValue()) {
        Send(_codec.encodeSuccessEnvelope(result));
    }
    void Error(const std::string& code, const std::string& message = std::string(),
               const EncodableValue& details = EncodableValue()) {
        Send(_codec.encodeErrorEnvelope(code, message.empty() ? std::nullopt
                                                              : std::optional<std::string>(message),
                                        details));
    }
    void NotImplemented() { Send(embedding::ByteList()); }

private:
    void Send(const embedding::ByteList& bytes) {
        if (_answered) return;
        _answered = true;
        _reply(bytes.data(), bytes.size());
    }

    BinaryReply _reply;
    const StandardMethodCodec& _codec;
    bool _answered = false;
};

using MethodCallHandler =
    std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// A named channel on a messenger. The channel object may go away once its handler is set: the
// handler lives in the messenger.
class MethodChannel {
public:
    MethodChannel(BinaryMessenger* messenger, std::string name, const StandardMethodCodec* codec)
        : _messenger(messenger), _name(std::move(name)), _codec(codec) {}

    void SetMethodCallHandler(MethodCallHandler handler) {
        if (!handler) {
            _messenger->SetMessageHandler(_name, nullptr);
            return;
        }
        const StandardMethodCodec* codec = _codec;
        _messenger->SetMessageHandler(
            _name, [codec, handler = std::move(handler)](const uint8_t* message, size_t size,
                                                        const BinaryReply& reply) {
                MethodCall call;
                try {
                    call = codec->decodeMethodCall(message, size);
                } catch (const embedding::CodecError&) {
                    reply(nullptr, 0);
                    return;
                }
                handler(call, std::make_unique<MethodResult>(reply, *codec));
            });
    }

private:
    BinaryMessenger* _messenger;
    std::string _name;
    const StandardMethodCodec* _codec;
};

// The plug-in's view of one host registrar: its messenger and the plug-ins it owns.
class PluginRegistrar {
public:
    explicit PluginRegistrar(PwPluginRegistrarRef registrar)
        : _registrar(registrar), _messenger(registrar) {}
    virtual ~PluginRegistrar() = default;
    PluginRegistrar(const PluginRegistrar&) = delete;
    PluginRegistrar& operator=(const PluginRegistrar&) = delete;

    BinaryMessenger* messenger() { return &_messenger; }
    void AddPlugin(std::unique_ptr<Plugin> plugin) { _plugins.insert(std::move(plugin)); }

private:
    PwPluginRegistrarRef _registrar;
    BinaryMessenger _messenger;
    // Declared last so the plug-ins go before the handlers that point at them.
    std::set<std::unique_ptr<Plugin>> _plugins;
};

// Keeps one PluginRegistrar per host registrar: made on first request, destroyed when the host
// destroys the registrar.
class PluginRegistrarManager {
public:
    static PluginRegistrarManager& GetInstance() {
        static PluginRegistrarManager manager;
        return manager;
    }

    // Null when the host speaks another version of the interface.
    template <typename T = PluginRegistrar>
    T* GetRegistrar(PwPluginRegistrarRef registrar) {
        if (!Compatible(registrar)) return nullptr;
        auto it = _registrars.find(registrar);
        if (it != _registrars.end()) return static_cast<T*>(it->second.get());
        auto made = std::make_unique<T>(registrar);
        T* result = made.get();
        _registrars[registrar] = std::move(made);
        registrar->api->set_destruction_handler(registrar, &PluginRegistrarManager::OnDestroyed,
                                                this);
        return result;
    }

private:
    static bool Compatible(PwPluginRegistrarRef r) {
        return r && r->abi_version == PW_PLUGIN_ABI_VERSION && r->api &&
               r->api->struct_size >= sizeof(PwHostApi);
    }
    static void OnDestroyed(PwPluginRegistrarRef registrar, void* self) {
        static_cast<PluginRegistrarManager*>(self)->_registrars.erase(registrar);
    }

    std::map<PwPluginRegistrarRef, std::unique_ptr<PluginRegistrar>> _registrars;
};

}  // namespace plugin_client
