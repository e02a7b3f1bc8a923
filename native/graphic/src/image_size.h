/*
 * Finds the format of an image from its first bytes and reads width and height at the places that
 * format fixes, without decoding pixels. JPEG alone needs a search, since its size sits in a
 * segment at no fixed place. Both results start at 0 and pass one range check at the end, so an
 * unknown or cut-off header ends as false with both at 0.
 */
#pragma once
// Pixel size of an encoded image, read from its header (PNG, JPEG, GIF, BMP, WebP).
#include <cstdint>
#include <string>

namespace graphic {

inline bool imagePixelSize(const std::string& bytes, int& w, int& h) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  auto be16 = [&](size_t i) { return (p[i] << 8) | p[i + 1]; };
  auto be32 = [&](size_t i) { return (uint32_t(p[i]) << 24) | (p[i + 1] << 16) | (p[i + 2] << 8) | p[i + 3]; };
  auto le16 = [&](size_t i) { return p[i] | (p[i + 1] << 8); };
  auto le32 = [&](size_t i) { return uint32_t(le16(i)) | (uint32_t(le16(i + 2)) << 16); };
  w = h = 0;
  if (n >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    w = static_cast<int>(be32(16));
    h = static_cast<int>(be32(20));
  } else if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
    size_t i = 2;
    // Needs nine bytes after the marker's first byte, which covers the furthest read, the width at
    // i + 7 and i + 8.
    while (i + 9 < n) {
      if (p[i] != 0xFF) {
        ++i;
        continue;
      }
      const int marker = p[i + 1];
      if (marker == 0xFF) {
        ++i;
        continue;
      }
      // These markers stand alone, with no length after them, so only their two bytes are passed.
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        i += 2;
        continue;
      }
      const int segLen = be16(i + 2);
      // The frame headers hold the size; C4, C8 and CC lie in the same range but are other
      // segments.
      const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) {
        h = be16(i + 5);
        w = be16(i + 7);
        break;
      }
      // The length counts its own two bytes, so less than 2 is malformed.
      if (segLen < 2) break;
      i += 2 + segLen;
    }
  } else if (n >= 10 && (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0)) {
    w = le16(6);
    h = le16(8);
  } else if (n >= 26 && p[0] == 'B' && p[1] == 'M') {
    w = static_cast<int>(le32(18));
    // A negative BMP height means that rows run from the top down.
    const int32_t hh = static_cast<int32_t>(le32(22));
    h = hh < 0 ? -hh : hh;
  } else if (n >= 30 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0) {
    if (bytes.compare(12, 4, "VP8 ") == 0) {
      w = le16(26) & 0x3fff;
      h = le16(28) & 0x3fff;
    } else if (bytes.compare(12, 4, "VP8L") == 0) {
      // Two 14-bit fields, each holding the size less one: 99 stands for 100 pixels.
      const uint32_t b = le32(21);
      w = static_cast<int>((b & 0x3fff) + 1);
      h = static_cast<int>(((b >> 14) & 0x3fff) + 1);
    } else if (bytes.compare(12, 4, "VP8X") == 0) {
      w = static_cast<int>((p[24] | (p[25] << 8) | (p[26] << 16)) + 1);
      h = static_cast<int>((p[27] | (p[28] << 8) | (p[29] << 16)) + 1);
    }
  }
  if (w <= 0 || h <= 0 || w > 1000000 || h > 1000000) {
    w = h = 0;
    return false;
  }
  return true;
}

}  // namespace graphic
