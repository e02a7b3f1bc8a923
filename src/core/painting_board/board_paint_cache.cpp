#include "core/painting_board/board_paint_cache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtMath>
#include <cstring>
#include <typeinfo>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"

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
        std::memcpy(&tail, p + i, n - i);
        word(tail ^ (std::uint64_t(n) << 56));
    }
    void real(double d) { bytes(&d, sizeof d); }
    void ptr(const void* p) { word(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
};

void hashPath(Hasher& h, const Path& p) {
    h.word(std::uint64_t(p.fillType()));
    h.bytes(p.verbs().data(), p.verbs().size() * sizeof(PathVerb));
    h.bytes(p.points().data(), p.points().size() * sizeof(PathPoint));
    h.bytes(p.conicWeights().data(), p.conicWeights().size() * sizeof(float));
}

void hashPen(Hasher& h, const std::optional<QPen>& pen) {
    if (!pen) return h.word(0);
    h.word(pen->color().rgba64());
    h.real(pen->widthF());
    h.word(std::uint64_t(pen->style()) | std::uint64_t(pen->joinStyle()) << 8 | std::uint64_t(pen->capStyle()) << 16);
}

// Kinds painted by the shape leaf's paint, and containers that only paint their children.
bool isShapeKind(const std::type_info& t) {
    return t == typeid(ShapeLayer) || t == typeid(DrawShapeLayer) || t == typeid(LineShapeLayer) ||
           t == typeid(TextLayer);
}
bool isContainerKind(const std::type_info& t) {
    return t == typeid(FolderLayer) || t == typeid(GroupLayer) || t == typeid(NVTextLayer);
}

// Adds what the layer paints to the hash and counts its leaves; false when the layer is of a kind
// whose painting is not known here, or paints a drag snapshot.
bool hashLayer(Hasher& h, const LayerData& layer, int& leaves) {
    const std::type_info& t = typeid(layer);
    const LayerHelper& helper = layer.layerHelper;
    if (layer.fakePaint.value_or(false)) return false;
    h.ptr(&layer);
    h.word(std::uint64_t(helper.visible) | std::uint64_t(helper.deleted) << 1);
    if (!helper.visible || helper.deleted) return isShapeKind(t) || isContainerKind(t) || t == typeid(ImageLayer);
    if (isShapeKind(t)) {
        const auto& s = static_cast<const ShapeLayer&>(layer);
        ++leaves;
        hashPath(h, s.path);
        if (s.pathStyle.fill) {
            const FillStyle& f = *s.pathStyle.fill;
            h.word(std::uint64_t(f.toUiColor().rgba()) | std::uint64_t(f.fillType) << 32 | 1ull << 40);
        } else {
            h.word(0);
        }
        if (s.pathStyle.stroke) {
            const StrokeStyle& k = *s.pathStyle.stroke;
            h.word(std::uint64_t(k.toUiColor().rgba()) | std::uint64_t(k.join.value_or(Qt::PenJoinStyle(0xFF))) << 32);
            h.real(k.width);
        } else {
            h.word(0);
        }
        hashPen(h, helper.selectedStroke);
        return true;
    }
    if (t == typeid(ImageLayer)) {
        const auto& img = static_cast<const ImageLayer&>(layer);
        ++leaves;
        h.word(std::uint64_t(img.image.cacheKey()));
        h.bytes(layer.matrix.data().data(), sizeof(double) * 16);
        return true;
    }
    if (isContainerKind(t)) {
        h.word(layer.children.size());
        for (const LayerPtr& c : layer.children) {
            if (!c || !hashLayer(h, *c, leaves)) return false;
        }
        return true;
    }
    return false;
}

void paintDirect(QPainter& canvas, const QSizeF& size, const LayerList& layers, std::size_t first, std::size_t last,
                 const std::optional<LayerOutlineStyle>& style) {
    for (std::size_t i = first; i < last; ++i) layers[i]->paint(canvas, size, style);
}

}  // namespace

void BoardPaintCache::paintRun(QPainter& canvas, const QSizeF& size, const LayerList& layers, std::size_t first,
                               std::size_t last, const std::optional<LayerOutlineStyle>& style) {
    _lastHit = false;
    const double dpr = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    // The layers keep the paint numbers of the frame that painted them: same first number, same key.
    const std::int64_t start = LayerData::paintCounter;
    // The key of what the run paints now; false when it cannot be cached.
    auto keyOf = [&](std::uint64_t& key, int& leaves) {
        Hasher h;
        h.word(std::uint64_t(start));
        for (std::size_t i = first; i < last; ++i) {
            if (!hashLayer(h, *layers[i], leaves)) return false;
        }
        h.real(size.width());
        h.real(size.height());
        h.real(dpr);
        if (style) {
            h.word(1 + std::uint64_t(style->mode) + (std::uint64_t(style->style.value_or(PaintingStyle(7))) << 8));
            h.real(style->width.value_or(-1));
            h.word(style->color ? style->color->rgba64() : 0);
        }
        key = h.h;
        return true;
    };
    std::uint64_t key = 0;
    int leaves = 0;
    const bool cacheable = canvas.worldTransform().isIdentity() && !canvas.hasClipping() &&
                           canvas.compositionMode() == QPainter::CompositionMode_SourceOver && keyOf(key, leaves);
    if (!cacheable || leaves < kMinLeaves) {
        _valid = false;
        _image = QImage();
        paintDirect(canvas, size, layers, first, last, style);
        return;
    }
    if (_valid && key == _key) {
        LayerData::paintCounter += _consumed;
        canvas.drawImage(QPointF(0, 0), _image);
        _lastHit = true;
        return;
    }
    const QSize pixels(qMax(1, qCeil(size.width() * dpr)), qMax(1, qCeil(size.height() * dpr)));
    if (_image.size() != pixels || _image.devicePixelRatio() != dpr) {
        _image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _image.setDevicePixelRatio(dpr);
    }
    _image.fill(Qt::transparent);
    {
        QPainter p(&_image);
        p.setRenderHints(canvas.renderHints());
        paintDirect(p, size, layers, first, last, style);
    }
    _consumed = LayerData::paintCounter - start;
    // Painting may settle state the key reads (a path takes its fill's rule): key what was painted.
    int again = 0;
    _valid = keyOf(_key, again);
    canvas.drawImage(QPointF(0, 0), _image);
}
