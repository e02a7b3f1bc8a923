#pragma once
// A design board: one of up to eight canvases of the design page. Its first paint lays the grid
// background under the design, fixes the placement unit and asks for the 75 % zoom and the grid
// lines; every paint places newly imported layers into view.
#include <memory>
#include <optional>

#include "core/metadata/gesture_data.h"
#include "core/painting_board/board_paint_cache.h"
#include "core/painting_board/painting_board.h"

class NvPaintingGridStyleLayer;

class DesignBoard : public PaintingBoard {
public:
    explicit DesignBoard(QWidget* context);

    // The gesture state's view record, shared with the grid background.
    std::shared_ptr<GestureData> gestureData;
    // unitPt of the first paint: new layers land at (5, 2) of these units.
    std::optional<double> firstUnitPt;
    bool initialZoomDone = false;

    void paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    void redrawOverLayer(const LayerList& layers, const std::optional<QRectF>& bounds = std::nullopt,
                         bool history = false) override;
    void setFakePaint(bool fakePaint) override;

    // A paint of the board covers every pixel of the view (its grid background is on the board and
    // opaque): the view need not clear it first.
    bool paintCoversView() const;

    // Whether the last paint took the design layers from the kept picture.
    bool lastPaintFromCache() const { return _paintCache.lastFrameFromCache(); }
    bool lastPaintShifted() const { return _paintCache.lastFrameShifted(); }
    bool lastPaintThreaded() const { return _paintCache.lastFrameThreaded(); }

    // The bounding box of the board layer.
    QRectF workAreaBounds() const;
    // Places a new layer where placed layers go, or with its top-left at `at`, and clears its
    // placement flag (after the first paint).
    void fitLayout(const LayerPtr& layer, const std::optional<QPointF>& at = std::nullopt);
    // A typed width, height, x or y in view units at the current zoom; 0 for other properties.
    double getLayerCurrentSizeForInputNumber(NVLayerProperty property, double value) const;

private:
    void _init();
    void _paintDefaultLayer(const QSizeF& size);
    QPointF placementOffset() const;

    BoardPaintCache _paintCache;
    std::weak_ptr<NvPaintingGridStyleLayer> _grid;
};
