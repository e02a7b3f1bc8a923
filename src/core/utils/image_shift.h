#pragma once
// Moving a kept raster by whole pixels, for frames that only panned: the moved pixels are exact,
// and only the strips the move uncovered need painting again.
#include <QImage>
#include <QRegion>

// Moves the pixels of a 32-bit image by (dx, dy) device pixels in place, clears the strips the
// move uncovered to transparent and returns them (device pixels). |dx|, |dy| below the size.
QRegion shiftImageInPlace(QImage& image, int dx, int dy);
