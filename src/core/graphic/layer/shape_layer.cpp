#include "core/graphic/layer/shape_layer.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/log/log.h"
#include "localization/string_ext.h"
#include "platform/matrix4.h"
#include "platform/path/path_ops.h"
#include "platform/path/path_svg.h"

namespace {

// Stroke paints keep the defaults of the original toolkit: butt caps, miter joins, limit 4.
QPen strokePen(const QColor& color, double width, Qt::PenJoinStyle join = Qt::MiterJoin) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(join);
    pen.setMiterLimit(4.0);
    return pen;
}

// How far past its points a pen paints: mitre joins up to the limit, caps, in path units.
double penReach(const QPen& pen) {
    const double w = pen.widthF();
    if (!std::isfinite(w)) return std::numeric_limits<double>::infinity();
    return std::abs(w) * (std::max(pen.miterLimit(), 1.0) + 1);
}

// Whether the paint of a path with these control bounds can change a pixel of the painter's
// device inside its clip: the bounds grown by the pens' reach and by anti-aliasing and cosmetic
// pens (a few device pixels). Shapes outside the view then cost no rasterising at all.
// Pictures and printers record everything: they are never culled.
bool reachesView(const QPainter& canvas, const QRectF& control, double reach) {
    const QPaintDevice* device = canvas.device();
    if (!device) return true;
    const int kind = device->devType();
    if (kind != QInternal::Image && kind != QInternal::Widget && kind != QInternal::Pixmap) return true;
    if (!std::isfinite(reach) || !std::isfinite(control.left()) || !std::isfinite(control.top()) ||
        !std::isfinite(control.right()) || !std::isfinite(control.bottom()))
        return true;
    // Logical to device-independent units: the world and the window-viewport transforms.
    const QTransform world = canvas.combinedTransform();
    if (world.type() == QTransform::TxProject) return true;
    constexpr double aa = 3;  // device pixels
    const QRectF grown = control.adjusted(-reach, -reach, reach, reach);
    const QRectF onDevice = world.mapRect(grown).adjusted(-aa, -aa, aa, aa);
    // In device-independent units the device is never larger than this (a ratio below 1 aside).
    if (device->devicePixelRatioF() < 1) return true;
    QRectF view(0, 0, device->width(), device->height());
    if (canvas.hasClipping()) view = view.intersected(world.mapRect(canvas.clipBoundingRect()));
    return onDevice.intersects(view);
}

bool overlaps(const Path& a, const Path& b) {
    return PathOps::hasAnyContour(PathOps::combine(a, b, PathOp::Intersect));
}

}  // namespace

struct ShapeLayer::PainterPathCache {
    std::vector<PathVerb> verbs;
    std::vector<PathPoint> points;
    std::vector<float> weights;
    PathFillType fillType = PathFillType::NonZero;
    QPainterPath painted;

    template <class T>
    static bool same(const std::vector<T>& a, const std::vector<T>& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }
    // Bit for bit: a point that changed in any way (even -0 to 0) builds the form again.
    bool matches(const Path& p) const {
        return fillType == p.fillType() && same(verbs, p.verbs()) && same(points, p.points()) &&
               same(weights, p.conicWeights());
    }
};

ShapeLayer::ShapeLayer(Path p, PathStyle style) : path(std::move(p)), pathStyle(std::move(style)) {}

ShapeLayer::~ShapeLayer() = default;

void ShapeLayer::keepPainterPath() const {
    if (_painterPath && _painterPath->matches(path)) return;
    if (!_painterPath) _painterPath = std::make_unique<PainterPathCache>();
    PainterPathCache& c = *_painterPath;
    c.verbs = path.verbs();
    c.points = path.points();
    c.weights = path.conicWeights();
    c.fillType = path.fillType();
    path.toPainterPath(c.painted);
}

const QPainterPath* ShapeLayer::keptPainterPath() const {
    return _painterPath && _painterPath->matches(path) ? &_painterPath->painted : nullptr;
}

const QPainterPath& ShapeLayer::painterPathForPaint() const {
    // One path per thread whose storage every paint reuses.
    thread_local QPainterPath own;
    const QPainterPath* kept = keptPainterPath();
    if (!kept) {
        path.toPainterPath(own);
        return own;
    }
    // A copy of its own: a painter fills lazy caches inside the path's shared data, and bands on
    // several threads paint the same layer at once. Copying the elements is still far cheaper than
    // converting the curves again.
    own.clear();
    own.addPath(*kept);
    own.setFillRule(kept->fillRule());
    return own;
}

namespace {

// Whether transform(m) leaves every point of the path finite in float. Under an affine matrix each
// coordinate Path::transform computes (products and sums in double, then rounded to float) only
// grows or only shrinks with x, and likewise with y, rounding included: over the box of the
// points it is largest and smallest at the box's corners. So when the four corners map into float
// every point does, and finding the box costs a fraction of mapping every point. A projective
// matrix (a point's image can run off between corners) or corners beyond float take the exact walk.
bool pointsStayFinite(const Path& path, const Matrix4& m) {
    const bool affine = m[3] == 0 && m[7] == 0 && m[15] == 1;
    const std::vector<PathPoint>& points = path.points();
    if (!affine || points.empty()) return path.isFiniteAfter(m);
    for (float w : path.conicWeights()) {
        if (!std::isfinite(w)) return false;
    }
    float left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const PathPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    for (const auto& [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
        double mx, my;
        m.mapPoint(x, y, &mx, &my);
        if (!std::isfinite(toPathFloat(mx)) || !std::isfinite(toPathFloat(my))) return path.isFiniteAfter(m);
    }
    return true;
}

}  // namespace

bool ShapeLayer::acceptsTransform(const Matrix4& m) const {
    return m.isFinite() && pointsStayFinite(path, m);
}

void ShapeLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    if (!m || !acceptsTransform(*m)) return;
    applyTransform(*m);
}

void ShapeLayer::applyTransform(const Matrix4& m) {
    path.transform(m);
    updateProperties(m);
}

void ShapeLayer::paint(QPainter& canvas, const QSizeF&, const std::optional<LayerOutlineStyle>& style) {
    if (!layerHelper.visible || layerHelper.deleted) return;
    numberPaint();
    const bool outline = style && style->mode == PaintMode::outline;
    if (!outline && pathStyle.fill) path.setFillType(pathStyle.fill->fillType);
    keepPainterPath();
    paintPixels(canvas, style);
    if (!outline) updateProperties();
}

void ShapeLayer::settlePaint(const std::optional<LayerOutlineStyle>& style) {
    if (!layerHelper.visible || layerHelper.deleted) return;
    numberPaint();
    const bool outline = style && style->mode == PaintMode::outline;
    if (!outline && pathStyle.fill) path.setFillType(pathStyle.fill->fillType);
    if (!outline) updateProperties();
}

void ShapeLayer::paintPixels(QPainter& canvas, const std::optional<LayerOutlineStyle>& style, bool culled) const {
    if (underEditor) return;
    // Anti-aliased like every paint of the layers, without changing the caller's painter for good.
    const bool wasAntialiased = canvas.testRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    struct RestoreHint {
        QPainter& c;
        bool on;
        ~RestoreHint() { c.setRenderHint(QPainter::Antialiasing, on); }
    } restoreHint{canvas, wasAntialiased};
    if (!culled && !reachesView(canvas, path.controlBounds(), paintReach(style))) return;
    if (style && style->mode == PaintMode::outline) {
        const QColor color = style->color.value_or(QColor(Qt::black));
        const QPainterPath& qp = painterPathForPaint();
        if (style->style.value_or(PaintingStyle::stroke) == PaintingStyle::fill)
            canvas.fillPath(qp, color);
        else
            canvas.strokePath(qp, strokePen(color, style->width.value_or(0)));
        return;
    }
    _paintStyled(canvas, painterPathForPaint());
}

void ShapeLayer::paintPartPixels(QPainter& canvas, const Path& part) const {
    if (underEditor) return;
    const bool wasAntialiased = canvas.testRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    thread_local QPainterPath qp;
    part.toPainterPath(qp);
    _paintStyled(canvas, qp);
    canvas.setRenderHint(QPainter::Antialiasing, wasAntialiased);
}

void ShapeLayer::_paintStyled(QPainter& canvas, const QPainterPath& qp) const {
    if (pathStyle.fill) canvas.fillPath(qp, pathStyle.fill->toUiColor());
    if (pathStyle.stroke) {
        const StrokeStyle& s = *pathStyle.stroke;
        canvas.strokePath(qp, strokePen(s.toUiColor(), s.width, s.join.value_or(Qt::MiterJoin)));
    }
    if (layerHelper.selectedStroke) canvas.strokePath(qp, *layerHelper.selectedStroke);
}

double ShapeLayer::paintReach(const std::optional<LayerOutlineStyle>& style) const {
    if (style && style->mode == PaintMode::outline) {
        if (style->style.value_or(PaintingStyle::stroke) == PaintingStyle::fill) return 0;
        return penReach(strokePen(Qt::black, style->width.value_or(0)));
    }
    double reach = 0;
    if (pathStyle.stroke) reach = penReach(strokePen(Qt::black, pathStyle.stroke->width));
    if (layerHelper.selectedStroke) reach = std::max(reach, penReach(*layerHelper.selectedStroke));
    return reach;
}

std::optional<QRectF> ShapeLayer::boundingBox(bool ignoreVisible) const {
    if (layerHelper.deleted || (ignoreVisible && !layerHelper.visible)) return std::nullopt;
    return path.tightBounds();
}

bool ShapeLayer::hitTest(const QPointF& point) const {
    if (!layerHelper.visible || layerHelper.deleted) return false;
    return touchBingo(path, point);
}

bool ShapeLayer::intersect(const std::optional<Path>& other) const {
    if (!other) return false;
    try {
        bool hasLine = false, hasMove = false;
        PathSegment firstLine;
        for (const PathSegment& s : path.iter()) {
            if (s.verb == PathVerb::Move) hasMove = true;
            if (s.verb == PathVerb::Line) {
                if (!hasLine) firstLine = s;
                hasLine = true;
            }
        }
        // A short open stroke is caught within 5 units of its line.
        if (!UIPath::isClose(path) && path.verbs().size() < 4 && hasLine && hasMove) {
            const QPointF a(firstLine.points[0].x, firstLine.points[0].y);
            const QPointF b(firstLine.points[1].x, firstLine.points[1].y);
            return overlaps(*other, rectanglePathBy(a, b, 10));
        }
        return overlaps(*other, path);
    } catch (const std::exception& e) {
        Log::e(QStringLiteral("ShapeLayer"), QString::fromUtf8(e.what()));
        return false;
    }
}

LayerPtr ShapeLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<ShapeLayer>(Paths::from(path), pathStyle.copyWith());
    copy->path.setFillType(path.fillType());
    copyIdentityTo(*copy, reserveId);
    copy->fillColor = fillColor;
    copy->strokeColor = strokeColor;
    copy->x = x;
    copy->y = y;
    copy->originBounds = originBounds;
    copy->snapshot = snapshot.copyWith();
    copy->matrix = matrix;
    copy->appliedMatrices = appliedMatrices;
    return copy;
}

std::optional<QString> ShapeLayer::toSvgString(const LayerSvgOptions& options) const {
    if (layerHelper.deleted) return QString();
    if (!layerHelper.visible && !options.ignoreInVisible) return QString();
    // A point beyond float would be written as inf or nan, which no reader takes.
    if (!path.isFinite()) return QString();
    QString out = QStringLiteral("<path ");
    if (std::optional<QString> attrs = pathStyle.toSvgStyleString()) out += *attrs;
    out += QStringLiteral(" d=\"");
    out += PathSvg::toPathData(path);
    out += QStringLiteral("\"/>");
    return out;
}

void ShapeLayer::updateProperties(const std::optional<Matrix4>& transform) {
    if (!transform) {
        if (pathStyle.fill) fillColor = pathStyle.fill->toUiColor();
        if (pathStyle.stroke) {
            strokeColor = pathStyle.stroke->toUiColor();
            strokeWidth = pathStyle.stroke->width;
        }
        return;
    }
    const std::optional<QRectF> b = boundingBox();
    if (!originBounds) originBounds = b;
    setBoxProperties(b);
    angle = computeAngleProperties(transform, angle);
    snapshot.update(nullptr, b, angle);
}

void ShapeLayer::setPathStyleColor(const QColor& color, bool shouldFillColor) {
    if (pathStyle.fill) {
        fillColor = color;
        pathStyle.fill->setColor(color);
    } else if (shouldFillColor) {
        pathStyle.fill = FillStyle::fromColor(color);
    }
    if (pathStyle.stroke) {
        strokeColor = color;
        strokeWidth = pathStyle.stroke->width;
        pathStyle.stroke->setColor(color);
    }
}

QString ShapeLayer::toString() const { return StringExt::localString(QStringLiteral("LAYERS")); }

void ShapeLayer::setStrokeJoin(Qt::PenJoinStyle join) {
    if (pathStyle.stroke) pathStyle.stroke->join = join;
}

std::optional<Path> LineShapeLayer::getFakePath(double w) const {
    for (const PathSegment& s : path.iter()) {
        if (s.verb != PathVerb::Line) continue;
        return rectanglePathBy(QPointF(s.points[0].x, s.points[0].y), QPointF(s.points[1].x, s.points[1].y), w);
    }
    return std::nullopt;
}

bool LineShapeLayer::touchBingo(const Path&, const QPointF& point) const {
    const std::optional<Path> band = getFakePath(10);
    return band && band->contains(point.x(), point.y());
}

bool LineShapeLayer::intersect(const std::optional<Path>& other) const {
    if (!other) return false;
    const std::optional<Path> band = getFakePath(1);
    if (!band) return false;
    try {
        return overlaps(*other, *band);
    } catch (...) {
        return false;
    }
}
