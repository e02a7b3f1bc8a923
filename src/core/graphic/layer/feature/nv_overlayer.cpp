/*
 * Draws and moves the helper graphics laid over the artwork. The base behaviour passes painting,
 * moving and measuring on to child layers. The selection frame and the node editor fill that child
 * list in their create methods, which must run before there is anything to show. The marquee
 * instead works directly on a path of its own.
 */
#include "core/graphic/layer/feature/nv_overlayer.h"

#include <QPainter>

#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/shape_layer.h"

void NVOverlayer::transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot) {
    if (!matrix) return;
    // The pivot is resolved once and the same matrix goes to every child, so the children keep
    // their positions relative to each other.
    const Matrix4 m = effectiveTransform(*matrix, pivot);
    for (const LayerPtr& c : children) c->transform(m);
}

void NVOverlayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>&) {
    if (!layerHelper.visible) return;
    // The caller's outline style is not passed on, so children are painted without one.
    for (const LayerPtr& c : children) c->paint(canvas, size);
}

std::optional<QRectF> NVOverlayer::boundingBox(bool ignoreVisible) const {
    return computeBoundingBox(children, ignoreVisible);
}

// ---- selection frame ----

void NVToolsOverlayer::create(const QRectF& selectionBounds) {
    // The raw selection is kept here, while bounds below holds the enlarged frame that is drawn.
    targetBounds = selectionBounds;
    // Clearing both collections lets create run again for a new selection without leaving old
    // handles behind.
    children.clear();
    handlePaths.clear();
    // The 2 leaves a gap of 1 on each side: a 100 x 40 selection at (10, 10) gets a 102 x 42 frame
    // at (9, 9), if kMinSide is no larger than those sides. The minimum keeps the handles of a
    // tiny or zero-size selection apart.
    const double w = std::max(selectionBounds.width() + 2, kMinSide);
    const double h = std::max(selectionBounds.height() + 2, kMinSide);
    const QPointF c = selectionBounds.center();
    // Building from the centre spreads any enlargement equally to both sides.
    bounds = QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
    const QRectF& r = bounds;
    addChild(std::make_shared<ShapeLayer>(Path().addRect(r), accentStrokeStyle()));
    const std::pair<MouseHoverAction, QPointF> spots[] = {
        {MouseHoverAction::topLeft, r.topLeft()},
        {MouseHoverAction::topCenter, QPointF(c.x(), r.top())},
        {MouseHoverAction::topRight, r.topRight()},
        {MouseHoverAction::centerLeft, QPointF(r.left(), c.y())},
        {MouseHoverAction::centerRight, QPointF(r.right(), c.y())},
        {MouseHoverAction::bottomLeft, r.bottomLeft()},
        {MouseHoverAction::bottomCenter, QPointF(c.x(), r.bottom())},
        {MouseHoverAction::bottomRight, r.bottomRight()},
    };
    const double half = kHandleSide / 2;
    for (const auto& [action, p] : spots) {
        Path handle;
        // Each handle is centred on its spot, so half of it reaches outside the frame.
        handle.addRect(QRectF(p.x() - half, p.y() - half, kHandleSide, kHandleSide));
        // The path is stored under its action as well as in a child, so a handle can be looked up
        // by what it does.
        handlePaths[action] = handle;
        addChild(std::make_shared<ShapeLayer>(handle, handleStyle()));
    }
}

bool NVToolsOverlayer::hitTest(const QPointF& point) const {
    // The frame counts as well as the handles; with no children the answer is false.
    return std::any_of(children.begin(), children.end(), [&](const LayerPtr& c) { return c->hitTest(point); });
}

// The copy has no frame or handles until create is called on it.
LayerPtr NVToolsOverlayer::copyWith(bool) const { return std::make_shared<NVToolsOverlayer>(); }

// ---- marquee ----

void NVMultipleOverLayer::transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot) {
    // The outline is a member and not a child layer, so the path itself has to be transformed.
    if (matrix) marqueePath.transform(effectiveTransform(*matrix, pivot));
}

void NVMultipleOverLayer::paint(QPainter& canvas, const QSizeF&, const std::optional<LayerOutlineStyle>&) {
    if (!layerHelper.visible) return;
    const QPainterPath qp = marqueePath.toPainterPath();
    if (marqueeStyle.fill) canvas.fillPath(qp, marqueeStyle.fill->toUiColor());
    if (marqueeStyle.stroke) canvas.strokePath(qp, QPen(marqueeStyle.stroke->toUiColor(), marqueeStyle.stroke->width));
}

std::optional<QRectF> NVMultipleOverLayer::boundingBox(bool) const {
    // An empty path reports no box at all, so it cannot add a meaningless rectangle to a union.
    // Visibility is not considered: a hidden marquee still reports its box.
    if (marqueePath.isEmpty()) return std::nullopt;
    return marqueePath.tightBounds();
}

LayerPtr NVMultipleOverLayer::copyWith(bool) const {
    // The copy starts from the path as it is now, with earlier transforms included.
    return std::make_shared<NVMultipleOverLayer>(marqueePath, marqueeStyle);
}

// ---- node editing ----

void NVAnchorPointOverlayer::create(const std::shared_ptr<ShapeLayer>& target) {
    shape = target;
    children.clear();
    // A null target still clears the old handles, leaving an overlay that draws nothing.
    if (!shape) return;
    ancestorId = shape->id;
    targetBounds = shape->path.isEmpty() ? QRectF() : shape->path.tightBounds();
    // The outline goes in first, so the base paint loop draws the node squares over it.
    children.push_back(std::make_shared<ShapeLayer>(shape->path, accentStrokeStyle()));
    for (const PathPoint& p : shape->path.points()) {
        Path node;
        // The offset of 3 centres the 6 x 6 square on its point: (50, 50) gives a square from (47,
        // 47) to (53, 53).
        node.addRect(QRectF(p.x - 3, p.y - 3, 6, 6));
        children.push_back(std::make_shared<ShapeLayer>(node, handleStyle()));
    }
}

LayerPtr NVAnchorPointOverlayer::copyWith(bool) const {
    auto copy = std::make_shared<NVAnchorPointOverlayer>();
    // Both overlays then refer to the same shape. The handles are made afresh from its current
    // path, so handles moved only in this overlay do not carry over.
    copy->create(shape);
    return copy;
}
