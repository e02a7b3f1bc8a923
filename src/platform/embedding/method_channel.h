#pragma once
// The calling side of a method channel on the host's messenger.
#include <QFuture>
#include <stdexcept>
#include <string>

#include "platform/embedding/binary_messenger.h"
#include "platform/embedding/standard_codec.h"

namespace embedding {

// The channel has no handler, or its handler does not implement the method.
class MissingPluginException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The handler answered with an error.
class PlatformException : public std::runtime_error {
public:
    explicit PlatformException(MethodError e);
    const MethodError& error() const { return _error; }

private:
    MethodError _error;
};

class MethodChannel {
public:
    MethodChannel(std::string name, BinaryMessenger& messenger,
                  const StandardMethodCodec& codec = StandardMethodCodec::instance());

    const std::string& name() const { return _name; }

    // Resolves on the main thread with the success value. Fails with MissingPluginException (not
    // implemented, or no handler), PlatformException (an error answer) or CodecError (a malformed
    // answer). The channel object may go before the answer comes.
    QFuture<EncodableValue> invokeMethod(const std::string& method,
                                         const EncodableValue& arguments = EncodableValue()) const;

private:
    std::string _name;
    BinaryMessenger& _messenger;
    const StandardMethodCodec& _codec;
};

}  // namespace embedding
