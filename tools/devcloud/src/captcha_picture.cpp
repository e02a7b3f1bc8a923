/*
 * Builds PNG files byte by byte, without an image or compression library. captchaPng paints a grey
 * pixel buffer from a built-in font, while rgbPng takes finished RGB pixels. Both then put a
 * filter byte before each row, wrap the rows in an uncompressed zlib stream and write the chunks
 * in the order PNG requires. No state is kept between calls apart from constant tables, so the
 * same arguments give the same bytes.
 */
#include "captcha_picture.h"

#include <array>
#include <random>
#include <vector>

namespace devcloud {

namespace {

constexpr int kWidth = 135;
constexpr int kHeight = 40;
constexpr int kScale = 4;  // one font cell is 4 x 4 pixels

// 5 x 7 cells per character, one row per byte, the high bit of the five at the left.
const std::array<std::uint8_t, 7>* glyphRows(char c) {
    // Each byte is one row of five cells: 0x11 is 10001, the two outer cells. Digits take entries
    // 0 to 9 and letters 10 to 35, an order the index arithmetic below relies on.
    static const std::array<std::array<std::uint8_t, 7>, 36> font = {{
        {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
        {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
        {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
        {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
        {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
        {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
        {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
        {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
        {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
        {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
        {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // A
        {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // B
        {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // C
        {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},  // D
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // F
        {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // G
        {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // H
        {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // I
        {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},  // J
        {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // K
        {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},  // L
        {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // M
        {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},  // N
        {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // O
        {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},  // P
        {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},  // Q
        {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},  // R
        {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // S
        {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // T
        {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // U
        {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},  // V
        {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},  // W
        {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // X
        {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},  // Y
        {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},  // Z
    }};
    if (c >= '0' && c <= '9') return &font[static_cast<size_t>(c - '0')];
    // 'C' gives 10 + 2 = 12.
    if (c >= 'A' && c <= 'Z') return &font[static_cast<size_t>(10 + c - 'A')];
    // Small letters and signs have no glyph; the caller leaves their place blank.
    return nullptr;
}

// The CRC-32 that PNG asks for, with the bits in reflected order.
std::uint32_t crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Shifts one bit out per step and folds in the polynomial when that bit was 1. For n =
            // 128, seven shifts leave 1 and the eighth gives 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The register starts with all bits set and is inverted at the end; a PNG reader rejects the
    // chunk without both.
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Highest byte first, as PNG and the zlib checksum need: 135 is written as 00 00 00 87.
void putU32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data together. type must have
// four characters. Empty data is valid and gives a 12-byte chunk, as for IEND.
void chunk(std::string& png, const char* type, const std::string& data) {
    putU32(png, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    putU32(png, crc32(body));
}

// A zlib stream of stored (uncompressed) deflate blocks: the picture is small.
std::string zlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t pos = 0;
    // The loop runs at least once, so empty input still gets the final block that a deflate stream
    // must have.
    do {
        // A stored block holds its length in 16 bits, hence the limit. The captcha's 5440 bytes
        // fit in one block.
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        out.push_back(last ? 1 : 0);
        // Length and then its complement, low byte first: 5440 is 0x1540, written as 40 15 BF EA.
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(~n & 0xFF));
        out.push_back(static_cast<char>((~n >> 8) & 0xFF));
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes. For the single byte 97 both sums become 98, giving
    // 0x00620062.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putU32(out, (b << 16) | a);
    return out;
}

}  // namespace

std::string captchaPng(const std::string& code, std::uint32_t seed) {
    std::vector<std::uint8_t> grey(kWidth * kHeight, 0xEE);
    std::mt19937 rng(seed);
    // Dots range from 0x90 to 0xCF, between the text and the ground in brightness. They are placed
    // before the text, which therefore covers them.
    for (int i = 0; i < 120; ++i) grey[rng() % grey.size()] = static_cast<std::uint8_t>(0x90 + rng() % 0x40);

    const int charW = 5 * kScale, gap = kScale * 2;
    // The gap after the last character is not counted. Four characters take 4 * 28 - 8 = 104
    // pixels, so x0 is (135 - 104) / 2 = 15.
    const int textW = static_cast<int>(code.size()) * (charW + gap) - gap;
    int x0 = std::max(0, (kWidth - textW) / 2);
    const int y0 = (kHeight - 7 * kScale) / 2;
    for (char c : code) {
        if (const auto* rows = glyphRows(c)) {
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col) {
                    // Column 0 tests 0x10, the leftmost of the five cells.
                    if (!((*rows)[static_cast<size_t>(row)] & (0x10 >> col))) continue;
                    for (int dy = 0; dy < kScale; ++dy)
                        for (int dx = 0; dx < kScale; ++dx) {
                            const int x = x0 + col * kScale + dx, y = y0 + row * kScale + dy;
                            // A code too wide for the picture starts at x = 0 and is cut off at
                            // the right edge; without this test its pixels would spill into the
                            // next row.
                            if (x < kWidth && y < kHeight) grey[static_cast<size_t>(y * kWidth + x)] = 0x2A;
                        }
                }
        }
        // Advances for characters without a glyph too, which leaves them as blanks.
        x0 += charW + gap;
    }

    std::string raw;
    raw.reserve(static_cast<size_t>((kWidth + 1) * kHeight));
    for (int y = 0; y < kHeight; ++y) {
        raw.push_back('\0');  // filter: none
        raw.append(reinterpret_cast<const char*>(&grey[static_cast<size_t>(y * kWidth)]), kWidth);
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putU32(header, kWidth);
    putU32(header, kHeight);
    // The length is given because the text contains NUL bytes, at which the plain constructor
    // would stop.
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", std::string());
    return png;
}

// rgb holds the rows from top to bottom, three bytes per pixel and no padding between rows, so it
// must have width * height * 3 bytes. A 2 x 2 picture takes 12 bytes and becomes 14 with its two
// filter bytes.
std::string rgbPng(int width, int height, const std::string& rgb) {
    std::string raw;
    const size_t row = static_cast<size_t>(width) * 3;
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');  // filter: none
        raw.append(rgb, static_cast<size_t>(y) * row, row);
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", std::string());
    return png;
}

}  // namespace devcloud
