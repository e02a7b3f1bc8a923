#pragma once
// PNG files written by hand for the stand-in's pictures (no image library on the server side):
// 8-bit samples, rows top first, stored (uncompressed) deflate blocks.
#include <cstdint>
#include <string>
#include <vector>

namespace devcloud {

// A PNG whose header declares `width` x `height` pixels of `colourType` (0 grey, 2 RGB, 6 RGBA)
// and whose image data is `scanlines` as given: each row its filter byte, then its samples.
std::string pngFile(std::uint32_t width, std::uint32_t height, int colourType, const std::string& scanlines);

// A PNG of `width` x `height` grey pixels (one byte each, rows top first).
std::string greyPng(int width, int height, const std::string& grey);
// A PNG of `width` x `height` RGB pixels (three bytes each, rows top first).
std::string rgbPng(int width, int height, const std::string& rgb);
// The same from one 0xRRGGBB word a pixel.
std::string rgbPng(int width, int height, const std::vector<std::uint32_t>& rgb);
// A PNG with alpha from one 0xRRGGBBAA word a pixel.
std::string rgbaPng(int width, int height, const std::vector<std::uint32_t>& rgba);

}  // namespace devcloud
