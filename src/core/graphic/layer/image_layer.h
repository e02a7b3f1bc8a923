#pragma once
// The bitmap leaf: the decoded picture it paints and the encoded bytes it was made from. The
// picture stays in its own pixel space and is painted through `matrix`; `uiPath`, its outline
// rectangle transformed along, gives the bounds and the hit area.
#include <QByteArray>
#include <QImage>

#include "core/graphic/layer/layer_data.h"

class ImageLayer : public LayerData {
public:
    // The outline is (0, 0, width or the image's pixel width, height or its pixel height).
    ImageLayer(QImage image, QByteArray imageBytes, std::optional<double> width = std::nullopt,
               std::optional<double> height = std::nullopt);

    // Shared with every copy (implicitly shared values, never changed here).
    QImage image;
    QByteArray imageBytes;
    Path uiPath;

    bool isImageLayer() const override { return true; }
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    bool acceptsTransform(const Matrix4& matrix) const override;
    void applyTransform(const Matrix4& matrix) override;
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    bool hitTest(const QPointF& point) const override;
    bool intersect(const std::optional<Path>& path) const override;
    LayerPtr copyWith(bool reserveId = false) const override;
    // Throws LayerSvgError when re-encoding is asked and the stored bytes do not decode.
    std::optional<QString> toSvgString(const LayerSvgOptions& options = {}) const override;
    void updateProperties(const std::optional<Matrix4>& transform = std::nullopt) override;
    void setPathStyleColor(const QColor& color, bool shouldFillColor = false) override;
    bool hasRasterData() const override { return true; }
    QString toString() const override;
};

namespace ImageExt {
// (0, 0, pixel width, pixel height).
QRectF getBounds(const QImage& image);
// The MIME type the bytes' signature names (PNG, JPEG, WebP, BMP, GIF); "image/png" when unknown.
QString sniffMimeType(const QByteArray& bytes);
}  // namespace ImageExt
