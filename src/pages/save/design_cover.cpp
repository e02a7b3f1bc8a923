/*
 * Turns a painting board into a design document and a PNG cover. fromBoard reads the layers and
 * returns plain values, which are enough for renderAndWrite to work without the board. That call
 * goes through render, which takes its pixel size from coverSize, and then encodes and stores the
 * result. Failure shows as an empty optional, image or byte array.
 */
#include "pages/save/design_cover.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/design_svg.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "platform/image_codec.h"

std::optional<DesignCover::Design> DesignCover::fromBoard(PaintingBoard& board) {
    std::shared_ptr<FolderLayer> folder = LayerMutatorOperation().mergeFolders(board.layerProvider->layers);
    LayerMixin::toCutMatCoordinateSpaceByFolder(*folder, board.getScale());
    // Measured after the move to the mat space, so that the bounds and the document share the same
    // coordinates.
    const std::optional<QRectF> bounds = folder->boundingBox();
    if (!bounds) return std::nullopt;
    return Design{DesignSvg::designDocument(*folder), *bounds};
}

QSize DesignCover::coverSize(const QRectF& b) {
    // Each edge truncated towards zero before adding, as the saved covers have always been sized.
    const double w = std::max(1.0, double(int(b.right()) + int(b.left())));
    // With left 10.7 and right 200.9 the width is 10 + 200 = 210. A 3000 by 1000 design gets k =
    // 2048/3000 and becomes 2048 by 683.
    const double h = std::max(1.0, double(int(b.bottom()) + int(b.top())));
    const double k = std::min(1.0, kMaxCoverSide / std::max(w, h));
    return QSize(std::max(1, int(std::lround(w * k))), std::max(1, int(std::lround(h * k))));
}

QImage DesignCover::render(const QString& document, const QRectF& bounds) {
    const QSize size = coverSize(bounds);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    QSvgRenderer renderer(document.toUtf8());
    if (!renderer.isValid()) return {};
    const double w = std::max(1.0, double(int(bounds.right()) + int(bounds.left())));
    const double h = std::max(1.0, double(int(bounds.bottom()) + int(bounds.top())));
    // The scale is taken from the rounded size, and the smaller ratio lets both sides fit: for
    // 3000 by 1000 on 2048 by 683 it is 0.6827, not 0.683.
    const double k = std::min(double(size.width()) / w, double(size.height()) / h);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The view box's own rectangle at the origin: one user unit is one pixel (before the fit).
    const QRectF viewBox = renderer.viewBoxF();
    painter.scale(k, k);
    // A document without a usable view box is drawn into an 864 by 864 square.
    renderer.render(&painter, QRectF(QPointF(0, 0), viewBox.isEmpty() ? QSizeF(864, 864) : viewBox.size()));
    painter.end();
    return image;
}

QByteArray DesignCover::renderAndWrite(const QString& document, const QRectF& bounds, const QString& path) {
    const QImage image = render(document, bounds);
    if (image.isNull()) return {};
    const QByteArray png = ImageCodec::encodePng(image.convertToFormat(QImage::Format_ARGB32));
    if (png.isEmpty()) return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A temporary file renamed over the old one: a reader never sees half a picture.
    QSaveFile file(path);
    // Leaving before commit() discards the temporary file and keeps the previous cover.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) return {};
    return png;
}
