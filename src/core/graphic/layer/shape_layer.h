#pragma once
// The leaf that carries cuttable geometry: one path in design units with its fill and stroke.
// Every transform is applied to the path itself, so the path is always in design coordinates.
#include "core/graphic/layer/layer_data.h"
#include "core/graphic/style/path_style.h"

#include <memory>

class QPainterPath;

class ShapeLayer : public LayerData {
public:
    ShapeLayer(Path path, PathStyle pathStyle);
    ~ShapeLayer() override;

    // Role of a handle shape of the node-editing overlay ("point_0", "ctrl_1", ...).
    std::optional<QString> tag;
    Path path;
    PathStyle pathStyle;
    // The on-canvas editor shows this text in its place: its paint draws no pixels meanwhile. Not
    // the user's visibility, which the layer's eye shows and sets; a copy is drawn.
    bool underEditor = false;

    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    bool acceptsTransform(const Matrix4& matrix) const override;
    void applyTransform(const Matrix4& matrix) override;
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    // What a paint leaves besides pixels (paint number, fill rule, colour properties), so that
    // `paintPixels` on other threads can stand in for the rest.
    void settlePaint(const std::optional<LayerOutlineStyle>& style = std::nullopt);
    // Only the pixels of a paint: no paint number, no settled fill rule, no property update. Safe to
    // call from several threads at once on painters of their own. A shape that cannot reach the
    // painter's clip is skipped, unless the caller has `culled` it already.
    void paintPixels(QPainter& canvas, const std::optional<LayerOutlineStyle>& style = std::nullopt,
                     bool culled = false) const;
    // What `paintPixels` paints with `part` in place of the path, in this shape's own style: a piece
    // of the path, such as the lines of it that reach one band of rows. As thread-safe.
    void paintPartPixels(QPainter& canvas, const Path& part) const;
    // How far past the path's control points its paint can reach (pens' joins and caps).
    double paintReach(const std::optional<LayerOutlineStyle>& style = std::nullopt) const;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    bool hitTest(const QPointF& point) const override;
    bool intersect(const std::optional<Path>& path) const override;
    // Always a plain ShapeLayer, whatever the source's class.
    LayerPtr copyWith(bool reserveId = false) const override;
    std::optional<QString> toSvgString(const LayerSvgOptions& options = {}) const override;
    void updateProperties(const std::optional<Matrix4>& transform = std::nullopt) override;
    void setPathStyleColor(const QColor& color, bool shouldFillColor = false) override;
    QString toString() const override;

    // The stroke's join, when there is a stroke.
    void setStrokeJoin(Qt::PenJoinStyle join);

    // The painter's form of `path`, kept while the path stays the same (compared point for point,
    // so any change of it, however made, builds it again). Keeping it costs one comparison a frame
    // instead of a conversion of every curve; not thread-safe for one layer (`paintPixels` only
    // reads it, and converts on its own while it is out of date).
    void keepPainterPath() const;
    // The kept form when it still matches the path, else null.
    const QPainterPath* keptPainterPath() const;

private:
    // Valid until this thread's next call.
    const QPainterPath& painterPathForPaint() const;
    void _paintStyled(QPainter& canvas, const QPainterPath& qp) const;
    struct PainterPathCache;
    mutable std::unique_ptr<PainterPathCache> _painterPath;
};

// Shapes, lines and the shape-backed kinds derived from them.
inline bool isShapeFamily(const LayerData* l) { return dynamic_cast<const ShapeLayer*>(l) != nullptr; }
inline bool isShapeFamily(const LayerPtr& l) { return isShapeFamily(l.get()); }

// A path drawn with the pen tool.
class DrawShapeLayer : public ShapeLayer {
public:
    using ShapeLayer::ShapeLayer;
};

// The straight line of the line tool: hit and caught by a band around its first line segment.
class LineShapeLayer : public ShapeLayer {
public:
    using ShapeLayer::ShapeLayer;

    // The band of its first line segment, or nothing without one.
    std::optional<Path> getFakePath(double width = 1) const;
    // The band of width 10 contains the point; the path argument is not used.
    bool touchBingo(const Path& path, const QPointF& point) const override;
    bool intersect(const std::optional<Path>& path) const override;
};
