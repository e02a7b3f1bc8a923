/*
 * Implements the behaviour layer kinds inherit: identity, a geometry summary taken from
 * `boundingBox`, and a paint cache for containers. `createSnapshot` notes the children's bounds
 * and the paint size and style but records nothing; the first `paintSnapshot` records the picture
 * and later calls replay it. While `fakePaint` is set on a non-text layer, `updateProperties`
 * writes to the snapshot instead of the layer, so the difference between the two angles is the
 * running rotation that `placeSnapshot` applies. Paint numbers come from the shared
 * `paintCounter`, which the cache code advances or restores so that they do not depend on when the
 * picture is recorded.
 */
#include "core/graphic/layer/layer_data.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QScreen>
#include <cmath>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "foundation/config/global_instance.h"
#include "foundation/extensions/number_extensions.h"

// Raised before it is stored, so the first number after a reset is 1, and a `paintIndex` of -1
// marks a layer not yet numbered.
std::int64_t LayerData::paintCounter = 0;

QString toString(PaintMode mode) {
    switch (mode) {
    case PaintMode::fill: return QStringLiteral("PaintMode.fill");
    case PaintMode::outline: return QStringLiteral("PaintMode.outline");
    }
    return {};
}

QString toString(NVLayerProperty p) {
    // Indexed by the enumerator's value, so the table must keep the enum's order and length:
    // `fontSize` is 8 and reads the ninth name.
    static const char* const names[] = {"offset", "x",    "y",        "width",    "height",   "angle",
                                        "lock",   "viewMode", "fontSize", "fontSpace", "fontLineSpace"};
    return QStringLiteral("NVLayerProperty.") + QString::fromLatin1(names[static_cast<int>(p)]);
}

const QPen& kDefaultHightLightStroke() {
    static const QPen pen = [] {
        QPen p(QColor::fromRgba(0xFF0DE3EE), 2.0);
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        p.setMiterLimit(4.0);
        return p;
    }();
    return pen;
}

// Without a rectangle the old path, size and position stay, while the picture and the angle are
// replaced all the same.
void Snapshot::update(std::shared_ptr<QPicture> pic, const std::optional<QRectF>& rect, double a) {
    picture = std::move(pic);
    if (rect) {
        // Every pan and zoom frame updates thousands of these: the rectangle reuses the storage.
        if (path) {
            path->reset();
            path->setFillType(PathFillType::NonZero);
        } else {
            path.emplace();
        }
        path->addRect(*rect);
        x = rect->left();
        y = rect->top();
        width = rect->width();
        height = rect->height();
    }
    angle = a;
}

std::optional<QRectF> Snapshot::getBounds() const {
    if (!path) return std::nullopt;
    return path->tightBounds();
}

Path Paths::from(const Path& path) {
    Path p;
    p.addPath(path);
    return p;
}

// A match is replaced where it stands, so putting `a` again into (a, b) leaves it first.
void LayerIdMap::put(LayerIdMap entry) {
    for (LayerIdMap& e : entries) {
        if (e.key == entry.key) {
            e = std::move(entry);
            return;
        }
    }
    entries.push_back(std::move(entry));
}

// The pointer refers into `entries`; a later `put` may move the vector's storage, so use it before
// that.
const LayerIdMap* LayerIdMap::find(const QString& k) const {
    for (const LayerIdMap& e : entries)
        if (e.key == k) return &e;
    return nullptr;
}

LayerData::LayerData(std::optional<QRectF> bounds)
    : id(GlobalInstance::instance().uuid.v4()), originBounds(bounds) {
    // A new layer is its own top-level ancestor until a parent's `addChild` overwrites this.
    ancestorId = id;
}

void LayerData::addChild(const LayerPtr& child) {
    // The child takes this layer's ancestor, not this layer's id; layers already below the child
    // are not relabelled here.
    child->ancestorId = ancestorId;
    children.push_back(child);
}

void LayerData::updateProperties(const std::optional<Matrix4>& transform) {
    const std::optional<QRectF> b = boundingBox();
    auto w = b ? std::optional<double>(b->width()) : std::nullopt;
    auto h = b ? std::optional<double>(b->height()) : std::nullopt;
    auto l = b ? std::optional<double>(b->left()) : std::nullopt;
    auto t = b ? std::optional<double>(b->top()) : std::nullopt;
    // A text layer takes the values itself even with `fakePaint` set. Other layers keep their own
    // angle here, since `placeSnapshot` needs it as the starting point of the rotation.
    if (!isTextLayer() && fakePaint.value_or(false)) {
        snapshot.width = w;
        snapshot.height = h;
        snapshot.x = l;
        snapshot.y = t;
        snapshot.angle = computeAngleProperties(transform, snapshot.angle);
        return;
    }
    width = w;
    height = h;
    x = l;
    y = t;
    angle = computeAngleProperties(transform, angle);
}

// Compares only the layer itself and does not search children. The layer must be owned by a
// `shared_ptr`, or `shared_from_this` throws.
LayerPtr LayerData::findLayerById(const QString& layerId) {
    if (layerId == id) return shared_from_this();
    return nullptr;
}

void LayerData::indexLayersById(QHash<QString, LayerPtr>& into) {
    if (!into.contains(id)) into.insert(id, shared_from_this());
}

QHash<QString, LayerPtr> LayerData::findMaps() {
    QHash<QString, LayerPtr> m;
    m.insert(id, shared_from_this());
    return m;
}

void LayerData::setSelected(bool selected, const std::optional<QPen>& selectedStroke) {
    layerHelper.selected = selected;
    // Selecting without a stroke clears an earlier one.
    layerHelper.selectedStroke = selectedStroke;
}

LayerIdMap LayerData::toLayerIdMap(const QString& key) const {
    LayerIdMap m;
    m.key = key;
    m.id = id;
    return m;
}

// The qualified name matters: an unqualified call would reach this override again and recurse
// without end.
bool LayerData::touchBingo(const Path& path, const QPointF& point) const { return LayerMixin::touchBingo(path, point); }

void LayerData::initProperties() {
    if (width && height && x && y) return;
    const std::optional<QRectF> b = boundingBox();
    // Only gaps are filled: with `width` 50 set and the rest unset, 50 stays and the other three
    // come from the bounds.
    if (!width) width = b ? std::optional<double>(b->width()) : std::nullopt;
    if (!height) height = b ? std::optional<double>(b->height()) : std::nullopt;
    if (!x) x = b ? std::optional<double>(b->left()) : std::nullopt;
    if (!y) y = b ? std::optional<double>(b->top()) : std::nullopt;
    if (!b) return;
    if (!snapshot.path) {
        Path p;
        p.addRect(*b);
        snapshot.path = std::move(p);
    }
}

namespace {

// Hands out the paint numbers that painting the layer would, without painting: recording the
// snapshot picture used to paint the children once more, and the selection order keeps those
// numbers.
void numberAsPainted(LayerData& layer) {
    if (!layer.layerHelper.visible || layer.layerHelper.deleted) return;
    auto number = [](LayerData& l) { l.paintIndex = ++LayerData::paintCounter; };
    auto children = [](LayerData& l) {
        for (const LayerPtr& c : LayerList(l.children)) numberAsPainted(*c);
    };
    // Tested before `FolderLayer`, its base class, because a label's own paint takes no number and
    // only its children get one.
    if (dynamic_cast<NVTextLayer*>(&layer)) return children(layer);
    if (dynamic_cast<GroupLayer*>(&layer)) {
        number(layer);
        return children(layer);
    }
    if (auto* folder = dynamic_cast<FolderLayer*>(&layer)) {
        number(layer);
        if (!folder->isTextLayer() && folder->fakePaint.value_or(false)) return;  // draws its snapshot
        children(layer);
        // With bounds, the children are numbered twice and the later numbers stay: from a counter
        // of 0, a folder with two leaves takes 1, the leaves 2 and 3, then 4 and 5.
        if (LayerData::computeBoundingBox(folder->children)) children(layer);
        return;
    }
    number(layer);
}

void collectPaintIndexes(const LayerData& layer, std::vector<std::pair<LayerData*, std::int64_t>>& out) {
    for (const LayerPtr& c : layer.children) {
        out.emplace_back(c.get(), c->paintIndex);
        collectPaintIndexes(*c, out);
    }
}

}  // namespace

void LayerData::createSnapshot(const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    const std::optional<QRectF> b = computeBoundingBox(children);
    // Without bounds the earlier snapshot and the layer's fields stay as they are.
    if (!b) return;
    width = b->width();
    height = b->height();
    x = b->left();
    y = b->top();
    inverseX = false;
    inverseY = false;
    forEachChild([](const LayerPtr& c) { numberAsPainted(*c); });
    // Drops the old picture and takes the current angle, so `snapshot.angle - angle` is 0 and a
    // fresh snapshot starts unrotated.
    snapshot.update(nullptr, b, angle);
    snapshot.pictureStale = true;
    snapshot.pictureSize = size;
    snapshot.pictureStyle = style;
}

void LayerData::paintSnapshot(QPainter& canvas) const {
    if (snapshot.pictureStale) {
        // Children do not move while the snapshot stands in for them: they still paint what the
        // container's last paint showed.
        // Recording paints the children: their paint numbers stay those of the last frame.
        std::vector<std::pair<LayerData*, std::int64_t>> numbers;
        collectPaintIndexes(*this, numbers);
        const std::int64_t counter = paintCounter;
        auto picture = std::make_shared<QPicture>();
        {
            // The painter must end before the picture is replayed; leaving this scope destroys it
            // and so finishes the recording.
            QPainter recorder(picture.get());
            forEachChild([&](const LayerPtr& child) { child->paint(recorder, snapshot.pictureSize, snapshot.pictureStyle); });
        }
        paintCounter = counter;
        for (const auto& [layer, index] : numbers) layer->paintIndex = index;
        auto& s = const_cast<Snapshot&>(snapshot);
        s.picture = std::move(picture);
        s.pictureStale = false;
    }
    if (!snapshot.picture) return;
    const std::optional<QRectF> r = boundingBox();
    if (!r) return;
    // `r` is the container's box now, `c` the box of the children, which have not moved;
    // `placeSnapshot` works from the two.
    const std::optional<QRectF> c = computeBoundingBox(children, true);
    if (!c) return;
    canvas.save();
    placeSnapshot(canvas, *r, *c);
    canvas.drawPicture(0, 0, *snapshot.picture);
    canvas.restore();
}

std::optional<QTransform> LayerData::snapshotPlacement(const QRectF& childrenBounds) const {
    const std::optional<QRectF> r = boundingBox();
    if (!r) return std::nullopt;
    QTransform t;
    placeSnapshot(t, *r, childrenBounds);
    return t;
}

// The same steps on a painter and on a transform give the same matrix.
template <class Target>
void LayerData::placeSnapshot(Target& t, const QRectF& r, const QRectF& c) const {
    // A layer at 30 with its snapshot at 75 turns the picture by 45 about the pivot; an unset
    // pivot means the origin.
    const double d = snapshot.angle - angle;
    const QPointF p = pivot.value_or(QPointF(0, 0));
    if (d == 0 || inverseX || inverseY) {
        const double sx = r.width() / c.width();
        const double sy = r.height() / c.height();
        // Ratios are rounded to two decimals, so 1.004 counts as 1 and the picture is only
        // shifted.
        if (DoubleExt::toFixed(sx, 2) != 1 || DoubleExt::toFixed(sy, 2) != 1) {
            // These steps act on a point in reverse order: the mirror first, then the scale about
            // the pivot. With pivot x 50, `sx` 2 and `inverseX`, x 60 goes to 40 and then to 30.
            t.translate(p.x(), p.y());
            t.scale(sx, sy);
            t.translate(-p.x(), -p.y());
            t.scale(inverseX ? -1 : 1, inverseY ? -1 : 1);
            t.translate(inverseX ? -2 * p.x() : 0, inverseY ? -2 * p.y() : 0);
        } else {
            t.translate(r.left() - c.left(), r.top() - c.top());
        }
    } else {
        t.translate(p.x(), p.y());
        t.rotate(d);  // degrees; positive turns clockwise with y down
        t.translate(-p.x(), -p.y());
    }
}

QImage LayerData::createImage(const QSizeF& size, double ratio) const {
    if (ratio <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        ratio = screen ? screen->devicePixelRatio() : 1.0;
    }
    const std::optional<QRectF> b = computeBoundingBox(children);
    if (!b) return {};
    int w = static_cast<int>(std::trunc(size.width() * ratio));
    int h = static_cast<int>(std::trunc(size.height() * ratio));
    // A `QImage` with a zero side is null and cannot be painted on, so tiny sizes get one pixel.
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new `QImage` holds uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(ratio, ratio);
    // In logical units, as the ratio is already applied by the scale. With width 100 and bounds
    // from 20 to 60 the shift is -20 + 30 = 10, so the content spans 30 to 70.
    p.translate(-b->left() + (size.width() - b->width()) / 2, -b->top() + (size.height() - b->height()) / 2);
    forEachChild([&](const LayerPtr& child) { child->paint(p, size); });
    return image;
}

void LayerData::copyIdentityTo(LayerData& copy, bool reserveId) const {
    // Without `reserveId` the copy keeps the id and ancestor it already has; the flags, selected
    // and deleted among them, are copied either way.
    if (reserveId) {
        copy.id = id;
        copy.ancestorId = ancestorId;
    }
    copy.layerHelper = layerHelper.copyWith();
    copy.layerName = layerName;
}
