#pragma once
// The cutting mat of the output board: a white rounded mat with a grid line every inch, ruler
// numbers in the display unit along the top and left, the shaded material area and the feed arrow.
#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include "core/graphic/common/size_unit.h"
#include "core/graphic/layer/feature/nv_cut_pad_layer.h"

class NVCutPadMaterialLayer : public NVCutPadLayer {
public:
    static constexpr QRgb kMaterialAreaColor = 0xFFF1F5F6;
    static constexpr QRgb kGridColor = 0xFFC9CDD4;

    NVCutPadMaterialLayer(QByteArray fontBytes, QWidget* context);

    QByteArray fontBytes;
    QPointer<QWidget> context;
    // Set by the owner before the first build: grid spacing (one inch in mat pixels) and the unit.
    std::optional<double> unitSpan;
    std::optional<QString> unit;
    std::optional<SizeUnit> sizeUnit;

    // Builds the children unless there are some already.
    void build(const QSizeF& materialSize, const QSizeF& padSize);
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    LayerPtr copyWith(bool reserveId = false) const override;

    std::optional<QRectF> workAreaBounds() const;
    std::optional<QRectF> materialAreaBounds() const;

    // The ruler number of grid index i: i inches in the unit, no decimals ("NaN" when not a number).
    static QString numberText(int index, std::optional<SizeUnit> unit);

private:
    // A ruler label whose box is centred on the point (left where it is when it has no box).
    LayerPtr makeLabel(const QString& text, const QPointF& centre) const;
};
