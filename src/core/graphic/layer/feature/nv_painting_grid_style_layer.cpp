#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtMath>
#include <QPainterPath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/graphic/layer/shape_layer.h"
#include "core/utils/image_shift.h"
#include "core/utils/band_painter.h"
#include "theme/theme_data.h"

namespace {

// The pieces of a path of separate horizontal and vertical lines, each a move and a line, that lie
// in `area`, cut to it in the same direction as the whole line. Nothing for any other path.
std::optional<Path> linesReaching(const Path& lines, const QRectF& area) {
    const std::vector<PathVerb>& verbs = lines.verbs();
    const std::vector<PathPoint>& pts = lines.points();
    if (verbs.size() % 2 != 0 || pts.size() != verbs.size()) return std::nullopt;
    Path part;
    const float left = float(area.left()), right = float(area.right());
    const float top = float(area.top()), bottom = float(area.bottom());
    for (std::size_t i = 0; i < verbs.size(); i += 2) {
        if (verbs[i] != PathVerb::Move || verbs[i + 1] != PathVerb::Line) return std::nullopt;
        const PathPoint a = pts[i], b = pts[i + 1];
        if (a.y == b.y) {
            if (a.y < top || a.y > bottom || std::max(a.x, b.x) < left || std::min(a.x, b.x) > right) continue;
            part.moveTo(std::clamp(a.x, left, right), a.y);
            part.lineTo(std::clamp(b.x, left, right), b.y);
        } else if (a.x == b.x) {
            if (a.x < left || a.x > right || std::max(a.y, b.y) < top || std::min(a.y, b.y) > bottom) continue;
            part.moveTo(a.x, std::clamp(a.y, top, bottom));
            part.lineTo(b.x, std::clamp(b.y, top, bottom));
        } else {
            return std::nullopt;
        }
    }
    return part;
}

// The grid's children when they are all plain shapes (what painting in parts knows), with what
// each one's paint leaves besides pixels settled in paint order.
bool settledShapes(const LayerList& children, std::vector<ShapeLayer*>& shapes) {
    for (const LayerPtr& c : children) {
        if (!isExactly<ShapeLayer>(c)) return false;
        shapes.push_back(static_cast<ShapeLayer*>(c.get()));
    }
    for (ShapeLayer* s : shapes) s->settlePaint();
    return true;
}

// The shapes' pixels in `area`, to which the painter is clipped: stroking every line of the view
// for a band or a strip costs far more than the few that reach it, and a straight line's pixels
// away from its ends do not depend on where it ends, so each is cut a little past the area.
void paintLinesIn(QPainter& p, const std::vector<ShapeLayer*>& shapes, const QRectF& area) {
    const QRectF reach = area.adjusted(-2, -2, 2, 2);
    for (const ShapeLayer* s : shapes) {
        if (!s->layerHelper.visible || s->layerHelper.deleted) continue;
        if (const std::optional<Path> part = linesReaching(s->path, reach)) {
            s->paintPartPixels(p, *part);
        } else {
            s->paintPixels(p);
        }
    }
}

}  // namespace

NvPaintingGridStyleLayer::NvPaintingGridStyleLayer(QWidget* context, std::shared_ptr<GestureData> gestureData)
    : context(context), gestureData(std::move(gestureData)) {}

void NvPaintingGridStyleLayer::paintGridLine(const GestureData& g, bool horizontal, const QSizeF& size, Path& path) {
    const double tick = g.rulerScreenStep;
    // A spacing that is not a positive number has no lines (and must not loop for ever).
    if (!std::isfinite(tick) || tick <= 0) return;
    const double extent = horizontal ? size.height() : size.width();
    if (!std::isfinite(extent)) return;
    const double phase = LayerMixin::mod(horizontal ? g.rulerOrigin.y() : g.rulerOrigin.x(), tick);
    const double minor = tick / 5;
    const int count = int(std::floor((extent - (phase - tick)) / minor));
    for (int i = 0; i <= count; ++i) {
        const double e = phase - tick + i * minor;
        if (e > extent) break;
        const float c = float(std::round(e) + 0.5);
        if (horizontal) {
            path.moveTo(0, c);
            path.lineTo(float(size.width()), c);
        } else {
            path.moveTo(c, float(size.height()));
            path.lineTo(c, 0);
        }
    }
}

void NvPaintingGridStyleLayer::_build(const QSizeF& size) {
    children.clear();
    auto background = FeatureShapes::filled(FeatureShapes::rect(QRectF(0, 0, size.width(), size.height())), _fillColor());
    const QSizeF lineSize = gridSize ? QSizeF(0, 0) : size;
    Path lines;
    paintGridLine(*gestureData, true, lineSize, lines);
    paintGridLine(*gestureData, false, lineSize, lines);
    auto grid = FeatureShapes::stroked(std::move(lines), ThemeDataExtension::primaryTextColor20(), 0.5);
    children.push_back(background);
    children.push_back(grid);
}

QColor NvPaintingGridStyleLayer::_fillColor() const {
    return gridSize ? QColor::fromRgba(kPageChosenColor) : ThemeDataExtension::primaryFillColor20();
}

bool NvPaintingGridStyleLayer::coversView() const {
    return layerHelper.visible && !layerHelper.deleted && _fillColor().alpha() == 255;
}

void NvPaintingGridStyleLayer::paint(QPainter& canvas, const QSizeF& size,
                                     const std::optional<LayerOutlineStyle>& style) {
    _build(size);
    _lastBanded = false;
    _lastShifted = false;
    const QColor fillColor = _fillColor();
    const QRgb fill = fillColor.rgba(), line = ThemeDataExtension::primaryTextColor20().rgba();
    const double dpr = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    // Only a plain paint into the view's own pixels can take the kept raster.
    const bool plain = canvas.worldTransform().isIdentity() && !canvas.hasClipping() &&
                       canvas.compositionMode() == QPainter::CompositionMode_SourceOver && canvas.opacity() == 1 && !style &&
                       layerHelper.visible && !layerHelper.deleted;
    if (!plain || size.isEmpty()) {
        paintChildren(canvas, size, style);
        return;
    }
    Raster& r = _raster;
    // The line positions, as _build laid them out.
    std::vector<float> rows, columns;
    if (!gridSize) {
        Path h, v;
        paintGridLine(*gestureData, true, size, h);
        paintGridLine(*gestureData, false, size, v);
        for (std::size_t i = 0; i < h.points().size(); i += 2) rows.push_back(h.points()[i].y);
        for (std::size_t i = 0; i < v.points().size(); i += 2) columns.push_back(v.points()[i].x);
    }
    const bool sameLook = r.valid && r.size == size && r.dpr == dpr && r.step == gestureData->rulerScreenStep &&
                          r.gridSize == gridSize && r.fill == fill && r.line == line;
    if (sameLook && r.rows == rows && r.columns == columns) {
        LayerData::paintCounter += r.consumed;
        canvas.drawImage(QPointF(0, 0), r.image);
        return;
    }
    if (sameLook && _shiftRaster(size, dpr, rows, columns)) {
        _lastShifted = true;
        r.origin = gestureData->rulerOrigin;
        r.rows = std::move(rows);
        r.columns = std::move(columns);
        canvas.drawImage(QPointF(0, 0), r.image);
        return;
    }
    const QSize pixels(qMax(1, qCeil(size.width() * dpr)), qMax(1, qCeil(size.height() * dpr)));
    // An opaque background covers every pixel of the raster: kept without alpha, the raster is then
    // copied onto the view instead of blended, which saves a full-view blend every frame.
    const QImage::Format format =
        qAlpha(fill) == 255 && dpr == 1 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (r.image.size() != pixels || r.image.format() != format) r.image = QImage(pixels, format);
    r.image.setDevicePixelRatio(dpr);
    const std::int64_t start = LayerData::paintCounter;
    r.antialiased = canvas.testRenderHint(QPainter::Antialiasing);
    _lastBanded = _paintInBands(canvas.renderHints(), dpr);
    if (!_lastBanded) {
        r.image.fill(format == QImage::Format_RGB32 ? fillColor : QColor(Qt::transparent));
        QPainter p(&r.image);
        p.setRenderHints(canvas.renderHints());
        paintChildren(p, size, style);
    }
    r.consumed = LayerData::paintCounter - start;
    r.size = size;
    r.dpr = dpr;
    r.step = gestureData->rulerScreenStep;
    r.origin = gestureData->rulerOrigin;
    r.rows = std::move(rows);
    r.columns = std::move(columns);
    r.gridSize = gridSize;
    r.fill = fill;
    r.line = line;
    r.valid = true;
    canvas.drawImage(QPointF(0, 0), r.image);
}

bool NvPaintingGridStyleLayer::_paintInBands(QPainter::RenderHints hints, double dpr) {
    // A zoom step or a pan by a fraction of a pixel moves every line: the whole raster is painted
    // again, in bands of rows on several threads (a band's clip changes no pixel inside it).
    if (dpr != 1) return false;
    std::vector<ShapeLayer*> shapes;
    if (!settledShapes(children, shapes)) return false;
    paintInBands(_raster.image, hints, [&shapes](QPainter& p, const QRectF& band) { paintLinesIn(p, shapes, band); });
    return true;
}

bool NvPaintingGridStyleLayer::_shiftRaster(const QSizeF& size, double dpr, const std::vector<float>& rows,
                                           const std::vector<float>& columns) {
    Raster& r = _raster;
    const QPointF moved = (gestureData->rulerOrigin - r.origin) * dpr;
    const int ix = int(std::lround(moved.x())), iy = int(std::lround(moved.y()));
    constexpr double eps = 1e-3;
    if (std::abs(moved.x() - ix) > eps || std::abs(moved.y() - iy) > eps) return false;
    if (std::abs(ix) >= r.image.width() || std::abs(iy) >= r.image.height()) return false;
    // Every line the moved pixels show must be a line of this frame, and the other way round.
    auto shifted = [&](const std::vector<float>& before, const std::vector<float>& now, double d, double extent) {
        auto has = [](const std::vector<float>& v, double c) {
            return std::any_of(v.begin(), v.end(), [&](float x) { return std::abs(x - c) <= eps; });
        };
        auto kept = [&](double c) { return c >= -1 && c <= extent + 1; };
        for (float c : now) {
            if (kept(c - d) && !has(before, c - d)) return false;
        }
        for (float o : before) {
            if (kept(o + d) && !has(now, o + d)) return false;
        }
        return true;
    };
    if (!shifted(r.rows, rows, iy / dpr, size.height()) || !shifted(r.columns, columns, ix / dpr, size.width()))
        return false;
    const QRegion exposed = shiftImageInPlace(r.image, ix, iy);
    QPainter p(&r.image);
    p.setRenderHint(QPainter::Antialiasing, r.antialiased);
    std::vector<ShapeLayer*> shapes;
    if (dpr == 1 && settledShapes(children, shapes)) {
        // Each strip on its own: the pieces cut for one must not paint twice where strips meet.
        for (const QRect& e : exposed) {
            p.setClipRect(e);
            paintLinesIn(p, shapes, QRectF(e));
        }
        return true;
    }
    if (dpr == 1) {
        p.setClipRegion(exposed);
    } else {
        QPainterPath clip;
        for (const QRect& e : exposed) clip.addRect(QRectF(e.left() / dpr, e.top() / dpr, e.width() / dpr, e.height() / dpr));
        p.setClipPath(clip);
    }
    paintChildren(p, size, std::nullopt);
    return true;
}

void NvPaintingGridStyleLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    transformSelfAndChildren(m);
}

std::optional<QRectF> NvPaintingGridStyleLayer::boundingBox(bool ignoreVisible) const {
    return childrenBounds(ignoreVisible);
}

LayerPtr NvPaintingGridStyleLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<NvPaintingGridStyleLayer>(context, gestureData);
    copyChildrenTo(*copy, reserveId);
    return copy;
}
