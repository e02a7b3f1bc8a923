/*
 * Pins down the binary format in which values, method calls and reply envelopes cross a channel.
 * Values are encoded and decoded again, compared with exact bytes, and fed in damaged form to see
 * them refused with a CodecError. Method calls and envelopes are built from the same encoded
 * values: a call is a name followed by its arguments, and an envelope is a leading byte followed
 * by a result or by the parts of an error. The codecs are shared instances reached through two
 * short helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/embedding/standard_codec.h"

using namespace embedding;

namespace {

const StandardMessageCodec& values() { return StandardMessageCodec::instance(); }
const StandardMethodCodec& methods() { return StandardMethodCodec::instance(); }

EncodableValue roundTrip(const EncodableValue& v) {
    return values().decodeMessage(values().encodeMessage(v));
}

struct ValueCase {
    const char* name;
    EncodableValue value;
};

// The keys are a string, an int32, an int64 and null. The two sevens must remain separate entries,
// so key comparison has to take the integer width into account as well as the number.
EncodableMap mixedMap() {
    EncodableMap m;
    m[EncodableValue("key")] = EncodableValue(int32_t(1));
    m[EncodableValue(int32_t(7))] = EncodableValue(EncodableList{EncodableValue(), EncodableValue(true)});
    m[EncodableValue(int64_t(7))] = EncodableValue("same number, other width");
    m[EncodableValue()] = EncodableValue(ByteList{0, 255});
    return m;
}

}  // namespace

TEST(StandardCodec, EveryValueTypeRoundTrips) {
    // The rows favour the edges of each type. The strings with a zero byte and with 70000 letters
    // show that the length comes from the size field, not from a terminator, and that a size above
    // 65535 works.
    const std::vector<ValueCase> cases = {
        {"null", EncodableValue()},
        {"true", EncodableValue(true)},
        {"false", EncodableValue(false)},
        {"int32 zero", EncodableValue(int32_t(0))},
        {"int32 min", EncodableValue(std::numeric_limits<int32_t>::min())},
        {"int32 max", EncodableValue(std::numeric_limits<int32_t>::max())},
        {"int64 min", EncodableValue(std::numeric_limits<int64_t>::min())},
        {"int64 max", EncodableValue(std::numeric_limits<int64_t>::max())},
        {"int64 small", EncodableValue(int64_t(-3))},
        {"double", EncodableValue(3.25)},
        {"double negative zero", EncodableValue(-0.0)},
        {"double infinity", EncodableValue(-std::numeric_limits<double>::infinity())},
        {"double tiny", EncodableValue(std::numeric_limits<double>::denorm_min())},
        {"empty string", EncodableValue(std::string())},
        {"utf-8 string", EncodableValue("C:\\Programme\\Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")},
        {"string with zero byte", EncodableValue(std::string("a\0b", 3))},
        {"long string (multi-byte size)", EncodableValue(std::string(70000, 'x'))},
        {"empty bytes", EncodableValue(ByteList())},
        {"bytes", EncodableValue(ByteList{0, 1, 0x7f, 0x80, 0xff})},
        {"empty list", EncodableValue(EncodableList())},
        {"nested list", EncodableValue(EncodableList{
                            EncodableValue(int32_t(1)), EncodableValue("two"),
                            EncodableValue(EncodableList{EncodableValue(3.0), EncodableValue()})})},
        {"empty map", EncodableValue(EncodableMap())},
        {"map with mixed keys", EncodableValue(mixedMap())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodableValue back = roundTrip(c.value);
        // The index names the type held, so a value that came back as another type, such as an
        // int64 returned as an int32, is reported apart from a wrong content.
        EXPECT_EQ(back.index(), c.value.index());
        EXPECT_TRUE(back == c.value);
    }
}

TEST(StandardCodec, KeepsIntegerWidthAndDoubleBits) {
    EXPECT_TRUE(roundTrip(EncodableValue(int32_t(3))).is<int32_t>());
    EXPECT_TRUE(roundTrip(EncodableValue(int64_t(3))).is<int64_t>());
    EXPECT_TRUE(roundTrip(EncodableValue(3.0)).is<double>());
    // Negative zero compares equal to zero, so only the sign bit shows that it survived. NaN is
    // unequal even to itself, which is why the next line asks isnan instead of comparing.
    EXPECT_TRUE(std::signbit(roundTrip(EncodableValue(-0.0)).get<double>()));
    EXPECT_TRUE(std::isnan(roundTrip(EncodableValue(std::nan(""))).get<double>()));
}

// The layout is shared with plug-ins built separately, so it must not drift.
TEST(StandardCodec, WireLayout) {
    EXPECT_EQ(values().encodeMessage(EncodableValue()), ByteList({0}));
    EXPECT_EQ(values().encodeMessage(EncodableValue(false)), ByteList({1}));
    EXPECT_EQ(values().encodeMessage(EncodableValue(true)), ByteList({2}));
    // After the tag come the bytes with the lowest first: -2 is 0xfffffffe, hence fe ff ff ff. The
    // double below follows the same order, 1.0 being 0x3ff0000000000000.
    EXPECT_EQ(values().encodeMessage(EncodableValue(int32_t(-2))), ByteList({3, 0xfe, 0xff, 0xff, 0xff}));
    EXPECT_EQ(values().encodeMessage(EncodableValue(int64_t(1))), ByteList({4, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(values().encodeMessage(EncodableValue(1.0)),
              ByteList({5, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
    // The size counts bytes and not characters: one accented letter takes two bytes in UTF-8, so
    // the size is 2.
    EXPECT_EQ(values().encodeMessage(EncodableValue("\xc3\xa9")), ByteList({6, 2, 0xc3, 0xa9}));
    EXPECT_EQ(values().encodeMessage(EncodableValue(ByteList{9})), ByteList({7, 1, 9}));
    EXPECT_EQ(values().encodeMessage(EncodableValue(EncodableList{EncodableValue()})), ByteList({8, 1, 0}));
    EncodableMap m{{EncodableValue(true), EncodableValue(false)}};
    // Tag 9, one entry, then key and value as ordinary encoded values: 2 for true and 1 for false.
    EXPECT_EQ(values().encodeMessage(EncodableValue(m)), ByteList({9, 1, 2, 1}));
    // Sizes from 128 on take more than one byte.
    const ByteList big = values().encodeMessage(EncodableValue(std::string(300, 'a')));
    // Stops the test before the size bytes are read from a message that is too short to have them.
    ASSERT_GE(big.size(), 3u);
    // Sizes carry seven bits per byte, lowest first, with the top bit set while more follow. 300
    // is 2 * 128 + 44, so the first byte is 44 + 128 = 0xac and the second is 2. One tag byte and
    // two size bytes make the 3 below.
    EXPECT_EQ(big[1], 0xac);
    EXPECT_EQ(big[2], 0x02);
    EXPECT_EQ(big.size(), 3u + 300u);
}

TEST(StandardCodec, MethodCallRoundTrips) {
    const std::vector<EncodableValue> arguments = {
        EncodableValue(), EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue(int32_t(1))}}),
        EncodableValue(EncodableList{EncodableValue(1.5)}), EncodableValue("x")};
    for (const auto& args : arguments) {
        const MethodCall call = methods().decodeMethodCall(methods().encodeMethodCall({"getMainBundlePath", args}));
        EXPECT_EQ(call.method, "getMainBundlePath");
        EXPECT_TRUE(call.arguments == args);
    }
    // An empty method name is still well formed. Refusing it is left to the receiver, not to the
    // codec.
    EXPECT_EQ(methods().decodeMethodCall(methods().encodeMethodCall({"", EncodableValue()})).method, "");
}

TEST(StandardCodec, Envelopes) {
    MethodReply ok = methods().decodeEnvelope(methods().encodeSuccessEnvelope(EncodableValue("C:\\Apps")));
    EXPECT_EQ(ok.kind, MethodReply::Kind::success);
    EXPECT_TRUE(ok.result == EncodableValue("C:\\Apps"));

    MethodReply okNull = methods().decodeEnvelope(methods().encodeSuccessEnvelope());
    EXPECT_EQ(okNull.kind, MethodReply::Kind::success);
    EXPECT_TRUE(okNull.result.isNull());

    const EncodableValue details(EncodableMap{{EncodableValue("why"), EncodableValue(int64_t(5))}});
    MethodReply err = methods().decodeEnvelope(methods().encodeErrorEnvelope("E1", std::string("bad"), details));
    EXPECT_EQ(err.kind, MethodReply::Kind::error);
    EXPECT_EQ(err.error.code, "E1");
    EXPECT_EQ(err.error.message, std::optional<std::string>("bad"));
    EXPECT_TRUE(err.error.details == details);

    // Without a message and details the envelope still decodes as an error, with the message
    // absent rather than an empty string and the details null.
    MethodReply errBare = methods().decodeEnvelope(methods().encodeErrorEnvelope("E2"));
    EXPECT_EQ(errBare.kind, MethodReply::Kind::error);
    EXPECT_EQ(errBare.error.message, std::nullopt);
    EXPECT_TRUE(errBare.error.details.isNull());

    // Not implemented is the empty message.
    EXPECT_EQ(methods().decodeEnvelope(ByteList()).kind, MethodReply::Kind::notImplemented);
}

TEST(StandardCodec, MalformedInputIsRejected) {
    struct Bad {
        const char* name;
        ByteList bytes;
    };
    // Each row breaks one rule. In the oversized size, five bytes of seven bits give 35 bits, more
    // than 32. The huge list count is 0xffffffff with no elements behind it, so the count cannot
    // be trusted as an amount to read. The duplicate key is null given twice, once with null and
    // once with false.
    const std::vector<Bad> values_ = {
        {"empty", {}},
        {"unknown tag", {42}},
        {"cut int32", {3, 1, 2}},
        {"cut int64", {4, 1, 2, 3, 4, 5, 6, 7}},
        {"cut double", {5, 0, 0}},
        {"string longer than message", {6, 5, 'a', 'b'}},
        {"size without end", {6, 0x80, 0x80}},
        {"size over 32 bits", {7, 0xff, 0xff, 0xff, 0xff, 0x7f}},
        {"huge list count", {8, 0xff, 0xff, 0xff, 0xff, 0x0f}},
        {"map missing value", {9, 1, 0}},
        {"duplicate map key", {9, 2, 0, 0, 0, 1}},
        {"trailing bytes", {0, 0}},
    };
    for (const auto& b : values_) {
        SCOPED_TRACE(b.name);
        EXPECT_THROW(values().decodeMessage(b.bytes), CodecError);
    }

    // An envelope starts with 0 for success or 1 for an error, and an error needs code, message
    // and details in that order. In the fourth row the message is the value true, and in the fifth
    // it is null but the details are missing.
    const std::vector<Bad> envelopes = {
        {"unknown envelope", {7, 0}},
        {"success without value", {0}},
        {"error code not a string", {1, 3, 1, 0, 0, 0, 0, 0}},
        {"error message not text", {1, 6, 1, 'E', 2, 0}},
        {"error without details", {1, 6, 1, 'E', 0}},
        {"trailing bytes", {0, 0, 0}},
    };
    for (const auto& b : envelopes) {
        SCOPED_TRACE(b.name);
        EXPECT_THROW(methods().decodeEnvelope(b.bytes), CodecError);
    }

    // No bytes at all is a valid envelope, meaning not implemented, but not a valid call, which
    // needs a string and then one more value.
    const std::vector<Bad> calls = {
        {"empty", {}},
        {"method name not a string", {0, 0}},
        {"no arguments value", {6, 1, 'x'}},
    };
    for (const auto& b : calls) {
        SCOPED_TRACE(b.name);
        EXPECT_THROW(methods().decodeMethodCall(b.bytes), CodecError);
    }
}
