#pragma once
// The print-then-cut page on the output board: an A4 page (in points) holding the registration
// marks parsed from "assets/svg/patrol_print.svg".
#include "core/graphic/layer/feature/nv_cut_pad_layer.h"

class FolderLayer;

class NVPrintMarkLayer : public NVCutPadLayer {
public:
    // A4 in points: 210 mm x 297 mm at 72 points per inch.
    static QRectF a4Page() { return QRectF(0, 0, 595.3, 841.9); }

    explicit NVPrintMarkLayer(std::shared_ptr<FolderLayer> markLayer);

    std::shared_ptr<FolderLayer> markLayer;

    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    LayerPtr copyWith(bool reserveId = false) const override;

private:
    void _build();
};
