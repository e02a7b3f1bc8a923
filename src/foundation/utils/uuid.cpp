/*
 * Generates random version-4 UUIDs and formats 16 bytes as UUID text. Bytes come from one
 * generator shared by the process, or from a fresh one when a seed is given, which makes the
 * result repeatable; v4() then fixes the version and variant bits and hands the bytes to
 * unparse().
 */
#include "foundation/utils/uuid.h"

#include <random>
#include <stdexcept>

namespace UuidUtil {

namespace {
// Two 64-bit draws, each stored lowest byte first by shifting, so the order does not depend on the
// machine's byte order.
std::array<uint8_t, 16> next16(std::mt19937_64& g) {
    std::array<uint8_t, 16> out{};
    for (int half = 0; half < 2; ++half) {
        uint64_t v = g();
        for (int i = 0; i < 8; ++i, v >>= 8) out[size_t(half * 8 + i)] = uint8_t(v & 0xFF);
    }
    return out;
}

std::mt19937_64& shared() {
    static std::mt19937_64 g = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    return g;
}
}  // namespace

std::array<uint8_t, 16> mathRNG(int64_t seed) {
    if (seed != -1) {
        std::mt19937_64 g(static_cast<uint64_t>(seed));
        return next16(g);
    }
    return next16(shared());
}

}  // namespace UuidUtil

QString Uuid::v4() {
    auto b = UuidUtil::mathRNG();
    // The high four bits become 4, the version: 0xAB turns into 0x4B.
    b[6] = uint8_t((b[6] & 0x0F) | 0x40);
    // The top two bits become 10, the variant: 0xFF turns into 0xBF.
    b[8] = uint8_t((b[8] & 0x3F) | 0x80);
    return unparse(std::vector<uint8_t>(b.begin(), b.end()));
}

QString Uuid::unparse(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != 16) throw std::invalid_argument("The provided buffer needs to have a length of 16.");
    static const std::array<char[3], 256> hex = [] {
        std::array<char[3], 256> t{};
        const char* d = "0123456789abcdef";
        for (int i = 0; i < 256; ++i) {
            t[size_t(i)][0] = d[i >> 4];
            t[size_t(i)][1] = d[i & 15];
            t[size_t(i)][2] = 0;
        }
        return t;
    }();
    // 32 digits and 4 hyphens make 36 characters; the length is passed on, so no terminator is
    // written.
    char out[37];
    int p = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out[p++] = '-';
        out[p++] = hex[bytes[size_t(i)]][0];
        out[p++] = hex[bytes[size_t(i)]][1];
    }
    return QString::fromLatin1(out, p);
}
