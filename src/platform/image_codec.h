#pragma once
// Pictures as encoded bytes: decoding by content, PNG encoding, and the Gaussian blur the pixel
// operations soften masks with.
#include <QByteArray>
#include <QImage>
#include <optional>

namespace ImageCodec {

// PNG, JPEG, WebP or BMP, told from the content. Nothing for bytes that are none of these, are
// damaged, or would decode to more pixels than the reader's allocation limit (decompression bombs).
std::optional<QImage> decode(const QByteArray& bytes);

// Lossless; keeps the image's own channels (a four-channel image keeps its alpha).
QByteArray encodePng(const QImage& image);

// The image with `numChannels` channels (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA) as a BMP file;
// four channels write 32 bits per pixel with an alpha mask that Qt's reader keeps.
QByteArray encodeBmp(const QImage& image, int numChannels = 4);

// In place, all four channels: a kernel of 2r+1 weights exp(-d²/2σ²), σ = 2r/3, along every row and
// then every column. Samples beyond an edge mirror about the edge pixel (-1 reads 1); each pass
// drops the fraction. A uniform image comes out unchanged. Other formats become ARGB32 first.
void gaussianBlur(QImage& image, int radius);
// A reference picture for the AI service: when a side exceeds 512, resized by nearest-neighbour
// sampling so that the shorter side is 512 (wider: height 512, width round(512w/h); else width 512,
// height trunc(512h/w)); then JPEG at quality 100, transparency over white.
QByteArray changeImageSize(const QImage& image);

}  // namespace ImageCodec
