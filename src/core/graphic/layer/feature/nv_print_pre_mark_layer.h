#pragma once
// The page-setup preview on a design board: a page of the chosen paper size with a dashed outline
// of the area the registration marks enclose (the marks themselves stay hidden).
#include "core/graphic/layer/feature/nv_cut_pad_layer.h"

class FolderLayer;

class NVPrintPreMarkLayer : public NVCutPadLayer {
public:
    static constexpr QRgb kDashColor = 0xFFC9CDD4;
    static constexpr double kDash = 3.7;

    // Without a size the page is A4 in points; without a colour it is transparent.
    NVPrintPreMarkLayer(std::optional<QColor> color = std::nullopt, std::shared_ptr<FolderLayer> markLayer = nullptr,
                        std::optional<QRectF> size = std::nullopt);

    std::shared_ptr<FolderLayer> markLayer;
    std::optional<QRectF> size;
    std::optional<QColor> color;

    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    LayerPtr copyWith(bool reserveId = false) const override;

    // The dashed outline of the hidden marks' box: dashes and gaps of 3.7 along each contour.
    Path dashedOutline() const;

private:
    void _build();
    void _drawDashedPath(QPainter& canvas);
};
