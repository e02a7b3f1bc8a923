#pragma once
// Ready-to-dispatch events built from the current board's state: zoom steps, the reset-to-75 %
// view matrix and the arrow-key nudge. The zoom ratio is the board layer's width / 10808, kept
// within 0.25 to 5.
#include <QRectF>
#include <memory>
#include <optional>

#include "core/event/event_enums.h"

class Matrix4;
class ZoomInOutCanvasEvent;
class TransformCanvasEvent;
class TranslateLayerEvent;

class EventUtils {
public:
    static constexpr double kBoardSide = 10808;  // board-layer width at zoom 1 (150 inches)
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 5;
    static constexpr double kResetZoom = 0.75;

    // The current board's board-layer bounds; absent without a current board or board layer.
    static std::optional<QRectF> currentBoardLayerBounds();

    // A zoom step of `scaleDelta` in zoom ratio: `zoomIn` makes the design smaller, `zoomOut`
    // larger, clamped to 0.25..5; the matrix scales x and y by new ratio / current ratio.
    // Without board-layer bounds the matrix is the identity.
    static std::shared_ptr<const ZoomInOutCanvasEvent> zoomByAction(ZoomAction action, double scaleDelta = 0.25);
    static std::shared_ptr<const ZoomInOutCanvasEvent> zoomByAction(const std::optional<QRectF>& boardLayerBounds,
                                                                     ZoomAction action, double scaleDelta = 0.25);

    // The view matrix that brings the zoom to 75 %; the identity without a board.
    static std::shared_ptr<const TransformCanvasEvent> zoomByPercent();
    static std::shared_ptr<const TransformCanvasEvent> zoomByPercent(const std::optional<QRectF>& boardLayerBounds);

    // A translation by `delta` canvas units in the direction of `action` (y grows downwards).
    static std::shared_ptr<const TranslateLayerEvent> translateLayerAction(TranslateAction action, double delta = 1.0);
};
