/*
 * Turns a shape's path into draggable handles and the handles back into a path. create splits the
 * path into segments, and each gets a PathVerbData that builds its anchors, control points and
 * control lines, which become the overlay's children. Moving a handle leaves the shape alone until
 * updatePathSegments reads the points back from the handle centres, rebuilds the path in segment
 * order and redraws the handles of changed segments. _build refills the children and verbDataList
 * together, which keeps the two in step.
 */
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <cmath>

#include <algorithm>

#include "core/graphic/history/anchor_point_history.h"

// ---- PathVerbData ----

Path PathVerbData::circleAt(const PathPoint& p) {
    // The radius is fixed at 5 around the point: (20, 30) gives a box from (15, 25) to (25, 35),
    // whose centre is the point again. tightCentre and boxCentre rely on this to read a moved
    // handle back.
    Path path;
    path.addOval(QRectF(double(p.x) - 5, double(p.y) - 5, 10, 10));
    return path;
}

Path PathVerbData::linePath(const PathPoint& a, const PathPoint& b) {
    Path path;
    path.moveTo(a).lineTo(b).close();
    return path;
}

PathPoint PathVerbData::tightCentre(const ShapeLayer& handle) {
    const QPointF c = handle.path.tightBounds().center();
    return {float(c.x()), float(c.y())};
}

PathPoint PathVerbData::boxCentre(const ShapeLayer& handle) {
    // The layer's own box comes first, the path's tight bounds only when it has none. Move and
    // line anchors are read this way, the curve handles through tightCentre.
    const QPointF c = handle.boundingBox().value_or(handle.path.tightBounds()).center();
    return {float(c.x()), float(c.y())};
}

ShapeLayerPtr PathVerbData::makeAnchor(int slot, const std::optional<QString>& tag) {
    // slot indexes the segment's points and must be one its verb uses: 0 for a move, 1 for a
    // line's end, 3 for a cubic's end.
    const PathPoint p = pathSegment.points[slot];
    auto handle = std::make_shared<AnchorShapeLayer>(circleAt(p), accentStrokeStyle());
    handle->tag = tag;
    handle->pivot = QPointF(p.x, p.y);
    return handle;
}

ShapeLayerPtr PathVerbData::makeControlPoint(int slot, const std::optional<QString>& tag) {
    const PathPoint p = pathSegment.points[slot];
    auto handle = std::make_shared<ControlPointShapeLayer>(circleAt(p), accentFillStyle());
    handle->tag = tag;
    handle->pivot = QPointF(p.x, p.y);
    return handle;
}

ShapeLayerPtr PathVerbData::makeControlLine(int from, int to, const std::optional<QString>& tag) {
    auto handle = std::make_shared<ControlLineShapeLayer>(linePath(pathSegment.points[from], pathSegment.points[to]),
                                                          accentStrokeStyle());
    handle->tag = tag;
    return handle;
}

namespace {

template <class T>
bool is(const ShapeLayerPtr& layer) {
    return dynamic_cast<const T*>(layer.get()) != nullptr;
}

}  // namespace

// move: one anchor on slot 0.
std::vector<ShapeLayerPtr> MovePathVerbData::buildShapeLayers() {
    shapeLayers = {makeAnchor(0)};
    return shapeLayers;
}

PathSegment MovePathVerbData::refactorPathSegment() {
    if (!shapeLayers.empty()) pathSegment.points[0] = boxCentre(*shapeLayers.back());
    return pathSegment;
}

void MovePathVerbData::updateLayerPath() {
    if (!shapeLayers.empty()) shapeLayers.back()->path = circleAt(pathSegment.points[0]);
}

// line: one anchor on its end, slot 1; the start carries the previous segment's anchor.
std::vector<ShapeLayerPtr> LinePathVerbData::buildShapeLayers() {
    shapeLayers = {makeAnchor(1)};
    return shapeLayers;
}

PathSegment LinePathVerbData::refactorPathSegment() {
    if (!shapeLayers.empty()) pathSegment.points[1] = boxCentre(*shapeLayers.back());
    return pathSegment;
}

void LinePathVerbData::updateLayerPath() {
    if (!shapeLayers.empty()) shapeLayers.back()->path = circleAt(pathSegment.points[1]);
}

// quadratic and conic: control line start -> control, control point, anchor on the end.
std::vector<ShapeLayerPtr> QuadraticPathVerbData::buildCurveHandles(bool named) {
    auto name = [named](const char* n) { return named ? std::optional<QString>(QString::fromLatin1(n)) : std::nullopt; };
    shapeLayers = {makeControlLine(0, 1, name("line_0")), makeControlPoint(1, name("ctrl_0")),
                   makeAnchor(2, name("point_0"))};
    return shapeLayers;
}

std::vector<ShapeLayerPtr> QuadraticPathVerbData::buildShapeLayers() { return buildCurveHandles(true); }

std::vector<ShapeLayerPtr> ConicPathVerbData::buildShapeLayers() { return buildCurveHandles(false); }

PathSegment QuadraticPathVerbData::refactorPathSegment() {
    // There is one anchor and one control point, so the class is enough to find the slot, with or
    // without tags. The control line is passed over: its ends follow from slots 0 and 1 and are
    // not read back.
    for (const ShapeLayerPtr& h : shapeLayers) {
        if (is<AnchorShapeLayer>(h)) pathSegment.points[2] = tightCentre(*h);
        else if (is<ControlPointShapeLayer>(h)) pathSegment.points[1] = tightCentre(*h);
    }
    return pathSegment;
}

// Needs points[0] already set to the previous segment's end, or the control line would start at
// the old place.
void QuadraticPathVerbData::updateLayerPath() {
    for (const ShapeLayerPtr& h : shapeLayers) {
        if (is<AnchorShapeLayer>(h)) h->path = circleAt(pathSegment.points[2]);
        else if (is<ControlPointShapeLayer>(h)) h->path = circleAt(pathSegment.points[1]);
        else if (is<ControlLineShapeLayer>(h)) h->path = linePath(pathSegment.points[0], pathSegment.points[1]);
    }
}

// cubic: both ends get an anchor; each control point has its line to its own end.
std::vector<ShapeLayerPtr> CubicPathVerbData::buildShapeLayers() {
    // The tags are the contract with cubicPointSlot and updateLayerPath: with two anchors and two
    // control points the class cannot tell the slot, and a handle with another tag would be
    // neither read back nor redrawn.
    shapeLayers = {makeAnchor(0, QStringLiteral("point_0")),       makeControlLine(0, 1, QStringLiteral("line_0")),
                   makeControlPoint(1, QStringLiteral("ctrl_0")),  makeControlLine(3, 2, QStringLiteral("line_1")),
                   makeControlPoint(2, QStringLiteral("ctrl_1")),  makeAnchor(3, QStringLiteral("point_1"))};
    return shapeLayers;
}

namespace {

// The slot of a named cubic handle that stands on a point; -1 for lines and unnamed handles.
int cubicPointSlot(const ShapeLayer& h) {
    if (!h.tag) return -1;
    if (*h.tag == QLatin1String("point_0")) return 0;
    if (*h.tag == QLatin1String("ctrl_0")) return 1;
    if (*h.tag == QLatin1String("ctrl_1")) return 2;
    if (*h.tag == QLatin1String("point_1")) return 3;
    return -1;
}

}  // namespace

PathSegment CubicPathVerbData::refactorPathSegment() {
    for (const ShapeLayerPtr& h : shapeLayers) {
        const int slot = cubicPointSlot(*h);
        // Moving ctrl_1 so that its centre is (40, 12) sets points[2] to (40, 12); the two lines
        // give -1 and are passed over. Slot 0 comes from the cubic's own point_0 anchor, not from
        // the previous segment.
        if (slot >= 0) pathSegment.points[slot] = tightCentre(*h);
    }
    return pathSegment;
}

void CubicPathVerbData::updateLayerPath() {
    for (const ShapeLayerPtr& h : shapeLayers) {
        if (const int slot = cubicPointSlot(*h); slot >= 0) {
            h->path = circleAt(pathSegment.points[slot]);
        } else if (h->tag == QStringLiteral("line_0")) {
            h->path = linePath(pathSegment.points[0], pathSegment.points[1]);
        } else if (h->tag == QStringLiteral("line_1")) {
            h->path = linePath(pathSegment.points[3], pathSegment.points[2]);
        }
    }
}

std::vector<ShapeLayerPtr> ClosePathVerbData::buildShapeLayers() {
    // A close has no point to drag, but its entry still belongs in verbDataList so that the
    // rebuilt path is closed at the same place.
    shapeLayers.clear();
    return shapeLayers;
}

// ---- NVAnchorPointOverlayer ----

namespace {

std::unique_ptr<PathVerbData> makeVerbData(const PathSegment& segment) {
    switch (segment.verb) {
    case PathVerb::Move: return std::make_unique<MovePathVerbData>(segment);
    case PathVerb::Line: return std::make_unique<LinePathVerbData>(segment);
    case PathVerb::Quad: return std::make_unique<QuadraticPathVerbData>(segment);
    case PathVerb::Conic: return std::make_unique<ConicPathVerbData>(segment);
    case PathVerb::Cubic: return std::make_unique<CubicPathVerbData>(segment);
    case PathVerb::Close: return std::make_unique<ClosePathVerbData>(segment);
    }
    return std::make_unique<ClosePathVerbData>(segment);
}

}  // namespace

void NVAnchorPointOverlayer::create(const ShapeLayerPtr& edited) {
    shape = edited;
    if (!shape) {
        _build({});
        return;
    }
    ancestorId = shape->id;
    targetBounds = shape->path.tightBounds();
    _build(shape->path.segments());
}

void NVAnchorPointOverlayer::_build(const std::vector<PathSegment>& segments) {
    children.clear();
    verbDataList.clear();
    for (const PathSegment& segment : segments) {
        std::unique_ptr<PathVerbData> data = makeVerbData(segment);
        // Child and verb data share one layer object, so moving the child is what
        // refactorPathSegment later sees through shapeLayers.
        for (const ShapeLayerPtr& handle : data->buildShapeLayers()) addChild(handle);
        verbDataList.push_back(std::move(data));
    }
}

namespace {

// The handles of one kind, drawn with one pen and brush.
struct HandleBatch {
    std::vector<QRectF> circles;
    std::vector<QLineF> lines;
    std::optional<PathStyle> style;
};

// Draws the circles with the painter's pen and brush. Circles of one size are stamped from one
// picture of the circle: far cheaper than rasterising thousands of small antialiased rings.
void drawCircles(QPainter& canvas, const std::vector<QRectF>& circles) {
    if (circles.empty()) return;
    const QTransform& t = canvas.transform();
    // A stamp suits only a canvas that is at most translated; under scaling or rotation it would
    // be resampled, so the circles are drawn directly, as they are without a device to give the
    // pixel ratio.
    if (t.type() > QTransform::TxTranslate || !canvas.device()) {
        for (const QRectF& c : circles) canvas.drawEllipse(c);
        return;
    }
    const double dpr = canvas.device()->devicePixelRatioF();
    // Half the pen lies outside the circle's box, and one more unit leaves room for antialiasing:
    // a pen of width 2 gives a margin of 2.
    const double margin = canvas.pen().style() == Qt::NoPen ? 1 : canvas.pen().widthF() / 2 + 1;
    QSizeF stampedSize;
    QImage stamp;
    for (const QRectF& c : circles) {
        // stampedSize starts out invalid, so the first circle makes a stamp; the next ones reuse
        // it until a circle of another size comes.
        if (c.size() != stampedSize) {
            stampedSize = c.size();
            const QSizeF box(c.width() + 2 * margin, c.height() + 2 * margin);
            // With a 10 x 10 circle, margin 2 and a pixel ratio of 2, the 14 x 14 box becomes 28 x
            // 28 pixels, and the extra one each way makes it 29 x 29.
            stamp = QImage((box * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
            stamp.setDevicePixelRatio(dpr);
            stamp.fill(Qt::transparent);
            QPainter p(&stamp);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(canvas.pen());
            p.setBrush(canvas.brush());
            p.drawEllipse(QRectF(QPointF(margin, margin), c.size()));
        }
        // The corner is rounded to a whole number of device pixels, as an image placed between
        // pixels would blur: left 3.3 with margin 2 and ratio 2 gives 1.3, that is 2.6 pixels,
        // rounded to 3 and placed at 1.5.
        canvas.drawImage(QPointF(std::round((c.left() - margin) * dpr) / dpr, std::round((c.top() - margin) * dpr) / dpr),
                         stamp);
    }
}

}  // namespace

void NVAnchorPointOverlayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    if (style && style->mode == PaintMode::outline) return paintChildren(canvas, size, style);
    // A long path has thousands of handles: circles and lines drawn with one pen set up once cost a
    // fraction of painting each handle's path. A handle that does not fit its kind is painted alone.
    HandleBatch lines, rings, dots;
    forEachChild([&](const LayerPtr& child) {
        auto* handle = dynamic_cast<ShapeLayer*>(child.get());
        // A handle that falls back to its own paint is drawn at once, while the batches wait for
        // the end of the loop, so it lies beneath every batched line and circle.
        if (!handle || !handle->isVisible() || handle->isDeleted()) return child->paint(canvas, size, style);
        HandleBatch* batch = nullptr;
        if (dynamic_cast<const ControlLineShapeLayer*>(handle)) batch = &lines;
        else if (dynamic_cast<const AnchorShapeLayer*>(handle)) batch = &rings;
        else if (dynamic_cast<const ControlPointShapeLayer*>(handle)) batch = &dots;
        const std::vector<PathPoint>& points = handle->path.points();
        // The first handle of a kind sets the batch's style; one with another style cannot share
        // its pen and brush. A line needs two points, since points[0] and points[1] are read
        // below.
        if (!batch || handle->layerHelper.selectedStroke || (batch->style && *batch->style != handle->pathStyle) ||
            (batch == &lines && points.size() < 2))
            return child->paint(canvas, size, style);
        batch->style = handle->pathStyle;
        handle->paintIndex = ++paintCounter;
        // Rings and dots are circles: their control square is the circle's box.
        if (batch == &lines) batch->lines.emplace_back(points[0].x, points[0].y, points[1].x, points[1].y);
        else batch->circles.push_back(handle->path.controlBounds());
    });
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // Lines go down first so that rings and dots cover their ends.
    for (HandleBatch* batch : {&lines, &rings, &dots}) {
        if (!batch->style) continue;
        const PathStyle& ps = *batch->style;
        canvas.setBrush(ps.fill ? QBrush(ps.fill->toUiColor()) : QBrush(Qt::NoBrush));
        if (ps.stroke) {
            QPen pen(ps.stroke->toUiColor(), ps.stroke->width);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(ps.stroke->join.value_or(Qt::MiterJoin));
            pen.setMiterLimit(4.0);
            canvas.setPen(pen);
        } else {
            canvas.setPen(Qt::NoPen);
        }
        if (!batch->lines.empty()) canvas.drawLines(batch->lines.data(), int(batch->lines.size()));
        drawCircles(canvas, batch->circles);
    }
    canvas.restore();
}

void NVAnchorPointOverlayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>& pivot) {
    // A matrix with NaN would spread into the handles' paths and, through their centres, into the
    // shape, so it is dropped whole.
    if (!m || isNanMatrix4(*m)) return;
    for (const LayerPtr& child : children) child->transform(m, pivot);
}

std::optional<QRectF> NVAnchorPointOverlayer::boundingBox(bool ignoreVisible) const {
    return childrenBounds(ignoreVisible);
}

bool NVAnchorPointOverlayer::hitTest(const QPointF& point) const {
    return std::any_of(children.begin(), children.end(), [&](const LayerPtr& c) { return c->hitTest(point); });
}

LayerList NVAnchorPointOverlayer::hitTestLayer(const QPointF& offset) const {
    LayerList hits;
    for (const LayerPtr& child : children) {
        const auto* handle = dynamic_cast<const ShapeLayer*>(child.get());
        if (!handle || !(dynamic_cast<const AnchorShapeLayer*>(handle) || dynamic_cast<const ControlPointShapeLayer*>(handle)))
            continue;
        if (!handle->isVisible() || handle->isDeleted()) continue;
        // Handles can overlap, as a cubic's point_0 does with the anchor ending the segment before
        // it, so every hit is returned, in child order.
        if (handle->touchBingo(handle->path, offset)) hits.push_back(child);
    }
    return hits;
}

void NVAnchorPointOverlayer::updatePathSegments() {
    if (!shape) return;
    Path rebuilt;
    // A fresh path starts with its own fill rule; without this an edit could fill or open holes in
    // the shape.
    rebuilt.setFillType(shape->path.fillType());
    for (const std::unique_ptr<PathVerbData>& data : verbDataList) {
        // Copied first because refactorPathSegment writes into data->pathSegment, and the
        // comparison below needs the old points.
        const PathSegment previous = data->pathSegment;
        PathSegment s = data->refactorPathSegment();
        // A line or curve starts where the previous segment now ends, so its control line follows
        // a moved anchor.
        if (const std::optional<PathPoint> start = rebuilt.lastPoint();
            start && (s.verb == PathVerb::Line || s.verb == PathVerb::Quad || s.verb == PathVerb::Conic)) {
            // Written to the stored segment so that a curve whose start alone moved counts as
            // changed: when a move's anchor goes from (0, 0) to (5, 0), the next quad gets
            // points[0] = (5, 0) and its control line is redrawn.
            data->pathSegment.points[0] = *start;
            s.points[0] = *start;
        }
        switch (s.verb) {
        case PathVerb::Move: rebuilt.moveTo(s.points[0]); break;
        case PathVerb::Line: rebuilt.lineTo(s.points[1]); break;
        case PathVerb::Quad: rebuilt.quadTo(s.points[1], s.points[2]); break;
        case PathVerb::Conic: rebuilt.conicTo(s.points[1], s.points[2], s.weight); break;
        case PathVerb::Cubic: rebuilt.cubicTo(s.points[1], s.points[2], s.points[3]); break;
        case PathVerb::Close: rebuilt.close(); break;
        }
        // Handles of an unchanged segment already stand on its points (a long path has thousands).
        if (!(data->pathSegment == previous)) data->updateLayerPath();
    }
    shape->path = rebuilt;
    // Each call replaces the whole entry, so the pending record ends up with the last path of the
    // edit.
    if (pendingHistory) pendingHistory->newPaths = {{shape->id, rebuilt}};
}
