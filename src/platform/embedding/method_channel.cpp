/*
 * Turns a method call into an encoded message and its answer into a future. The reply callback
 * decodes the envelope, then stores either a result or an exception and finishes the promise. If
 * the queued message is dropped with its callback, the unfinished promise is destroyed, which
 * cancels the future.
 */
#include "platform/embedding/method_channel.h"

#include <QPromise>

namespace embedding {

PlatformException::PlatformException(MethodError e)
    : std::runtime_error("PlatformException(" + e.code + ", " + e.message.value_or("null") + ")"),
      _error(std::move(e)) {}

MethodChannel::MethodChannel(std::string name, BinaryMessenger& messenger,
                             const StandardMethodCodec& codec)
    : _name(std::move(name)), _messenger(messenger), _codec(codec) {}

QFuture<EncodableValue> MethodChannel::invokeMethod(const std::string& method,
                                                    const EncodableValue& arguments) const {
    // QPromise can only be moved, while the reply callback is a std::function and must be
    // copyable, hence the shared pointer.
    auto promise = std::make_shared<QPromise<EncodableValue>>();
    promise->start();
    QFuture<EncodableValue> future = promise->future();
    // The callback captures this pointer and a ready-made text instead of the channel, so only the
    // codec must outlive the call.
    const StandardMethodCodec* codec = &_codec;
    const std::string where = "method " + method + " on channel " + _name;
    _messenger.send(_name, _codec.encodeMethodCall({method, arguments}),
                    [promise, codec, where](const ByteList& bytes) {
                        try {
                            MethodReply reply = codec->decodeEnvelope(bytes);
                            switch (reply.kind) {
                            case MethodReply::Kind::success:
                                promise->addResult(std::move(reply.result));
                                break;
                            case MethodReply::Kind::error:
                                throw PlatformException(std::move(reply.error));
                            case MethodReply::Kind::notImplemented:
                                throw MissingPluginException("No implementation found for " + where);
                            }
                        } catch (...) {
                            // Carries decoding errors and both throws above into the future,
                            // keeping them out of the event loop.
                            promise->setException(std::current_exception());
                        }
                        promise->finish();
                    });
    return future;
}

}  // namespace embedding
