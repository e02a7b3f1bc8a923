#pragma once
// The grid background of a design board: lines one ruler step apart, drawn from the ruler values
// of the board's GestureData.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/graphic/layer/feature/feature_layer.h"
#include "core/metadata/gesture_data.h"

class NvPaintingGridStyleLayer : public FeatureLayer {
public:
    // Grid line colour (the light border colour of the theme).
    static constexpr QRgb kGridColor = 0xFFE5E6EB;

    NvPaintingGridStyleLayer(QWidget* context, std::shared_ptr<GestureData> gestureData)
        : context(context), gestureData(std::move(gestureData)) {}

    QPointer<QWidget> context;
    std::shared_ptr<GestureData> gestureData;

    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override { return QStringLiteral("Instance of 'NvPaintingGridStyleLayer'"); }
};
