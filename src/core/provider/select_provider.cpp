/*
 * Keeps the list of selected layers and the selected mark on the layers themselves, and answers
 * what that selection allows. Additions are marked, inserted once and then normalized, which drops
 * members of a selected folder and sorts by paint index. After that the last entry is the one
 * painted last, and the text and property queries read it. The command checks and the colour query
 * look at the kinds of the selected layers and change nothing.
 */
#include "core/provider/select_provider.h"

#include <QSet>
#include <algorithm>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"

namespace {
// Classes derived from FolderLayer count too, and a null layer gives false.
bool isFolderFamily(const LayerData* l) { return dynamic_cast<const FolderLayer*>(l) != nullptr; }
// Matches the exact class, so a class derived from TextLayer is not a text leaf. The null test
// comes first because typeid on a dereferenced null pointer throws.
bool isTextLeaf(const LayerData* l) { return l && typeid(*l) == typeid(TextLayer); }
bool isTextContainer(const LayerData* l) { return l && typeid(*l) == typeid(NVTextLayer); }
// A container whose only child is a shape.
bool wrapsOneShape(const LayerData* l) {
    // The size is tested before front(), which must not be called on an empty list.
    return isFolderFamily(l) && l->children.size() == 1 && isShapeFamily(l->children.front().get());
}
}  // namespace

bool SelectProvider::singleFolderLayerSelected() const {
    return selected.size() == 1 && isFolderFamily(selected.front().get());
}

bool SelectProvider::singleShapeLayerSelected() const {
    // A text leaf is ruled out here even where isShapeFamily accepts it, which keeps text out of
    // the shape rules for commands.
    return selected.size() == 1 && isShapeFamily(selected.front().get()) && !isTextLeaf(selected.front().get());
}

bool SelectProvider::singleImageLayerSelected() const {
    return selected.size() == 1 && dynamic_cast<const ImageLayer*>(selected.front().get());
}

std::shared_ptr<TextLayer> SelectProvider::selectedTextLayer() const {
    // The exact class test on the same layer is what makes the static cast valid.
    return !selected.empty() && isTextLeaf(selected.back().get()) ? std::static_pointer_cast<TextLayer>(selected.back())
                                                                   : nullptr;
}

bool SelectProvider::isSelectedTextLayer() const {
    // Wider than selectedTextLayer: containers and derived classes count too, so this can be true
    // while that one returns null.
    return !selected.empty() && (dynamic_cast<const NVTextLayer*>(selected.back().get()) ||
                                 dynamic_cast<const TextLayer*>(selected.back().get()));
}

void SelectProvider::addLayer(const LayerPtr& layer) {
    if (!layer) return;
    // In single mode the old selection is unmarked and emptied first, so the new layer ends up
    // alone.
    if (mode == SelectorMode::single) resetSelectedPath();
    _insert(layer);
    _normalize();
}

void SelectProvider::_insert(const LayerPtr& layer) {
    _mark(layer);
    // A layer already selected is marked again, which refreshes its highlight, but is not listed
    // twice.
    if (std::find(selected.begin(), selected.end(), layer) == selected.end()) selected.push_back(layer);
}

void SelectProvider::_mark(const LayerPtr& layer) const {
    // The highlight pen goes only to shapes while single paths are the target. Other layers are
    // marked without a pen.
    const bool highlight = target == SelectorTarget::path && isShapeFamily(layer.get());
    layer->setSelected(true, highlight ? std::optional<QPen>(kDefaultHightLightStroke()) : std::nullopt);
}

void SelectProvider::_normalize() {
    // A selected container swallows its own selected members (one pass, not one per member).
    QSet<QString> folderIds;
    for (const LayerPtr& f : selected) {
        if (isFolderFamily(f.get())) folderIds.insert(f->id);
    }
    if (!folderIds.isEmpty()) {
        std::erase_if(selected, [&](const LayerPtr& l) {
            // Folders themselves stay, even nested ones. With folder "a" selected, a shape whose
            // ancestorId is "a" is dropped and the folder stands for it.
            return !isFolderFamily(l.get()) && folderIds.contains(l->ancestorId);
        });
    }
    // Stable, so layers with the same paint index keep the order in which they were added.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const LayerPtr& a, const LayerPtr& b) { return a->paintIndex < b->paintIndex; });
}

void SelectProvider::removeLayer(const LayerPtr& layer) {
    if (!layer) return;
    layer->setSelected(false);
    // Copied because the argument may refer to an entry of the selection, which the erase moves or
    // destroys. Matching by id also removes another object with the same id.
    const QString id = layer->id;
    std::erase_if(selected, [&](const LayerPtr& l) { return l->id == id; });
}

void SelectProvider::removeLayers(const std::function<bool(const LayerPtr&)>& test) { std::erase_if(selected, test); }

void SelectProvider::replaceAllLayers(const LayerList& layers) {
    // Empties the selection before the argument is read, so callers must not pass a reference to
    // the selection itself.
    resetSelectedPath();
    if (mode == SelectorMode::single) {
        // One at a time: each addition replaces the previous one, so the last layer stays.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            // Walks from the back and stops at the first layer that is not null: A, B, null
            // selects B.
            if (*it) return addLayer(*it);
        }
        return;
    }
    // Each once, in order: a set of those taken, not a search of the selection per layer.
    QSet<const LayerData*> taken;
    for (const LayerPtr& l : layers) {
        if (!l) continue;
        _mark(l);
        if (!taken.contains(l.get())) {
            taken.insert(l.get());
            selected.push_back(l);
        }
    }
    // Normalized once after the loop, not once per layer, which keeps large selections quick.
    _normalize();
}

void SelectProvider::resetSelectedPath() {
    // Marks are cleared before the list, since the list is what tells which layers carry them.
    for (const LayerPtr& l : selected) l->setSelected(false);
    selected.clear();
}

void SelectProvider::resetAll() {
    resetSelectedPath();
    overlay.reset();
    marquee.reset();
    mode = SelectorMode::single;
    target = SelectorTarget::folder;
    selectedNodes.clear();
}

void SelectProvider::setTarget(SelectorTarget t, bool reset) {
    target = t;
    // Without a reset the selection stays, with the marks it got under the previous target.
    if (reset) resetSelectedPath();
}

// ---- command enabling ----

bool SelectProvider::layerGroupEnable() const {
    // One folder, shape or image has nothing to be grouped with. Two shapes can be grouped, and so
    // can a single text leaf.
    return isSelected() && !singleFolderLayerSelected() && !singleShapeLayerSelected() && !singleImageLayerSelected();
}

bool SelectProvider::layerUngroupEnable() const {
    if (!singleFolderLayerSelected()) return false;
    const LayerData* f = selected.front().get();
    // An empty folder has nothing to release, and a folder around one shape is treated as that
    // shape.
    if (f->children.empty() || wrapsOneShape(f)) return false;
    return !static_cast<const FolderLayer*>(f)->bitmapPair;
}

bool SelectProvider::booleanIntersectEnable() const {
    // A folder qualifies by what it holds, so one that merely wraps a single shape is refused like
    // the bare shape.
    if (singleFolderLayerSelected()) return !wrapsOneShape(selected.front().get());
    return !singleShapeLayerSelected();
}

bool SelectProvider::boolEnable() const {
    return std::none_of(selected.begin(), selected.end(), [](const LayerPtr& l) { return l->hasRasterData(); });
}

// ---- colour and properties ----

std::optional<QColor> SelectProvider::_getSelectColor(const LayerPtr& layer) {
    if (auto shape = dynamic_cast<const ShapeLayer*>(layer.get())) {
        // Fill wins over stroke; a shape with neither has no colour.
        if (shape->pathStyle.fill) return shape->pathStyle.fill->toUiColor();
        if (shape->pathStyle.stroke) return shape->pathStyle.stroke->toUiColor();
        return std::nullopt;
    }
    if (isFolderFamily(layer.get())) {
        // A wrapper around one shape reports the child's fill, not its own. Other folders use
        // their fill, then their stroke.
        if (wrapsOneShape(layer.get())) return layer->children.front()->fillColor;
        return layer->fillColor ? layer->fillColor : layer->strokeColor;
    }
    return std::nullopt;
}

std::optional<QColor> SelectProvider::getSelectedPathStyleColor() const {
    if (mode == SelectorMode::single && isSelected()) return _getSelectColor(lastLayer());
    // In multiple mode a colour is given only for exactly one layer; two selected layers give
    // none.
    if (mode == SelectorMode::multiple && selected.size() == 1) return _getSelectColor(selected.front());
    return std::nullopt;
}

namespace {
// Positions are relative to the origin: a left edge of 30 with an origin of 10 gives x = 20.
// Without bounds, width and height stay unset and the position is the negated origin.
template <class P>
std::shared_ptr<LayerProperty> fromBounds(const std::optional<QRectF>& b, double angle, const QPointF& origin) {
    auto p = std::make_shared<P>();
    if (b) {
        p->width = b->width();
        p->height = b->height();
    }
    p->x = (b ? b->left() : 0) - origin.x();
    p->y = (b ? b->top() : 0) - origin.y();
    p->angle = angle;
    return p;
}

// Same rules as fromBounds, but each value may be missing by itself; a missing x or y counts as 0.
template <class P>
std::shared_ptr<LayerProperty> fromValues(std::optional<double> w, std::optional<double> h, std::optional<double> x,
                                          std::optional<double> y, double angle, const QPointF& origin) {
    auto p = std::make_shared<P>();
    p->width = w;
    p->height = h;
    p->x = x.value_or(0) - origin.x();
    p->y = y.value_or(0) - origin.y();
    p->angle = angle;
    return p;
}
}  // namespace

std::shared_ptr<LayerProperty> SelectProvider::getSelectedLayerProperty(const QPointF& origin) const {
    if (selected.empty()) return nullptr;
    const LayerPtr& l = selected.back();
    std::shared_ptr<LayerProperty> single;
    // Text is tested ahead of the folder and shape branches so that it yields the text kind of
    // property.
    if (isTextContainer(l.get()) || isTextLeaf(l.get())) {
        // Measured shown or hidden: the on-canvas editor hides the text it stands in for.
        single = fromBounds<TextLayerProperty>(l->boundingBox(false), l->angle, origin);
    } else if (isFolderFamily(l.get()) && l->fakePaint.value_or(false)) {
        // Dragged: the frame the drag shows.
        const Snapshot& s = l->snapshot;
        single = fromValues<ShapeLayerProperty>(s.width, s.height, s.x, s.y, s.angle, origin);
    } else if (isFolderFamily(l.get()) || isShapeFamily(l.get())) {
        // Measured now: what a layer kept of its last move is stale once a scroll or a zoom moved it
        // while it was hidden, deleted or out of the tree.
        single = fromBounds<ShapeLayerProperty>(l->boundingBox(), l->angle, origin);
    } else if (dynamic_cast<const ImageLayer*>(l.get())) {
        // An image without bounds reports a size of 0 x 0, where the other branches leave the size
        // unset.
        single = fromBounds<ShapeLayerProperty>(l->boundingBox().value_or(QRectF(0, 0, 0, 0)), l->angle, origin);
    }
    if (selected.size() == 1) return single;
    auto p = std::make_shared<LayerProperty>();
    // Several layers share one box around them all. For example, boxes from 10 to 30 and from 50
    // to 80 give x = 10 and width 70 at origin 0.
    if (const std::optional<QRectF> b = computeBoundingBox(selected, false)) {
        p->width = b->width();
        p->height = b->height();
        p->x = b->left() - origin.x();
        p->y = b->top() - origin.y();
    } else {
        p->x = -origin.x();
        p->y = -origin.y();
    }
    // The angle of a group comes from the overlay, since the layers may each have their own.
    if (overlay) p->angle = overlay->angle;
    return p;
}
