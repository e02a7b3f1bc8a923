#pragma once
// The marquee: the rectangle the user drags on empty canvas to select several layers.
#include "core/graphic/layer/feature/nv_overlayer.h"
#include "core/graphic/style/path_style.h"

class NVMultipleOverLayer : public NVOverlayer {
public:
    NVMultipleOverLayer(Path marqueePath, PathStyle marqueeStyle)
        : NVOverlayer(marqueePath.isEmpty() ? QRectF() : marqueePath.tightBounds()),
          marqueePath(std::move(marqueePath)), marqueeStyle(std::move(marqueeStyle)) {}

    Path marqueePath;
    PathStyle marqueeStyle;

    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override { return QStringLiteral("Instance of 'NVMultipleOverLayer'"); }
};
