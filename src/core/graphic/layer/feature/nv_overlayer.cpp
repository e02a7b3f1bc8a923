#include "core/graphic/layer/feature/nv_overlayer.h"

#include <QPainter>

#include "core/graphic/layer/shape_layer.h"

void NVOverlayer::transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot) {
    if (!matrix) return;
    const Matrix4 m = effectiveTransform(*matrix, pivot);
    for (const LayerPtr& c : children) c->transform(m);
}

void NVOverlayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>&) {
    if (!layerHelper.visible) return;
    for (const LayerPtr& c : children) c->paint(canvas, size);
}

std::optional<QRectF> NVOverlayer::boundingBox(bool ignoreVisible) const {
    return computeBoundingBox(children, ignoreVisible);
}

bool NVOverlayer::hitTest(const QPointF& point) const {
    return std::any_of(children.begin(), children.end(), [&](const LayerPtr& c) { return c->hitTest(point); });
}

std::shared_ptr<NVToolsOverlayer> NVToolsOverlayer::create(const QRectF& bounds) {
    auto frame = std::make_shared<NVToolsOverlayer>();
    frame->targetBounds = bounds;
    const double w = std::max(bounds.width() + 2, 60.0);
    const double h = std::max(bounds.height() + 2, 60.0);
    const QPointF c = bounds.center();
    const QRectF r(c.x() - w / 2, c.y() - h / 2, w, h);
    frame->addChild(std::make_shared<ShapeLayer>(Path().addRect(r), accentStrokeStyle()));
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
    for (const auto& [action, p] : spots) {
        Path handle;
        handle.addRect(QRectF(p.x() - 3, p.y() - 3, 6, 6));
        frame->handles[action] = handle;
        frame->addChild(std::make_shared<ShapeLayer>(handle, handleStyle()));
    }
    return frame;
}

LayerPtr NVToolsOverlayer::copyWith(bool) const { return create(targetBounds); }

void NVMultipleOverLayer::transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot) {
    if (matrix) path.transform(effectiveTransform(*matrix, pivot));
}

void NVMultipleOverLayer::paint(QPainter& canvas, const QSizeF&, const std::optional<LayerOutlineStyle>&) {
    if (!layerHelper.visible) return;
    const QPainterPath qp = path.toPainterPath();
    if (pathStyle.fill) canvas.fillPath(qp, pathStyle.fill->toUiColor());
    if (pathStyle.stroke) canvas.strokePath(qp, QPen(pathStyle.stroke->toUiColor(), pathStyle.stroke->width));
}

std::optional<QRectF> NVMultipleOverLayer::boundingBox(bool) const {
    if (path.isEmpty()) return std::nullopt;
    return path.tightBounds();
}

LayerPtr NVMultipleOverLayer::copyWith(bool) const { return std::make_shared<NVMultipleOverLayer>(path, pathStyle); }

std::shared_ptr<NVAnchorPointOverlayer> NVAnchorPointOverlayer::create(const std::shared_ptr<ShapeLayer>& shape) {
    auto overlay = std::make_shared<NVAnchorPointOverlayer>();
    overlay->shape = shape;
    if (!shape) return overlay;
    overlay->ancestorId = shape->id;
    // The outline of the edited shape; node handles on each on-curve point.
    overlay->children.push_back(std::make_shared<ShapeLayer>(shape->path, accentStrokeStyle()));
    for (const PathPoint& p : shape->path.points()) {
        Path node;
        node.addRect(QRectF(p.x - 3, p.y - 3, 6, 6));
        overlay->children.push_back(std::make_shared<ShapeLayer>(node, handleStyle()));
    }
    return overlay;
}

LayerPtr NVAnchorPointOverlayer::copyWith(bool) const { return create(shape); }

bool isOverlayer(const LayerData* layer) { return dynamic_cast<const NVOverlayer*>(layer) != nullptr; }
