#pragma once
// Version-4 identifiers of layers and other records: unique per design, not secret.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace UuidUtil {
// The next 16 bytes of the process's shared generator (seeded once per process); with a seed other
// than -1, of a new generator seeded with it.
std::array<uint8_t, 16> mathRNG(int64_t seed = -1);
}  // namespace UuidUtil

class Uuid {
public:
    // A random version-4 UUID: 36 characters, lower-case hexadecimal.
    QString v4();
    // 16 bytes as 8-4-4-4-12 lower-case hexadecimal digits; any other length throws
    // std::invalid_argument("The provided buffer needs to have a length of 16.").
    static QString unparse(const std::vector<uint8_t>& bytes);
};
