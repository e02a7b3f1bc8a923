#pragma once
// The saved design: the current board merged into one folder in the cutting-mat space, written as
// the design document, and its cover picture (made on a worker thread).
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <optional>

class PaintingBoard;

namespace DesignCover {

struct Design {
    QString document;
    QRectF bounds;  // of the merged folder after the move to the mat space (top-left at 0, 0)
};

// Nothing when the merged folder has no bounds.
std::optional<Design> fromBoard(PaintingBoard& board);

// The longer side of a cover at most.
inline constexpr int kMaxCoverSide = 2048;
// int(right) + int(left) by int(bottom) + int(top), each side at least 1 and scaled down, keeping
// the ratio, so that the longer one fits kMaxCoverSide.
QSize coverSize(const QRectF& bounds);
// The document rendered at one pixel per user unit (times the fitting scale) on a transparent
// image of coverSize(bounds). Safe on a worker thread.
QImage render(const QString& document, const QRectF& bounds);
// PNG bytes of the cover, also written to `path` through a temporary file and a rename; empty
// bytes when rendering, encoding or writing failed. Safe on a worker thread.
QByteArray renderAndWrite(const QString& document, const QRectF& bounds, const QString& path);

}  // namespace DesignCover
