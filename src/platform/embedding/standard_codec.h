#pragma once
// The standard codecs of the plug-in channels. Standard C++ only: plug-in libraries compile this
// file and standard_codec.cpp too.
//
// Wire layout (all integers little-endian):
//   value   = tag byte, then the tag's payload
//     0 null | 1 false | 2 true | 3 int32 (4 bytes) | 4 int64 (8 bytes) | 5 double (8 bytes IEEE)
//     6 string (size, UTF-8 bytes) | 7 byte list (size, bytes) | 8 list (size, values)
//     9 map (size, key value pairs)
//   size    = unsigned LEB128, at most 32 bits
//   call    = string value (method name), value (arguments)
//   success = byte 0, value
//   error   = byte 1, string value (code), string or null value (message), value (details)
//   not implemented = the empty message
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/embedding/encodable_value.h"

namespace embedding {

// Bytes that are not a well-formed message of the expected kind.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

struct MethodError {
    std::string code;
    std::optional<std::string> message;
    EncodableValue details;
};

// A decoded reply to a method call.
struct MethodReply {
    enum class Kind { success, error, notImplemented };
    Kind kind = Kind::notImplemented;
    EncodableValue result;   // success only
    MethodError error;       // error only
};

class StandardMessageCodec {
public:
    static const StandardMessageCodec& instance();

    ByteList encodeMessage(const EncodableValue& value) const;
    // The whole buffer must be exactly one value; throws CodecError otherwise.
    EncodableValue decodeMessage(const uint8_t* data, size_t size) const;
    EncodableValue decodeMessage(const ByteList& bytes) const {
        return decodeMessage(bytes.data(), bytes.size());
    }
};

class StandardMethodCodec {
public:
    // The shared instance, on the shared standard message codec.
    static const StandardMethodCodec& instance();

    ByteList encodeMethodCall(const MethodCall& call) const;
    MethodCall decodeMethodCall(const uint8_t* data, size_t size) const;
    MethodCall decodeMethodCall(const ByteList& b) const { return decodeMethodCall(b.data(), b.size()); }

    ByteList encodeSuccessEnvelope(const EncodableValue& result = EncodableValue()) const;
    ByteList encodeErrorEnvelope(const std::string& code,
                                 const std::optional<std::string>& message = std::nullopt,
                                 const EncodableValue& details = EncodableValue()) const;
    // The empty message decodes as not implemented; anything malformed throws CodecError.
    MethodReply decodeEnvelope(const uint8_t* data, size_t size) const;
    MethodReply decodeEnvelope(const ByteList& b) const { return decodeEnvelope(b.data(), b.size()); }
};

}  // namespace embedding
