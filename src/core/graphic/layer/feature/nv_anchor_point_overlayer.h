#pragma once
// Node editing of one shape: a hollow ring on every on-curve point, a dot on every control point
// and a line from each control point to its anchor. The anchor tool picks and moves the handles and
// asks the overlay to rebuild the shape's path from them.
#include <memory>
#include <vector>

#include "core/graphic/layer/feature/nv_overlayer.h"
#include "core/graphic/layer/shape_layer.h"

class AnchorPointHistory;

// An on-curve point.
class AnchorShapeLayer : public ShapeLayer {
public:
    using ShapeLayer::ShapeLayer;
};

// An off-curve control point.
class ControlPointShapeLayer : public ShapeLayer {
public:
    using ShapeLayer::ShapeLayer;
};

// The line from an anchor to a control point.
class ControlLineShapeLayer : public ShapeLayer {
public:
    using ShapeLayer::ShapeLayer;
};

using ShapeLayerPtr = std::shared_ptr<ShapeLayer>;

// One segment of the edited path with the handles made for it. Point slot k of the segment is
// pathSegment.points[k]; slot 0 is the segment's start point.
class PathVerbData : public LayerMixin {
public:
    explicit PathVerbData(PathSegment pathSegment) : pathSegment(pathSegment) {}
    virtual ~PathVerbData() = default;

    PathSegment pathSegment;
    std::vector<ShapeLayerPtr> shapeLayers;

    // Makes the segment's handles into `shapeLayers` and returns them.
    virtual std::vector<ShapeLayerPtr> buildShapeLayers() = 0;
    // Writes the current handle positions into the segment's points and returns the segment.
    virtual PathSegment refactorPathSegment() = 0;
    // Gives the handles new paths made from the segment's points.
    virtual void updateLayerPath() = 0;

    // Handle shapes: a circle of diameter 10 centred on the point; the line from a to b, closed.
    static Path circleAt(const PathPoint& p);
    static Path linePath(const PathPoint& a, const PathPoint& b);
    // The centre of the handle's path bounds (tight bounds, or the layer's box) as a float point.
    static PathPoint tightCentre(const ShapeLayer& handle);
    static PathPoint boxCentre(const ShapeLayer& handle);

protected:
    ShapeLayerPtr makeAnchor(int slot, const std::optional<QString>& tag = std::nullopt);
    ShapeLayerPtr makeControlPoint(int slot, const std::optional<QString>& tag = std::nullopt);
    ShapeLayerPtr makeControlLine(int from, int to, const std::optional<QString>& tag = std::nullopt);
};

class MovePathVerbData : public PathVerbData {
public:
    using PathVerbData::PathVerbData;
    std::vector<ShapeLayerPtr> buildShapeLayers() override;
    PathSegment refactorPathSegment() override;
    void updateLayerPath() override;
};

class LinePathVerbData : public PathVerbData {
public:
    using PathVerbData::PathVerbData;
    std::vector<ShapeLayerPtr> buildShapeLayers() override;
    PathSegment refactorPathSegment() override;
    void updateLayerPath() override;
};

class QuadraticPathVerbData : public PathVerbData {
public:
    using PathVerbData::PathVerbData;
    std::vector<ShapeLayerPtr> buildShapeLayers() override;
    PathSegment refactorPathSegment() override;
    void updateLayerPath() override;

protected:
    // Named handles for a quadratic, unnamed ones for a conic.
    std::vector<ShapeLayerPtr> buildCurveHandles(bool named);
};

class ConicPathVerbData : public QuadraticPathVerbData {
public:
    using QuadraticPathVerbData::QuadraticPathVerbData;
    std::vector<ShapeLayerPtr> buildShapeLayers() override;
};

class CubicPathVerbData : public PathVerbData {
public:
    using PathVerbData::PathVerbData;
    std::vector<ShapeLayerPtr> buildShapeLayers() override;
    PathSegment refactorPathSegment() override;
    void updateLayerPath() override;
};

class ClosePathVerbData : public PathVerbData {
public:
    using PathVerbData::PathVerbData;
    std::vector<ShapeLayerPtr> buildShapeLayers() override;
    PathSegment refactorPathSegment() override { return pathSegment; }
    void updateLayerPath() override {}
};

class NVAnchorPointOverlayer : public NVOverlayer {
public:
    NVAnchorPointOverlayer() : NVOverlayer(QRectF()) {}

    ShapeLayerPtr shape;
    std::vector<std::unique_ptr<PathVerbData>> verbDataList;
    // The undo record of the drag in progress.
    std::shared_ptr<AnchorPointHistory> pendingHistory;

    // Takes the shape (the overlay's ancestor id becomes its id) and builds the handles of its path.
    void create(const ShapeLayerPtr& shape);
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    // Moves the handles only; the segments catch up at the next updatePathSegments.
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    bool hitTest(const QPointF& point) const override;
    // Visible anchors and control points under the point, in child order; never control lines.
    LayerList hitTestLayer(const QPointF& offset) const override;
    // Rebuilds the shape's path from the handles, keeping every conic's weight.
    void updatePathSegments();
    QString toString() const override { return QStringLiteral("Instance of 'NVAnchorPointOverlayer'"); }

private:
    void _build(const std::vector<PathSegment>& segments);
};
