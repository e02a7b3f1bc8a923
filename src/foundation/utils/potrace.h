#pragma once
// The bitmap tracer: the pixels of an image with luma below 128 outlined as one SVG path of cubic
// curves and corners, filled with the word black (callers recolour by replacing that word).
#include <QImage>
#include <QString>

// Pure and thread-safe. An image without pixel data gives a document of size 0 with an empty path.
QString potrace(const QImage& image);
