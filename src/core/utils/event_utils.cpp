/*
 * Turns a zoom step, a zoom reset or a nudge into an event that carries a matrix, and leaves the
 * dispatching to the caller. The overloads without bounds read them from the current board and
 * pass them on, so the arithmetic depends only on its arguments. Both zoom paths divide a target
 * width by the present width, after usableWidth has ruled out values that cannot be divided by.
 */
#include "core/utils/event_utils.h"

#include <cmath>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/layer_operation_event.h"
#include "platform/matrix4.h"

namespace {
// The identity with the x and y scale entries set (z and translation untouched).
Matrix4 xyScale(double factor) {
    Matrix4 m;
    m.set(0, 0, factor);
    m.set(1, 1, factor);
    return m;
}

// The board layer's width, or absent when it cannot give a ratio.
std::optional<double> usableWidth(const std::optional<QRectF>& bounds) {
    if (!bounds) return std::nullopt;
    const double w = bounds->width();
    // The width becomes a divisor later, so zero, negative, infinite and undefined widths all
    // count as absent and lead to an identity matrix.
    if (!std::isfinite(w) || w <= 0) return std::nullopt;
    return w;
}
}  // namespace

std::optional<QRectF> EventUtils::currentBoardLayerBounds() {
    Application* app = Application::instance();
    if (!app) return std::nullopt;
    PaintingBoard* board = app->paintingBoard();
    return board ? board->boardLayerBounds() : std::nullopt;
}

std::shared_ptr<const ZoomInOutCanvasEvent> EventUtils::zoomByAction(ZoomAction action, double scaleDelta) {
    return zoomByAction(currentBoardLayerBounds(), action, scaleDelta);
}

// With a width of 5404 the ratio is 0.5. A zoomOut step of 0.25 aims at 0.75 and gives the factor
// 0.75 * 10808 / 5404 = 1.5; a zoomIn step aims at 0.25 and gives 0.5. At ratio 5 a further
// zoomOut is held at 5, so the factor is 1 and nothing changes size.
std::shared_ptr<const ZoomInOutCanvasEvent> EventUtils::zoomByAction(const std::optional<QRectF>& boardLayerBounds,
                                                                      ZoomAction action, double scaleDelta) {
    const std::optional<double> w = usableWidth(boardLayerBounds);
    if (!w) return std::make_shared<const ZoomInOutCanvasEvent>(action, Matrix4());
    const double ratio = *w / kBoardSide;
    double larger = ratio + scaleDelta;
    if (larger > kMaxZoom) larger = kMaxZoom;
    double smaller = ratio - scaleDelta;
    if (!(smaller >= kMinZoom)) smaller = kMinZoom;  // also catches an undefined result
    const double target = action == ZoomAction::zoomOut ? larger : smaller;
    return std::make_shared<const ZoomInOutCanvasEvent>(action, xyScale(target * kBoardSide / *w));
}

std::shared_ptr<const TransformCanvasEvent> EventUtils::zoomByPercent() {
    return zoomByPercent(currentBoardLayerBounds());
}

std::shared_ptr<const TransformCanvasEvent> EventUtils::zoomByPercent(const std::optional<QRectF>& boardLayerBounds) {
    const std::optional<double> w = usableWidth(boardLayerBounds);
    if (!w) return std::make_shared<const TransformCanvasEvent>(Matrix4());
    // The factor is relative to the present width: 10808 gives 0.75, and 16212, which is zoom 1.5,
    // gives 0.5.
    return std::make_shared<const TransformCanvasEvent>(xyScale(kResetZoom * kBoardSide / *w));
}

std::shared_ptr<const TranslateLayerEvent> EventUtils::translateLayerAction(TranslateAction action, double delta) {
    double dx = 0, dy = 0;
    switch (action) {
        case TranslateAction::up: dy = -delta; break;
        case TranslateAction::down: dy = delta; break;
        case TranslateAction::left: dx = -delta; break;
        case TranslateAction::right: dx = delta; break;
    }
    return std::make_shared<const TranslateLayerEvent>(Matrix4::translation(dx, dy));
}
