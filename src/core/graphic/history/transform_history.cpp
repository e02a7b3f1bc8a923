#include "core/graphic/history/transform_history.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/provider/layer_provider.h"
#include "foundation/log/log.h"

namespace {

const QString kTransformHistoryTag = QStringLiteral("Instance of 'TransformHistory'");

bool isFolderKind(const LayerData& l) {
    const std::type_info& t = typeid(l);
    return t == typeid(FolderLayer) || t == typeid(GroupLayer) || t == typeid(ShapeLayer) || t == typeid(ImageLayer) ||
           t == typeid(DrawShapeLayer) || t == typeid(LineShapeLayer);
}

bool isTextKind(const LayerData& l) {
    const std::type_info& t = typeid(l);
    return t == typeid(TextLayer) || t == typeid(NVTextLayer);
}

// A side of zero length gives a ratio that is no finite number; that axis is not scaled (a
// matrix with such an entry would be refused by the layer, losing the other axis too).
double finiteRatio(double v) { return std::isfinite(v) ? v : 1.0; }

bool allPresent(const LayerProvider& provider, const TransformHistory::BoundsMap& ids) {
    return std::all_of(ids.begin(), ids.end(),
                       [&](const auto& entry) { return provider.getLayerDataById(entry.first) != nullptr; });
}

}  // namespace

TransformHistory::TransformHistory(Fields f)
    : originBounds(std::move(f.originBounds)),
      newBounds(std::move(f.newBounds)),
      originRotate(std::move(f.originRotate)),
      newRotate(std::move(f.newRotate)),
      rotateBounds(f.rotateBounds),
      scale(f.scale),
      fontSpace(std::move(f.fontSpace)),
      fontLineSpace(std::move(f.fontLineSpace)),
      originText(std::move(f.originText)),
      newText(std::move(f.newText)) {}

double TransformHistory::zoomFactor(const LayerProvider& provider) const {
    const std::optional<double> k = provider.boardZoom();
    if (!k) return 1;
    const double f = *k / scale;
    return std::isfinite(f) && f > 0 ? f : 1;
}

std::pair<QRectF, QRectF> TransformHistory::recordedBounds(const QString& id, double f) const {
    const auto converted = [f](const QRectF* r) {
        return r ? QRectF(r->left() * f, r->top() * f, r->width() * f, r->height() * f) : QRectF(0, 0, 0, 0);
    };
    return {converted(originBounds.find(id)), converted(newBounds.find(id))};
}

LayerList TransformHistory::resolve(const LayerProvider& provider, const BoundsMap& ids, const char* failure) const {
    LayerList found;
    found.reserve(ids.size());
    for (const auto& entry : ids) {
        LayerPtr layer = provider.getLayerDataById(entry.first);
        if (!layer) {
            Log::d(kTransformHistoryTag, QString::fromLatin1(failure));
            return {};
        }
        found.push_back(std::move(layer));
    }
    return found;
}

bool TransformHistory::canUndo(const LayerProvider& provider) const { return allPresent(provider, originBounds); }

bool TransformHistory::canRedo(const LayerProvider& provider) const { return allPresent(provider, newBounds); }

void TransformHistory::undo(LayerProvider& provider) {
    const LayerList layers = resolve(provider, originBounds, "LayerData is null, cant undo");
    if (layers.size() != originBounds.size()) return;
    for (const LayerPtr& layer : layers) {
        if (isFolderKind(*layer)) undoFolder(*layer, provider);
        else if (isTextKind(*layer)) undoFontFolder(*layer, provider);
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

void TransformHistory::redo(LayerProvider& provider) {
    const LayerList layers = resolve(provider, newBounds, "LayerData is null, cant redo");
    if (layers.size() != newBounds.size()) return;
    for (const LayerPtr& layer : layers) {
        if (isFolderKind(*layer) || isTextKind(*layer)) redoFolder(*layer, provider);
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

bool TransformHistory::rotate(LayerData& layer, const QString& id, bool undoing, double factor) {
    const double* ra = originRotate.find(id);
    const double* rb = newRotate.find(id);
    const double a = ra ? *ra : 0;
    const double b = rb ? *rb : 0;
    // A comparison with a value that is no number counts as a difference.
    if (a == b) return false;
    const double from = undoing ? b : a;
    const double to = undoing ? a : b;
    const Matrix4 r = computeRotation((to - from) * std::numbers::pi / 180);
    const QPointF c = rotateBounds.center();
    layer.transform(effectiveTransform(r, QPointF(c.x() * factor, c.y() * factor)));
    layer.angle = to;
    return true;
}

void TransformHistory::moveAndScale(LayerData& layer, const QRectF& to, const QRectF& from) {
    const std::map<NVMatrixType, Matrix4> m = computeTransformMatrix(to, from);
    layer.transform(m.at(NVMatrixType::translate));
    if (m.count(NVMatrixType::scale)) {
        const double sx = finiteRatio(to.width() / from.width());
        const double sy = finiteRatio(to.height() / from.height());
        layer.transform(effectiveTransform(Matrix4::scaling(sx, sy), to.center()));
    }
}

bool TransformHistory::relayText(LayerData& layer, const TextMap& to, const TextMap& from, const QRectF& at) {
    const TextSizeSpacing* target = to.find(layer.id);
    const TextSizeSpacing* source = from.find(layer.id);
    if (!target || !source || typeid(layer) != typeid(TextLayer)) return false;
    // The size input scaled the text by the ratio of the two sizes: the ratio, not the text's
    // present size field, which a frame scale leaves behind.
    const double k = target->currentFontSize / source->currentFontSize;
    static_cast<TextLayer&>(layer).setSizeAndSpacing(*target, std::isfinite(k) && k > 0 ? k : 1);
    const QRectF b = layer.boundingBox(false).value_or(at);
    layer.transform(Matrix4::translation(at.left() - b.left(), at.top() - b.top()));
    return true;
}

void TransformHistory::undoFolder(LayerData& layer, LayerProvider& provider) {
    const double f = zoomFactor(provider);
    if (rotate(layer, layer.id, true, f)) return;
    const auto [origin, now] = recordedBounds(layer.id, f);
    moveAndScale(layer, origin, now);
}

void TransformHistory::undoFontFolder(LayerData& layer, LayerProvider& provider) {
    const double f = zoomFactor(provider);
    if (rotate(layer, layer.id, true, f)) return;
    const auto [origin, now] = recordedBounds(layer.id, f);
    if (relayText(layer, originText, newText, origin)) return;
    if (auto* text = dynamic_cast<TextLayer*>(&layer); text && typeid(layer) == typeid(TextLayer)) {
        const double rw = now.width() / origin.width();
        const double rh = now.height() / origin.height();
        const double r = std::isnan(rw) || std::isnan(rh) ? std::nan("") : std::min(rw, rh);
        // A ratio that is no positive finite number (a side of zero length) would store a font
        // size that is no number; the size is left as it is.
        if (std::isfinite(r) && r > 0) {
            const double size = text->currentFontSize.value_or(TextLayer::kLayoutFontSize) / r;
            text->currentFontSize = size;
            text->fontSize = size;
            text->showFontSize = size;
        }
        if (const double* space = fontSpace.find(layer.id)) text->wordSpace = *space;
        if (const double* space = fontLineSpace.find(layer.id)) text->lineSpace = *space;
    }
    moveAndScale(layer, origin, now);
}

void TransformHistory::redoFolder(LayerData& layer, LayerProvider& provider) {
    const double f = zoomFactor(provider);
    if (rotate(layer, layer.id, false, f)) return;
    const auto [origin, now] = recordedBounds(layer.id, f);
    if (relayText(layer, newText, originText, now)) return;
    moveAndScale(layer, now, origin);
}
