#include "core/painting_board/board_paint_cache.h"

#include "core/graphic/layer/feature/feature_layer.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <utility>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/utils/image_shift.h"
#include "core/utils/band_painter.h"

namespace {

// 64-bit mixing hash over words; collisions are negligible for frame-to-frame comparison.
struct Hasher {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    void word(std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, p + i, 8);
            word(v);
        }
        std::uint64_t tail = 0;
        if (n > i) std::memcpy(&tail, p + i, n - i);  // an empty path has no data, not even a pointer
        word(tail ^ (std::uint64_t(n) << 56));
    }
    void real(double d) { bytes(&d, sizeof d); }
    void ptr(const void* p) { word(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
};

// One walk over what a run paints: everything but positions goes into the hash, the positions
// (path points, image offsets) into a list, so that a frame that only moved everything by one
// translation can be told from any other change; per top-level layer, how far its paint reaches.
struct Walk {
    Hasher h;
    std::vector<double> pts;
    std::vector<QRectF> reach;  // per top-level layer; invalid rect: reach unknown (paint it)
    int leaves = 0;
    // Bounds of the current top-level layer's points, and how far its pens reach past them.
    double minX = 0, minY = 0, maxX = 0, maxY = 0, pen = 0;
    bool any = false, unbounded = false;
    // Every shape leaf in paint order with how far its paint reaches; `threadable` stays true while
    // the run holds only shapes, folders and groups (what painting on several threads knows).
    std::vector<BoardPaintCache::Leaf> leafReach;
    // Where dragged folders put their children's picture, and a key of what each picture shows.
    std::vector<QTransform> placements;
    std::vector<std::uint64_t> placementContent;
    bool threadable = true;
    double stylePen = 0;
    // A dragged shape paints as any other, but the picture is not kept while a drag runs.
    bool dragged = false;
    bool complete = false;  // every layer of the run walked

    void point(double x, double y) {
        pts.push_back(x);
        pts.push_back(y);
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    void penWidth(double w) { pen = std::max(pen, std::isfinite(w) ? std::abs(w) : 1e9); }
    void beginTop() {
        any = unbounded = false;
        pen = 0;
    }
    void endTop() {
        if (unbounded) {
            reach.push_back(QRectF());
            return;
        }
        if (!any) {
            reach.push_back(QRectF(0, 0, 0, 0).translated(-1e9, -1e9));  // paints nothing
            return;
        }
        // Miter joins are cut at 4 pen widths past a corner; anti-aliasing adds a pixel.
        const double m = 4 * pen + 2;
        reach.push_back(QRectF(QPointF(minX - m, minY - m), QPointF(maxX + m, maxY + m)));
    }
};

void walkPath(Walk& w, const Path& p) {
    w.h.word(std::uint64_t(p.fillType()));
    w.h.bytes(p.verbs().data(), p.verbs().size() * sizeof(PathVerb));
    w.h.word(p.points().size());
    for (const PathPoint& pt : p.points()) w.point(pt.x, pt.y);
    w.h.bytes(p.conicWeights().data(), p.conicWeights().size() * sizeof(float));
}

void hashPen(Walk& w, const std::optional<QPen>& pen) {
    Hasher& h = w.h;
    if (!pen) return h.word(0);
    h.word(pen->color().rgba64());
    h.real(pen->widthF());
    w.penWidth(pen->widthF() == 0 ? 1 : pen->widthF());
    h.word(std::uint64_t(pen->style()) | std::uint64_t(pen->joinStyle()) << 8 | std::uint64_t(pen->capStyle()) << 16);
}

// A style's colour channels as stored (the paint takes each modulo 256, kept in the low 16 bits
// here): building the colour for every shape of every frame costs more than the rest of its hash.
std::uint64_t channels(int a, int r, int g, int b) {
    return std::uint64_t(std::uint16_t(a)) << 48 | std::uint64_t(std::uint16_t(r)) << 32 |
           std::uint64_t(std::uint16_t(g)) << 16 | std::uint64_t(std::uint16_t(b));
}

// A shape's fill, stroke and selection pen, and whether the editor stands in its place.
void hashShapeStyle(Walk& w, const ShapeLayer& s) {
    Hasher& h = w.h;
    const std::uint64_t underEditor = std::uint64_t(s.underEditor) << 9;
    if (s.pathStyle.fill) {
        const FillStyle& f = *s.pathStyle.fill;
        h.word(channels(f.a, f.r, f.g, f.b));
        h.word(std::uint64_t(f.fillType) | 1ull << 8 | underEditor);
    } else {
        h.word(underEditor);
    }
    if (s.pathStyle.stroke) {
        const StrokeStyle& k = *s.pathStyle.stroke;
        h.word(channels(k.a, k.r, k.g, k.b));
        h.word(std::uint64_t(k.join.value_or(Qt::PenJoinStyle(0xFF))));
        h.real(k.width);
        w.penWidth(k.width);
    } else {
        h.word(0);
    }
    hashPen(w, s.layerHelper.selectedStroke);
}

void hashOutlineStyle(Walk& w, const std::optional<LayerOutlineStyle>& style) {
    if (!style) return;
    w.h.word(1 + std::uint64_t(style->mode) + (std::uint64_t(style->style.value_or(PaintingStyle(7))) << 8));
    w.h.real(style->width.value_or(-1));
    w.h.word(style->color ? style->color->rgba64() : 0);
    w.penWidth(style->width.value_or(0));
}

// Kinds painted by the shape leaf's paint, and containers that only paint their children.
bool isShapeKind(const std::type_info& t) {
    return t == typeid(ShapeLayer) || t == typeid(DrawShapeLayer) || t == typeid(LineShapeLayer) ||
           t == typeid(TextLayer);
}
bool isContainerKind(const std::type_info& t) {
    return t == typeid(FolderLayer) || t == typeid(GroupLayer) || t == typeid(NVTextLayer);
}

// How far a shape's paint reaches past its points: its pens (the style's too), miter joins ending
// 4 pen widths past a corner, and anti-aliasing. Nothing for a shape without points.
std::optional<QRectF> shapeReach(const ShapeLayer& s, double stylePen) {
    const std::vector<PathPoint>& pts = s.path.points();
    if (pts.empty()) return std::nullopt;
    double pen = stylePen;
    if (s.pathStyle.stroke) pen = std::max(pen, std::isfinite(s.pathStyle.stroke->width) ? std::abs(s.pathStyle.stroke->width) : 1e9);
    if (const std::optional<QPen>& sel = s.layerHelper.selectedStroke) {
        const double sw = sel->widthF();
        pen = std::max(pen, std::isfinite(sw) ? std::abs(sw) * std::max(1.0, sel->miterLimit() / 4) : 1e9);
    }
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    // The outline lies in its tight bounds: once measured they spare a walk of every point a frame.
    if (QRectF tight; s.path.knownTightBounds(tight)) {
        x0 = tight.left();
        x1 = tight.right();
        y0 = tight.top();
        y1 = tight.bottom();
    } else {
        for (const PathPoint& p : pts) {
            x0 = std::min<double>(x0, p.x);
            x1 = std::max<double>(x1, p.x);
            y0 = std::min<double>(y0, p.y);
            y1 = std::max<double>(y1, p.y);
        }
    }
    if (!std::isfinite(x0 + x1 + y0 + y1)) return QRectF(-1e12, -1e12, 2e12, 2e12);
    const double m = 4 * pen + 2;
    return QRectF(QPointF(x0 - m, y0 - m), QPointF(x1 + m, y1 + m));
}

// What a shape's paint settles first: its path takes its fill's rule (the bands read the rule from
// the path). An outline view paints no fill.
void settleFillRule(ShapeLayer& s, const std::optional<LayerOutlineStyle>& style) {
    if (!(style && style->mode == PaintMode::outline) && s.pathStyle.fill) s.path.setFillType(s.pathStyle.fill->fillType);
}

double stylePenOf(const std::optional<LayerOutlineStyle>& style) {
    return style ? std::max(1.0, style->width.value_or(0)) : 0;
}

// Shapes and groups of shapes, at any depth: what a picture of the container would hold is then
// known here.
bool holdsOnlyShapes(const LayerData& container) {
    return std::all_of(container.children.begin(), container.children.end(), [](const LayerPtr& c) {
        if (!c || c->fakePaint.value_or(false)) return false;
        const std::type_info& t = typeid(*c);
        return isShapeKind(t) || (t == typeid(GroupLayer) && holdsOnlyShapes(*c));
    });
}

void prefetchLayer(const LayerData& l) {
    __builtin_prefetch(&l);
    __builtin_prefetch(&l.fakePaint);
}

void prefetchShape(const ShapeLayer& s) {
    const auto* path = reinterpret_cast<const char*>(&s.path);
    for (std::size_t at = 0; at < sizeof(Path); at += 64) __builtin_prefetch(path + at);
    __builtin_prefetch(path + sizeof(Path) - 1);
    __builtin_prefetch(&s.pathStyle);
}

// The shapes a paint of the container would draw (a hidden group draws none of its own), as leaves
// of the folder's placement in the picture's style with their reach not yet placed; with the bounds
// of their outlines (the children's bounds the placement is taken from) and, into `content`, what
// they paint. False when the container holds anything but shapes and groups of shapes, hidden ones
// too: what a picture of it would hold is then not known here. One pass: an import's folder holds
// thousands of shapes, and every pass over them costs a drag's frame a trip to memory for each.
bool addFolderLeaves(Walk& w, Walk& content, const LayerData& container, int placement,
                     const std::optional<LayerOutlineStyle>& style, std::optional<QRectF>& bounds) {
    const std::vector<LayerPtr>& children = container.children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The walk waits on memory, not on work: a shape is a kilobyte, and its checks read lines
        // far apart in it. The lines of the next shapes are asked for before they are reached.
        if (i + 4 < children.size() && children[i + 4]) prefetchLayer(*children[i + 4]);
        if (i + 2 < children.size() && children[i + 2] && isShapeKind(typeid(*children[i + 2])))
            prefetchShape(static_cast<const ShapeLayer&>(*children[i + 2]));
        const LayerPtr& c = children[i];
        if (!c || c->fakePaint.value_or(false)) return false;
        const std::type_info& t = typeid(*c);
        const bool shown = c->layerHelper.visible && !c->layerHelper.deleted;
        if (t == typeid(GroupLayer)) {
            if (!(shown ? addFolderLeaves(w, content, *c, placement, style, bounds) : holdsOnlyShapes(*c))) return false;
            continue;
        }
        if (!isShapeKind(t)) return false;
        if (!shown) continue;
        const auto& s = static_cast<const ShapeLayer&>(*c);
        ++w.leaves;
        // Settled here while the shape's lines are at hand instead of in a second pass.
        settleFillRule(const_cast<ShapeLayer&>(s), style);
        if (const std::optional<QRectF> b = s.boundingBox(true)) bounds = bounds ? LayerMixin::rectUnion(*bounds, *b) : *b;
        if (const std::optional<QRectF> reach = shapeReach(s, stylePenOf(style)))
            w.leafReach.push_back({&s, *reach, placement, &style});
        content.h.ptr(&s);
        content.h.word(std::uint64_t(s.path.fillType()));
        content.h.word(s.path.editStamp());
        hashShapeStyle(content, s);
    }
    return true;
}

// A dragged folder shows a picture of its children, recorded on its first paint in the drag and
// placed where the drag has it; a picture plays on one thread only. Until it is recorded, its
// children painted with that placement and the picture's style paint exactly what it will show,
// and they can be painted in the bands. Folders of shapes and groups of shapes only (an import's
// folder); anything else is not walked.
bool walkDraggedFolder(Walk& w, const LayerData& folder) {
    w.dragged = true;
    w.unbounded = true;
    if (!folder.layerHelper.visible || folder.layerHelper.deleted) return true;
    if (!folder.snapshot.pictureStale) return false;
    const std::size_t from = w.leafReach.size();
    const int leavesBefore = w.leaves;
    const int index = int(w.placements.size());
    Walk content;
    std::optional<QRectF> bounds;
    if (!addFolderLeaves(w, content, folder, index, folder.snapshot.pictureStyle, bounds)) return false;
    const std::optional<QTransform> placement = bounds ? folder.snapshotPlacement(*bounds) : std::nullopt;
    if (!placement) {  // draws nothing
        w.leafReach.resize(from);
        w.leaves = leavesBefore;
        return true;
    }
    if (placement->type() == QTransform::TxProject) return false;
    for (std::size_t i = from; i < w.leafReach.size(); ++i) w.leafReach[i].reach = placement->mapRect(w.leafReach[i].reach);
    w.placements.push_back(*placement);
    w.placementContent.push_back(content.h.h);
    return true;
}

// Adds what the layer paints to the walk and counts its leaves; false when the layer is of a kind
// whose painting is not known here, or paints a drag snapshot that cannot be painted otherwise.
bool walkLayer(Walk& w, const LayerData& layer) {
    Hasher& h = w.h;
    const std::type_info& t = typeid(layer);
    const LayerHelper& helper = layer.layerHelper;
    if (layer.fakePaint.value_or(false)) {
        if (t == typeid(FolderLayer)) return walkDraggedFolder(w, layer);
        // A dragged group keeps no picture: it paints as any group.
        if (!isShapeKind(t) && t != typeid(GroupLayer)) return false;
        w.dragged = true;
    }
    h.ptr(&layer);
    h.word(std::uint64_t(helper.visible) | std::uint64_t(helper.deleted) << 1);
    if (!helper.visible || helper.deleted) return isShapeKind(t) || isContainerKind(t) || t == typeid(ImageLayer);
    if (isShapeKind(t)) {
        const auto& s = static_cast<const ShapeLayer&>(layer);
        ++w.leaves;
        walkPath(w, s.path);
        hashShapeStyle(w, s);
        if (const std::optional<QRectF> reach = shapeReach(s, w.stylePen)) w.leafReach.push_back({&s, *reach});
        return true;
    }
    if (t == typeid(ImageLayer)) {
        const auto& img = static_cast<const ImageLayer&>(layer);
        ++w.leaves;
        w.threadable = false;
        h.word(std::uint64_t(img.image.cacheKey()));
        const auto& m = layer.matrix.data();
        for (int i = 0; i < 16; ++i) {
            if (i != 12 && i != 13) h.real(m[std::size_t(i)]);
        }
        w.pts.push_back(m[12]);
        w.pts.push_back(m[13]);
        w.unbounded = true;  // drawn through its matrix: no cheap reach
        return true;
    }
    if (isContainerKind(t)) {
        if (t == typeid(NVTextLayer)) w.threadable = false;
        h.word(layer.children.size());
        for (const LayerPtr& c : layer.children) {
            if (!c || !walkLayer(w, *c)) return false;
        }
        return true;
    }
    return false;
}

// The clip is in device pixels; the painter works in view units.
void clipToStrips(QPainter& p, const QRegion& exposed, const std::vector<QRectF>& strips, double dpr) {
    if (dpr == 1) {
        p.setClipRegion(exposed);
        return;
    }
    QPainterPath clip;
    for (const QRectF& r : strips) clip.addRect(r);
    p.setClipPath(clip);
}

std::uint64_t positionsKey(std::uint64_t structure, const std::vector<double>& pts) {
    Hasher h;
    h.word(structure);
    h.bytes(pts.data(), pts.size() * sizeof(double));
    return h.h;
}

// Keeps the snapshot of a container that a frame did not paint in step with where its children
// now are, as its own paint would have (children first).
// (Groups and text containers keep no picture of their own.)
void refreshSnapshots(LayerData& layer, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    const std::type_info& t = typeid(layer);
    if (t != typeid(FolderLayer) && t != typeid(GroupLayer)) return;
    if (!layer.layerHelper.visible || layer.layerHelper.deleted) return;
    for (const LayerPtr& c : layer.children) {
        if (c) refreshSnapshots(*c, size, style);
    }
    if (t == typeid(FolderLayer)) {
        // Only the geometry: the paint numbers were handed out by the frame's counter already.
        const std::int64_t counter = LayerData::paintCounter;
        std::vector<std::pair<LayerData*, std::int64_t>> numbers;
        std::function<void(const LayerData&)> collect = [&](const LayerData& l) {
            for (const LayerPtr& c : l.children) {
                numbers.emplace_back(c.get(), c->paintIndex);
                collect(*c);
            }
        };
        collect(layer);
        layer.createSnapshot(size, style);
        LayerData::paintCounter = counter;
        for (const auto& [l, index] : numbers) l->paintIndex = index;
    }
}

// The walk of a run is the longest work of a zoom frame on this thread: it goes in chunks of top-level
// layers on several threads, and the chunks' results are joined in paint order. The chunks depend
// only on the number of layers, so the same layers always give the same hash.
bool walkInChunks(Walk& w, const LayerList& layers, std::size_t first, std::size_t last) {
    const std::size_t n = last - first;
    const std::size_t chunks = std::min<std::size_t>(n, 32);
    // Each chunk's lists keep their storage from frame to frame, as the whole walk's do.
    // (Named through a reference: inside the chunks, run on other threads, the thread_local name
    // would be theirs.)
    thread_local std::vector<Walk> kept;
    std::vector<Walk>& parts = kept;
    if (parts.size() < chunks) parts.resize(chunks);
    std::vector<char> ok(chunks, 0);
    // A layer that cannot be walked makes the whole walk fail: the other chunks stop too.
    std::atomic<bool> failed{false};
    const auto walkChunk = [&](std::size_t k) {
        Walk& c = parts[k];
        c.h = Hasher();
        c.pts.clear();
        c.reach.clear();
        c.leafReach.clear();
        c.placements.clear();
        c.placementContent.clear();
        c.leaves = 0;
        c.threadable = true;
        c.dragged = false;
        c.stylePen = w.stylePen;
        for (std::size_t i = first + n * k / chunks, to = first + n * (k + 1) / chunks; i < to; ++i) {
            c.beginTop();
            if (failed.load(std::memory_order_relaxed) || !walkLayer(c, *layers[i])) {
                failed = true;
                return;
            }
            c.endTop();
        }
        ok[k] = 1;
    };
    // Small designs: waking the workers would cost more than the walk.
    if (n >= 64) {
        ParallelWorkers::instance().forEach(chunks, walkChunk);
    } else {
        for (std::size_t k = 0; k < chunks; ++k) walkChunk(k);
    }
    for (std::size_t k = 0; k < chunks; ++k) {
        const Walk& c = parts[k];
        if (!ok[k]) return false;
        w.h.word(c.h.h);
        w.pts.insert(w.pts.end(), c.pts.begin(), c.pts.end());
        w.reach.insert(w.reach.end(), c.reach.begin(), c.reach.end());
        const int shift = int(w.placements.size());
        w.placements.insert(w.placements.end(), c.placements.begin(), c.placements.end());
        w.placementContent.insert(w.placementContent.end(), c.placementContent.begin(), c.placementContent.end());
        for (BoardPaintCache::Leaf leaf : c.leafReach) {
            if (leaf.placement >= 0) leaf.placement += shift;
            w.leafReach.push_back(leaf);
        }
        w.leaves += c.leaves;
        w.threadable = w.threadable && c.threadable;
        w.dragged = w.dragged || c.dragged;
    }
    return true;
}

void paintDirect(QPainter& canvas, const QSizeF& size, const LayerList& layers, std::size_t first, std::size_t last,
                 const std::optional<LayerOutlineStyle>& style) {
    for (std::size_t i = first; i < last; ++i) layers[i]->paint(canvas, size, style);
}

}  // namespace

void BoardPaintCache::paintRun(QPainter& canvas, const QSizeF& size, const LayerList& layers, std::size_t first,
                               std::size_t last, const std::optional<LayerOutlineStyle>& style) {
    _lastHit = false;
    _lastShifted = false;
    _lastThreaded = false;
    const double dpr = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    // The layers keep the paint numbers of the frame that painted them: same first number, same key.
    const std::int64_t start = LayerData::paintCounter;
    // What the run paints now; false when it cannot be cached.
    auto walkRun = [&](Walk& w) {
        w.h.word(std::uint64_t(start));
        w.stylePen = stylePenOf(style);
        if (!walkInChunks(w, layers, first, last)) return false;
        w.complete = true;
        if (w.dragged) return false;
        w.h.real(size.width());
        w.h.real(size.height());
        w.h.real(dpr);
        hashOutlineStyle(w, style);
        return true;
    };
    // The walk's lists are as long as the design and made every frame: they take the storage of
    // the frame before (fresh ones would fault their pages in again each time).
    thread_local Walk spare;
    Walk now;
    now.pts.swap(spare.pts);
    now.reach.swap(spare.reach);
    now.leafReach.swap(spare.leafReach);
    now.pts.clear();
    now.reach.clear();
    now.leafReach.clear();
    struct GiveBack {
        Walk& from;
        ~GiveBack() {
            spare.pts.swap(from.pts);
            spare.reach.swap(from.reach);
            spare.leafReach.swap(from.leafReach);
        }
    } giveBack{now};
    const bool plainCanvas = canvas.worldTransform().isIdentity() && !canvas.hasClipping() &&
                             canvas.compositionMode() == QPainter::CompositionMode_SourceOver;
    const bool cacheable = plainCanvas && walkRun(now);
    _lastFromFolderImage = false;
    if (!(plainCanvas && now.dragged)) _forgetDraggedFolder();
    const QSize pixels(qMax(1, qCeil(size.width() * dpr)), qMax(1, qCeil(size.height() * dpr)));
    if (!cacheable || now.leaves < kMinLeaves) {
        _valid = false;
        _pts.clear();
        // A drag of shapes moves them every frame: nothing to keep, but the bands still share out.
        if (plainCanvas && now.complete && now.dragged && now.threadable && now.leaves >= kMinLeaves && dpr == 1) {
            if (_paintLoneDraggedFolder(canvas, size, layers, first, last, style, now.leafReach, now.placements,
                                        now.placementContent)) {
                _image = QImage();
                return;
            }
            if (_image.size() != pixels || _image.devicePixelRatio() != 1) {
                _image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                _image.setDevicePixelRatio(1);
            }
            _paintOnThreads(size, canvas.renderHints(), layers, first, last, style, now.leafReach, now.placements, _image);
            canvas.drawImage(QPointF(0, 0), _image);
            _lastThreaded = true;
            return;
        }
        _image = QImage();
        paintDirect(canvas, size, layers, first, last, style);
        return;
    }
    const std::uint64_t key = positionsKey(now.h.h, now.pts);
    if (_valid && key == _key) {
        LayerData::paintCounter += _consumed;
        canvas.drawImage(QPointF(0, 0), _image);
        _lastHit = true;
        return;
    }
    if (_valid && now.h.h == _structure && _shiftAndPaintExposed(size, dpr, layers, first, last, style, now.pts,
                                                                 now.reach, start)) {
        _pts.swap(now.pts);
        _key = key;
        LayerData::paintCounter = start + _consumed;
        canvas.drawImage(QPointF(0, 0), _image);
        _lastShifted = true;
        return;
    }
    // Same layers as the picture, moved otherwise: every pixel changes, so paint them again, in
    // bands on several threads.
    if (_valid && now.h.h == _structure && now.threadable && dpr == 1 && _image.size() == pixels &&
        _image.devicePixelRatio() == 1 && _hints == canvas.renderHints() && _starts.size() == last - first) {
        _paintOnThreads(size, _hints, layers, first, last, style, now.leafReach, now.placements, _image);
        _pts.swap(now.pts);
        _key = key;
        canvas.drawImage(QPointF(0, 0), _image);
        _lastThreaded = true;
        return;
    }
    if (_image.size() != pixels || _image.devicePixelRatio() != dpr) {
        _image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _image.setDevicePixelRatio(dpr);
    }
    if (now.threadable && dpr == 1) {
        // A new picture of a large design (the first frame, after an edit, a drop or a change of
        // style) is painted in bands too.
        _paintOnThreads(size, canvas.renderHints(), layers, first, last, style, now.leafReach, now.placements, _image);
        _lastThreaded = true;
    } else {
        _image.fill(Qt::transparent);
        _starts.clear();
        QPainter p(&_image);
        p.setRenderHints(canvas.renderHints());
        for (std::size_t i = first; i < last; ++i) {
            _starts.push_back(LayerData::paintCounter - start);
            layers[i]->paint(p, size, style);
        }
    }
    _consumed = LayerData::paintCounter - start;
    _hints = canvas.renderHints();
    // Painting may settle state the key reads (a path takes its fill's rule): key what was painted.
    Walk painted;
    _valid = walkRun(painted);
    _structure = painted.h.h;
    _key = positionsKey(painted.h.h, painted.pts);
    _pts = std::move(painted.pts);
    canvas.drawImage(QPointF(0, 0), _image);
}

bool BoardPaintCache::_shiftAndPaintExposed(const QSizeF& size, double dpr, const LayerList& layers, std::size_t first,
                                            std::size_t last, const std::optional<LayerOutlineStyle>& style,
                                            const std::vector<double>& pts, const std::vector<QRectF>& reach,
                                            std::int64_t start) {
    if (pts.size() != _pts.size() || pts.size() < 2 || _starts.size() != last - first || reach.size() != last - first)
        return false;
    // Every position must have moved by one and the same whole number of device pixels.
    const double dx = pts[0] - _pts[0], dy = pts[1] - _pts[1];
    constexpr double eps = 1e-3;
    for (std::size_t i = 0; i < pts.size(); i += 2) {
        if (std::abs(pts[i] - _pts[i] - dx) > eps || std::abs(pts[i + 1] - _pts[i + 1] - dy) > eps) return false;
    }
    const double px = dx * dpr, py = dy * dpr;
    const int ix = int(std::lround(px)), iy = int(std::lround(py));
    if (std::abs(px - ix) > eps || std::abs(py - iy) > eps) return false;
    const int w = _image.width(), h = _image.height();
    if (std::abs(ix) >= w || std::abs(iy) >= h) return false;

    const QRegion exposed = shiftImageInPlace(_image, ix, iy);
    // Paint the layers that reach into the uncovered strips, clipped to them, with the paint
    // numbers the full frame gave them; keep the snapshots of the others where their children are.
    std::vector<QRectF> strips;
    for (const QRect& r : exposed) strips.emplace_back(r.left() / dpr, r.top() / dpr, r.width() / dpr, r.height() / dpr);
    std::vector<std::pair<LayerData*, std::int64_t>> numbers;
    std::function<void(LayerData&)> collect = [&](LayerData& l) {
        numbers.emplace_back(&l, l.paintIndex);
        for (const LayerPtr& c : l.children) collect(*c);
    };
    for (std::size_t i = first; i < last; ++i) collect(*layers[i]);
    QPainter p(&_image);
    p.setRenderHints(_hints);
    clipToStrips(p, exposed, strips, dpr);
    auto touches = [&](const QRectF& r) {
        return !r.isValid() || std::any_of(strips.begin(), strips.end(), [&](const QRectF& s) { return s.intersects(r); });
    };
    // Folders and groups spread over the view: only their members that reach the strips are painted.
    std::function<void(LayerData&)> paintMembers = [&](LayerData& container) {
        for (const LayerPtr& c : LayerList(container.children)) {
            const std::type_info& t = typeid(*c);
            if (t == typeid(FolderLayer) || t == typeid(GroupLayer)) {
                if (c->layerHelper.visible && !c->layerHelper.deleted) paintMembers(*c);
                continue;
            }
            if (isShapeKind(t)) {
                const std::optional<QRectF> r = shapeReach(static_cast<const ShapeLayer&>(*c), stylePenOf(style));
                if (r && touches(*r)) c->paint(p, size, style);
                continue;
            }
            Walk one;
            one.beginTop();
            const bool known = walkLayer(one, *c);
            one.endTop();
            if (!known || touches(one.reach.back())) c->paint(p, size, style);
        }
        // What the container's own paint keeps besides pixels: its snapshot's geometry.
        if (typeid(container) == typeid(FolderLayer)) container.createSnapshot(size, style);
    };
    for (std::size_t i = first; i < last; ++i) {
        LayerData& layer = *layers[i];
        const std::type_info& t = typeid(layer);
        if (!touches(reach[i - first])) {
            refreshSnapshots(layer, size, style);
        } else if ((t == typeid(FolderLayer) || t == typeid(GroupLayer)) && layer.layerHelper.visible &&
                   !layer.layerHelper.deleted) {
            paintMembers(layer);
        } else {
            layer.paint(p, size, style);
        }
    }
    // Same layers in the same order as the frame that numbered them: they keep those numbers.
    LayerData::paintCounter = start + _consumed;
    for (const auto& [l, index] : numbers) l->paintIndex = index;
    return true;
}

namespace {

// What a shape, folder or group's paint leaves besides pixels, in the order its paint leaves it:
// paint numbers, box properties, folder snapshots. Fill rules are settled before (the bands read
// the paths).
void settleFillRules(LayerData& layer, const std::optional<LayerOutlineStyle>& style) {
    if (!layer.layerHelper.visible || layer.layerHelper.deleted) return;
    if (isShapeKind(typeid(layer))) return settleFillRule(static_cast<ShapeLayer&>(layer), style);
    // A dragged folder's picture paints its children in the style it was taken in.
    const bool dragged = typeid(layer) == typeid(FolderLayer) && layer.fakePaint.value_or(false);
    for (const LayerPtr& c : layer.children) settleFillRules(*c, dragged ? layer.snapshot.pictureStyle : style);
}

void paintWithoutPixels(LayerData& layer, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    if (!layer.layerHelper.visible || layer.layerHelper.deleted) return;
    const std::type_info& t = typeid(layer);
    layer.paintIndex = ++LayerData::paintCounter;
    if (isShapeKind(t)) {
        if (!(style && style->mode == PaintMode::outline)) layer.updateProperties();
        return;
    }
    if (t == typeid(FolderLayer) && layer.fakePaint.value_or(false)) {
        // A dragged folder: its children keep their numbers, and its picture is still to record.
        layer.initProperties();
        return;
    }
    // Nothing here changes a list of children, and a copy's counts share cache lines with what the
    // bands are reading.
    for (const LayerPtr& c : layer.children) paintWithoutPixels(*c, size, style);
    if (t == typeid(FolderLayer)) {
        layer.createSnapshot(size, style);
        layer.initProperties();
    }
}

// What painting each row of the view costs, roughly, for sharing the rows out to the bands: every
// shape that reaches the row, wider ones more, plus a share of its setup (each band it meets
// flattens it again); clearing the row is the floor.
std::vector<double> rowCosts(const std::vector<BoardPaintCache::Leaf>& leaves, int h, QPoint origin) {
    std::vector<double> cost(std::size_t(h) + 1, 0.0);
    for (const BoardPaintCache::Leaf& leaf : leaves) {
        const QRectF r = leaf.reach.translated(-origin);
        const int r0 = int(std::clamp(std::floor(r.top()), 0.0, double(h)));
        const int r1 = int(std::clamp(std::ceil(r.bottom()), 0.0, double(h)));
        if (r1 <= r0) continue;
        const double perRow = 1 + std::min(r.width(), 1e5) / 32 + 16.0 / (r1 - r0);
        cost[std::size_t(r0)] += perRow;
        cost[std::size_t(r1)] -= perRow;
    }
    double running = 0;
    for (double& c : cost) {
        running += c;
        c = running + 0.05;
    }
    cost.pop_back();
    return cost;
}

}  // namespace

void BoardPaintCache::_paintOnThreads(const QSizeF& size, QPainter::RenderHints hints, const LayerList& layers,
                                      std::size_t first, std::size_t last,
                                      const std::optional<LayerOutlineStyle>& style, const std::vector<Leaf>& leaves,
                                      const std::vector<QTransform>& placements, QImage& target, QPoint origin) {
    for (std::size_t i = first; i < last; ++i) settleFillRules(*layers[i], style);
    // The painter's form of each path, brought up to date once (after the fill rules: they are part
    // of it) for every band to read. Not in the walk: a pan by whole pixels paints a few shapes.
    ParallelWorkers::instance().forEach(leaves.size(), [&leaves](std::size_t i) { leaves[i].shape->keepPainterPath(); });
    const std::vector<double> costs = rowCosts(leaves, target.height(), origin);
    // Whole pixels: the target's pixels are the view's, moved.
    const QTransform toTarget = QTransform::fromTranslate(-origin.x(), -origin.y());
    // The bookkeeping, on this thread meanwhile, touches no state the bands read (paint numbers,
    // colours, box properties, folder snapshots).
    paintInBands(
        target, hints,
        [&](QPainter& p, const QRectF& viewBand) {
            const QRectF band = viewBand.translated(origin);
            // A leaf's reach holds all it paints: one that meets the band needs no other test.
            for (const Leaf& leaf : leaves) {
                if (!leaf.reach.intersects(band)) continue;
                if (leaf.placement < 0) {
                    if (!origin.isNull()) p.setWorldTransform(toTarget);
                    leaf.shape->paintPixels(p, style, true);
                    continue;
                }
                // The band's painter has no transform of its own: this is the one the picture gets.
                p.setWorldTransform(placements[std::size_t(leaf.placement)] * toTarget);
                leaf.shape->paintPixels(p, *leaf.style, true);
                p.resetTransform();
            }
        },
        [&] {
            _starts.clear();
            const std::int64_t start = LayerData::paintCounter;
            for (std::size_t i = first; i < last; ++i) {
                _starts.push_back(LayerData::paintCounter - start);
                paintWithoutPixels(*layers[i], size, style);
            }
        },
        &costs);
}

void BoardPaintCache::_forgetDraggedFolder() {
    _folderImage = QImage();
    _folderValid = false;
    _lastPlacement.reset();
}

bool BoardPaintCache::_paintLoneDraggedFolder(QPainter& canvas, const QSizeF& size, const LayerList& layers,
                                              std::size_t first, std::size_t last,
                                              const std::optional<LayerOutlineStyle>& style,
                                              const std::vector<Leaf>& leaves,
                                              const std::vector<QTransform>& placements,
                                              const std::vector<std::uint64_t>& content) {
    const bool lone = placements.size() == 1 &&
                      std::all_of(leaves.begin(), leaves.end(), [](const Leaf& l) { return l.placement == 0; });
    if (!lone) {
        _forgetDraggedFolder();
        return false;
    }
    const QTransform& now = placements.front();
    const std::optional<QTransform> before = std::exchange(_lastPlacement, now);
    // The drag moves the folder alone: what its children paint stays, and so does the image, while
    // the placement moves by whole pixels.
    Walk painted;
    painted.h.word(content.front());
    if (!leaves.empty()) hashOutlineStyle(painted, *leaves.front().style);
    painted.h.word(std::uint64_t(canvas.renderHints().toInt()));
    // A move: the placement translates only (as a drag's steps do), so the image's whole-pixel
    // offset changes no sum the painter makes.
    const auto bothMoves = [](const QTransform& a, const QTransform& b) {
        return a.type() <= QTransform::TxTranslate && b.type() <= QTransform::TxTranslate;
    };
    const auto wholeShift = [&](const QTransform& from, QPoint& by) {
        constexpr double eps = 1e-3;
        const double dx = now.dx() - from.dx(), dy = now.dy() - from.dy();
        by = QPoint(int(std::lround(dx)), int(std::lround(dy)));
        return std::abs(dx - by.x()) <= eps && std::abs(dy - by.y()) <= eps;
    };
    // (The walk settled the fill rules of the folder's shapes, the only ones the run paints.)
    const auto bookkeeping = [&] {
        for (std::size_t i = first; i < last; ++i) paintWithoutPixels(*layers[i], size, style);
    };
    QPoint shift;
    if (_folderValid && painted.h.h == _folderKey && bothMoves(now, _folderPlacement) &&
        wholeShift(_folderPlacement, shift)) {
        bookkeeping();
        canvas.drawImage(_folderOrigin + shift, _folderImage);
        _lastFromFolderImage = true;
        return true;
    }
    // The press's frame paints the image, and so does a drag that goes on moving; a scale or a turn
    // paint the view's bands.
    _folderValid = false;
    if (now.type() > QTransform::TxTranslate || (before && !bothMoves(now, *before))) return false;
    QRectF reach;
    for (const Leaf& leaf : leaves) reach = reach.united(leaf.reach);
    const QRect pixels = reach.toAlignedRect();
    // The children's whole reach, that the drag can bring into view; within reason.
    const double viewArea = std::max(1.0, size.width() * size.height());
    if (pixels.isEmpty() || double(pixels.width()) * pixels.height() > 4 * viewArea || pixels.width() > 16384 ||
        pixels.height() > 16384)
        return false;
    if (_folderImage.size() != pixels.size()) _folderImage = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    _paintOnThreads(size, canvas.renderHints(), layers, first, last, style, leaves, placements, _folderImage,
                    pixels.topLeft());
    _folderOrigin = pixels.topLeft();
    _folderPlacement = now;
    _folderKey = painted.h.h;
    _folderValid = true;
    canvas.drawImage(_folderOrigin, _folderImage);
    _lastThreaded = true;
    return true;
}

void BoardPaintCache::paintList(QPainter& canvas, const QSizeF& size, const LayerList& list,
                                const std::optional<LayerOutlineStyle>& style) {
    bool cacheUsed = false;
    for (std::size_t i = 0; i < list.size();) {
        if (isFeature(list[i])) {
            list[i]->paint(canvas, size);
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < list.size() && !isFeature(list[end])) ++end;
        if (!cacheUsed) {
            paintRun(canvas, size, list, i, end, style);
            cacheUsed = true;
        } else {
            for (std::size_t k = i; k < end; ++k) list[k]->paint(canvas, size, style);
        }
        i = end;
    }
    if (!cacheUsed) invalidate();
}
