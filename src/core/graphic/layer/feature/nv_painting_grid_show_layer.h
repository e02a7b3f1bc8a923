#pragma once
// The page area with its own grid, shown once a page size is chosen. Built once at construction
// from the ruler values of that moment; then it follows the canvas through transform only.
#include "core/graphic/layer/feature/nv_cut_pad_layer.h"

class NvPaintingGridShowLayer : public NVCutPadLayer {
public:
    NvPaintingGridShowLayer(std::shared_ptr<GestureData> gestureData, const QSizeF& buildSize);

    std::shared_ptr<GestureData> gestureData;
    QSizeF buildSize;

    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;

private:
    void _build();
};
