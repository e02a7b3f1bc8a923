/*
 * Turns value trees into bytes and back for messages, method calls and replies. Encoding appends
 * to one growing buffer, with writeValue calling itself for nested lists and maps. Decoding moves
 * a single Reader cursor through the input in the same order, so each read starts where the
 * previous one ended, and malformed input surfaces as CodecError. The decoders finish with
 * expectEnd, which makes leftover bytes an error too. The codec objects hold no state of their
 * own.
 */
#include "platform/embedding/standard_codec.h"

#include <cstring>

namespace embedding {
namespace {

enum Tag : uint8_t {
    kNull = 0,
    kFalse = 1,
    kTrue = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 5,
    kString = 6,
    kByteList = 7,
    kList = 8,
    kMap = 9,
};

// A bare byte in front of the values, not a value tag: 0 here means success, while 0 at the start
// of a value means null.
enum EnvelopeTag : uint8_t { kSuccess = 0, kError = 1 };

// Seven bits per byte, lowest group first, with the high bit set while more follow. 300 leaves
// 0x2c with 2 remaining, so it is written as 0xac 0x02. The do-while makes size 0 still produce
// one byte.
void writeSize(ByteList& out, uint32_t size) {
    do {
        uint8_t b = size & 0x7f;
        size >>= 7;
        if (size) b |= 0x80;
        out.push_back(b);
    } while (size);
}

// Sizes are 32 bits on the wire; a plain cast would wrap a larger length and make the reader
// misjudge where the payload ends.
uint32_t checkedSize(size_t n) {
    if (n > 0xffffffffu) throw CodecError("value too large to encode");
    return static_cast<uint32_t>(n);
}

template <typename T>
void writeLittleEndian(ByteList& out, T v) {
    // Shifts need an integer, so the bit pattern is copied over rather than converted: a double
    // keeps its exact bits. The loop stops at sizeof v, so a 4-byte type emits four bytes.
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    for (size_t i = 0; i < sizeof v; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void writeBytes(ByteList& out, const void* data, size_t n) {
    writeSize(out, checkedSize(n));
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}

void writeValue(ByteList& out, const EncodableValue& value) {
    // The cases are alternative indexes of EncodableValue, not wire tags. Bool has one index but
    // two tags, so from int32 on the tag is the index plus one. Reordering the alternatives means
    // changing these cases, while the tags must stay as they are for the other side.
    switch (value.index()) {
    case 0:
        out.push_back(kNull);
        break;
    case 1:
        out.push_back(value.get<bool>() ? kTrue : kFalse);
        break;
    case 2:
        out.push_back(kInt32);
        writeLittleEndian(out, value.get<int32_t>());
        break;
    case 3:
        out.push_back(kInt64);
        writeLittleEndian(out, value.get<int64_t>());
        break;
    case 4:
        out.push_back(kFloat64);
        writeLittleEndian(out, value.get<double>());
        break;
    case 5: {
        const auto& s = value.get<std::string>();
        out.push_back(kString);
        writeBytes(out, s.data(), s.size());
        break;
    }
    case 6: {
        const auto& b = value.get<ByteList>();
        out.push_back(kByteList);
        writeBytes(out, b.data(), b.size());
        break;
    }
    case 7: {
        const auto& list = value.get<EncodableList>();
        out.push_back(kList);
        writeSize(out, checkedSize(list.size()));
        // Each item writes its own tag, so a list can mix types and nest; the recursion goes as
        // deep as the nesting.
        for (const auto& item : list) writeValue(out, item);
        break;
    }
    case 8: {
        const auto& map = value.get<EncodableMap>();
        out.push_back(kMap);
        writeSize(out, checkedSize(map.size()));
        for (const auto& [k, v] : map) {
            writeValue(out, k);
            writeValue(out, v);
        }
        break;
    }
    }
}

// Reads values from a buffer; every read is bounds-checked.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : _p(data), _end(data + size) {}

    size_t remaining() const { return static_cast<size_t>(_end - _p); }
    bool atEnd() const { return _p == _end; }

    uint8_t byte() {
        if (atEnd()) throw CodecError("message ends too early");
        return *_p++;
    }

    const uint8_t* take(size_t n) {
        // Compares with the bytes left instead of computing `_p + n` first, which could run past
        // the buffer. Since the cursor never passes `_end`, remaining() cannot go negative.
        if (n > remaining()) throw CodecError("message ends too early");
        const uint8_t* p = _p;
        _p += n;
        return p;
    }

    uint32_t size() {
        uint64_t v = 0;
        // Five groups of seven bits give 35, enough for 32. The sum is kept in 64 bits so that
        // excess bits show: ff ff ff ff 0f gives 0xffffffff and is accepted, while a last byte of
        // 1f exceeds it and is malformed. A fifth byte that still asks for more ends the loop and
        // throws as well. Padded forms such as 80 00 are read as 0.
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b = byte();
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                if (v > 0xffffffffu) break;
                return static_cast<uint32_t>(v);
            }
        }
        throw CodecError("malformed size");
    }

    // A count of items that each take at least one byte cannot exceed what is left.
    uint32_t count() {
        uint32_t n = size();
        if (n > remaining()) throw CodecError("message ends too early");
        return n;
    }

    template <typename T>
    T littleEndian() {
        const uint8_t* p = take(sizeof(T));
        uint64_t bits = 0;
        // Assembled by position, lowest byte first, mirroring writeLittleEndian.
        for (size_t i = 0; i < sizeof(T); ++i) bits |= uint64_t(p[i]) << (8 * i);
        T v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    const uint8_t* _p;
    const uint8_t* _end;
};

EncodableValue readValue(Reader& in) {
    const uint8_t tag = in.byte();
    switch (tag) {
    case kNull:
        return EncodableValue();
    case kFalse:
        return EncodableValue(false);
    case kTrue:
        return EncodableValue(true);
    case kInt32:
        return EncodableValue(in.littleEndian<int32_t>());
    case kInt64:
        return EncodableValue(in.littleEndian<int64_t>());
    case kFloat64:
        return EncodableValue(in.littleEndian<double>());
    case kString: {
        uint32_t n = in.size();
        // take() checks the length against the buffer before the string is allocated. The bytes
        // are copied as they are, without checking that they form UTF-8.
        const uint8_t* p = in.take(n);
        return EncodableValue(std::string(reinterpret_cast<const char*>(p), n));
    }
    case kByteList: {
        uint32_t n = in.size();
        const uint8_t* p = in.take(n);
        return EncodableValue(ByteList(p, p + n));
    }
    case kList: {
        uint32_t n = in.count();
        EncodableList list;
        // count() has already limited n to the bytes left, so a short message claiming billions of
        // items throws before memory is reserved for them.
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i) list.push_back(readValue(in));
        return EncodableValue(std::move(list));
    }
    case kMap: {
        uint32_t n = in.count();
        EncodableMap map;
        for (uint32_t i = 0; i < n; ++i) {
            // Key and value are read in separate statements because the evaluation order of
            // function arguments is unspecified; inside the emplace call the value could be read
            // first.
            EncodableValue k = readValue(in);
            EncodableValue v = readValue(in);
            // emplace keeps the existing entry when the key is already there, so without this
            // check a repeated key would silently lose its second value.
            if (!map.emplace(std::move(k), std::move(v)).second) throw CodecError("duplicate map key");
        }
        return EncodableValue(std::move(map));
    }
    default:
        throw CodecError("unknown value tag " + std::to_string(tag));
    }
}

// For use after the last expected value; readValue itself stops at the end of one value and
// ignores what follows.
void expectEnd(const Reader& in) {
    if (!in.atEnd()) throw CodecError("unexpected bytes after the message");
}

std::string readString(Reader& in, const char* what) {
    EncodableValue v = readValue(in);
    // `v` is a local copy, so its string can be moved out.
    if (auto* s = v.getIf<std::string>()) return std::move(*s);
    throw CodecError(std::string(what) + " is not a string");
}

}  // namespace

const StandardMessageCodec& StandardMessageCodec::instance() {
    static const StandardMessageCodec codec;
    return codec;
}

ByteList StandardMessageCodec::encodeMessage(const EncodableValue& value) const {
    ByteList out;
    writeValue(out, value);
    return out;
}

EncodableValue StandardMessageCodec::decodeMessage(const uint8_t* data, size_t size) const {
    Reader in(data, size);
    EncodableValue v = readValue(in);
    expectEnd(in);
    return v;
}

const StandardMethodCodec& StandardMethodCodec::instance() {
    static const StandardMethodCodec codec;
    return codec;
}

ByteList StandardMethodCodec::encodeMethodCall(const MethodCall& call) const {
    ByteList out;
    // The name goes out as a full string value with its tag, which is what readString expects on
    // the way back.
    writeValue(out, EncodableValue(call.method));
    writeValue(out, call.arguments);
    return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const uint8_t* data, size_t size) const {
    Reader in(data, size);
    MethodCall call;
    call.method = readString(in, "method name");
    call.arguments = readValue(in);
    expectEnd(in);
    return call;
}

ByteList StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& result) const {
    ByteList out{kSuccess};
    writeValue(out, result);
    return out;
}

ByteList StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                                  const std::optional<std::string>& message,
                                                  const EncodableValue& details) const {
    ByteList out{kError};
    writeValue(out, EncodableValue(code));
    // A missing message still takes its place as null; leaving it out would make the decoder read
    // the details as the message.
    writeValue(out, message ? EncodableValue(*message) : EncodableValue());
    writeValue(out, details);
    return out;
}

MethodReply StandardMethodCodec::decodeEnvelope(const uint8_t* data, size_t size) const {
    MethodReply reply;
    // Must come before the first read, since byte() throws on an empty buffer. The default kind of
    // MethodReply is the answer here.
    if (size == 0) return reply;  // not implemented
    Reader in(data, size);
    switch (in.byte()) {
    case kSuccess:
        reply.kind = MethodReply::Kind::success;
        reply.result = readValue(in);
        break;
    case kError: {
        reply.kind = MethodReply::Kind::error;
        reply.error.code = readString(in, "error code");
        EncodableValue message = readValue(in);
        // A null message passes both tests and leaves the optional empty, so it stays distinct
        // from an empty string.
        if (auto* s = message.getIf<std::string>()) {
            reply.error.message = std::move(*s);
        } else if (!message.isNull()) {
            throw CodecError("error message is neither a string nor null");
        }
        reply.error.details = readValue(in);
        break;
    }
    default:
        throw CodecError("unknown reply envelope");
    }
    expectEnd(in);
    return reply;
}

}  // namespace embedding
