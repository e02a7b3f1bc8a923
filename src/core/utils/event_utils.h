#pragma once
// Ready-to-dispatch events built from the current board's state: zoom steps. The zoom ratio is the
// board layer's width / 10808, kept within 0.25 to 5.
#include <QRectF>
#include <memory>
#include <optional>

#include "core/event/event_enums.h"

class ZoomInOutCanvasEvent;

class EventUtils {
public:
    static constexpr double kBoardSide = 10808;  // board-layer width at zoom 1 (150 inches)
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 5;

    // The current board's board-layer bounds; absent without a current board or board layer.
    static std::optional<QRectF> currentBoardLayerBounds();

    // A zoom step of `scaleDelta` in zoom ratio: `zoomIn` makes the design smaller, `zoomOut`
    // larger, clamped to 0.25..5; the matrix scales x and y by new ratio / current ratio.
    // Without board-layer bounds the matrix is the identity.
    static std::shared_ptr<const ZoomInOutCanvasEvent> zoomByAction(ZoomAction action, double scaleDelta = 0.25);
    static std::shared_ptr<const ZoomInOutCanvasEvent> zoomByAction(const std::optional<QRectF>& boardLayerBounds,
                                                                     ZoomAction action, double scaleDelta = 0.25);
};
