#pragma once
// The canvas background of a design board: a light fill with the ruler-aligned grid, rebuilt for
// the canvas size at every paint. With a page size chosen (`gridSize` set) the canvas turns grey
// and shows no grid.
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <vector>
#include <QWidget>

#include "core/graphic/layer/feature/feature_layer.h"
#include "core/provider/gesture_provider.h"

class NvPaintingGridStyleLayer : public FeatureLayer {
public:
    // The canvas colour while a page size is chosen.
    static constexpr QRgb kPageChosenColor = 0xFFE1E5E5;

    NvPaintingGridStyleLayer(QWidget* context, std::shared_ptr<GestureData> gestureData);

    QPointer<QWidget> context;
    std::shared_ptr<GestureData> gestureData;
    std::optional<QSizeF> gridSize;

    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override { return QStringLiteral("grid background layer"); }

    // Grid lines over `size` into `path`: one every tick spacing / 5, phased by the ruler origin,
    // each on a half pixel. Horizontal lines span the width, vertical ones the height.
    static void paintGridLine(const GestureData& gestureData, bool horizontal, const QSizeF& size, Path& path);

    // Its paint fills every pixel of the view with an opaque colour: what was painted before it
    // cannot show.
    bool coversView() const;

    // The last paint painted a new raster in bands on several threads.
    bool lastPaintBanded() const { return _lastBanded; }
    // The last paint moved the kept raster and painted only the uncovered strips.
    bool lastPaintShifted() const { return _lastShifted; }

private:
    // The background's colour: grey while a page size is chosen.
    QColor _fillColor() const;
    void _build(const QSizeF& size);
    bool _paintInBands(QPainter::RenderHints hints, double dpr);
    bool _shiftRaster(const QSizeF& size, double dpr, const std::vector<float>& rows, const std::vector<float>& columns);

    // The last rasterised background, reused while what it shows is unchanged: the fill and the
    // thin grid lines over the whole view cost more than the rest of an unchanged frame.
    struct Raster {
        QImage image;
        QSizeF size;
        double dpr = 0, step = 0;
        QPointF origin;
        // Where the lines lie (view units): a pan that moves them all by whole pixels moves the
        // raster and paints only the uncovered strips.
        std::vector<float> rows, columns;
        std::optional<QSizeF> gridSize;
        QRgb fill = 0, line = 0;
        std::int64_t consumed = 0;
        bool valid = false, antialiased = false;
    } _raster;
    bool _lastBanded = false;
    bool _lastShifted = false;

};
