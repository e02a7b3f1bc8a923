/*
 * Builds whole PNG files in memory from raw samples, without a compression library. Each picture
 * function gives scanlines() a small sampler, and pngFile() wraps the resulting rows in a zlib
 * stream and the three chunks a plain picture needs. The image data is stored uncompressed, so a
 * file is a little larger than its samples. Samplers index without a check, so callers must pass
 * data for width times height pixels.
 */
#include "png_writer.h"

#include <algorithm>
#include <array>

namespace devcloud {

namespace {

// The usual table-driven CRC-32, with the bits inverted at the start and the end. "123456789"
// gives 0xCBF43926, a handy check after a change.
std::uint32_t crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Highest byte first, as PNG and the zlib checksum want it: 258 becomes 00 00 01 02.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void chunk(std::string& png, const char* type, const std::string& data) {
    // The length counts the data alone, while the CRC below covers the type and the data.
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, crc32(body));
}

// A zlib stream of stored deflate blocks with its Adler-32.
std::string zlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t pos = 0;
    // Runs at least once, so empty input still gets its final block.
    do {
        // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465, and
        // only the last is flagged 1. The length goes low byte first, followed by its complement.
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        out.push_back(pos + n == raw.size() ? 1 : 0);
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(~n & 0xFF));
        out.push_back(static_cast<char>((~n >> 8) & 0xFF));
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        // For the single byte 97 both sums end at 98, giving 0x00620062.
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

// Rows of `width` pixels of `bytes` samples each, every row after a filter byte of 0 (none).
template <class Sample>
std::string scanlines(int width, int height, int bytes, Sample sample) {
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * bytes + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        for (int x = 0; x < width; ++x)
            for (int i = 0; i < bytes; ++i) raw.push_back(sample(static_cast<size_t>(y) * width + x, i));
    }
    return raw;
}

}  // namespace

// `colourType` must fit the samples per pixel in the rows: 0 for one, 2 for three, 6 for four.
std::string pngFile(std::uint32_t width, std::uint32_t height, int colourType, const std::string& scanlines) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, width);
    put32(header, height);
    header += static_cast<char>(8);           // bits a sample
    header += static_cast<char>(colourType);
    header += std::string(3, '\0');           // deflate, adaptive filtering, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(scanlines));
    chunk(png, "IEND", std::string());
    return png;
}

std::string greyPng(int width, int height, const std::string& grey) {
    return pngFile(width, height, 0, scanlines(width, height, 1, [&](size_t p, int) { return grey[p]; }));
}

std::string rgbPng(int width, int height, const std::string& rgb) {
    return pngFile(width, height, 2, scanlines(width, height, 3, [&](size_t p, int i) { return rgb[p * 3 + i]; }));
}

// Each pixel is 0xRRGGBB and its top byte is ignored: 0x1ECAD3 gives 1E, CA, D3.
std::string rgbPng(int width, int height, const std::vector<std::uint32_t>& rgb) {
    return pngFile(width, height, 2,
                   scanlines(width, height, 3, [&](size_t p, int i) { return static_cast<char>(rgb[p] >> (16 - 8 * i)); }));
}

// Each pixel is 0xRRGGBBAA, with alpha in the lowest byte.
std::string rgbaPng(int width, int height, const std::vector<std::uint32_t>& rgba) {
    return pngFile(width, height, 6,
                   scanlines(width, height, 4, [&](size_t p, int i) { return static_cast<char>(rgba[p] >> (24 - 8 * i)); }));
}

}  // namespace devcloud
