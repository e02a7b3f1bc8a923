#pragma once
// The selection overlays: the frame with its eight handles, the select tool's rubber band and the
// node-editing frame of one shape. They lie on top of a board's layer list and are never part of
// the design.
#include <map>
#include <memory>
#include <optional>

#include "core/event/mouse_hover_action.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/style/path_style.h"

class ShapeLayer;
class AnchorPointHistory;

// Family base of the overlays; its children are its drawn parts.
class NVOverlayer : public FeatureLayer {
public:
    using FeatureLayer::FeatureLayer;

    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    // Any part hit at the point.
    bool hitTest(const QPointF& point) const override;
};

// The selection frame: a rectangle around the selection (each side the bounds' side + 2, at least
// 60) and eight 6 x 6 handles on its corners and edge centres.
class NVToolsOverlayer : public NVOverlayer {
public:
    static std::shared_ptr<NVToolsOverlayer> create(const QRectF& bounds);

    // Pivot and reference of the size and angle inputs.
    QRectF targetBounds;
    std::optional<QString> tooltip;
    std::map<MouseHoverAction, Path> handles;

    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override { return QStringLiteral("Instance of 'NVToolsOverlayer'"); }
};

// The rubber band of the select tool; never hit.
class NVMultipleOverLayer : public NVOverlayer {
public:
    NVMultipleOverLayer(Path path, PathStyle pathStyle) : path(std::move(path)), pathStyle(std::move(pathStyle)) {}

    Path path;
    PathStyle pathStyle;

    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    bool hitTest(const QPointF&) const override { return false; }
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override { return QStringLiteral("Instance of 'NVMultipleOverLayer'"); }
};

// The node-editing frame of one shape; its ancestor id is the shape's id.
class NVAnchorPointOverlayer : public NVOverlayer {
public:
    static std::shared_ptr<NVAnchorPointOverlayer> create(const std::shared_ptr<ShapeLayer>& shape);

    std::shared_ptr<ShapeLayer> shape;
    // The node-drag record waiting for the pointer release.
    std::shared_ptr<AnchorPointHistory> history;

    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override { return QStringLiteral("Instance of 'NVAnchorPointOverlayer'"); }
};

// One of the three overlay classes (or a subclass).
bool isOverlayer(const LayerData* layer);
inline bool isOverlayer(const LayerPtr& layer) { return isOverlayer(layer.get()); }
