/*
 * Passes the work of a folder or group on to its children and combines their answers. A transform
 * is first checked against the whole subtree and then applied without asking again, and the box is
 * measured after the children have moved. A FolderLayer in snapshot mode takes a shorter route:
 * only its snapshot path and own fields move, and painting draws the snapshot. GroupLayer has no
 * such route and moves its children at every step. Lookups, deletions, z-order moves and boolean
 * folding go deeper through asGroup, so they stop at a nested container of another class.
 */
#include "core/graphic/layer/folder_layer.h"

#include <QPainter>
#include <algorithm>

#include "core/graphic/layer/applied_matrices.h"
#include "core/graphic/layer/shape_layer.h"
#include "localization/string_ext.h"

namespace {


// The result does not own the layer: it stays valid only while some LayerPtr keeps that layer
// alive. Null means that the walk must treat the layer as one piece.
GroupLayer* asGroup(const LayerPtr& layer) {
    return isExactly<GroupLayer>(layer) ? static_cast<GroupLayer*>(layer.get()) : nullptr;
}

// Compares pointers, not ids, so a copy that kept its id does not count as contained.
bool contains(const LayerList& list, const LayerPtr& layer) {
    return std::find(list.begin(), list.end(), layer) != list.end();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FolderLayer

void FolderLayer::addChild(const LayerPtr& child) {
    // The end of the list is the top of the z-order, because paint draws from front to back.
    children.push_back(child);
    // Stamping only the new subtree gives the same result as restamping the whole folder.
    child->updateLayerAncestorId(ancestorId);
}

bool FolderLayer::acceptsTransform(const Matrix4& m) const {
    // While it is dragged only the snapshot moves; the release moves the children, asking them then.
    if (snapshotMode()) return m.isFinite() && (!snapshot.path || snapshot.path->isFiniteAfter(m));
    return childrenAccept(m);
}

// An empty container accepts any finite matrix, since all_of holds for an empty list.
bool FolderLayer::childrenAccept(const Matrix4& m) const {
    return m.isFinite() &&
           std::all_of(children.begin(), children.end(), [&](const LayerPtr& c) { return c->acceptsTransform(m); });
}

void FolderLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>& p) {
    // A refused matrix returns before the pivot is stored, so the folder keeps its old state as a
    // whole.
    if (m && !acceptsTransform(*m)) return;
    if (p) pivot = p;
    if (m) {
        applyTransform(*m);
        return;
    }
    // Without a matrix this is only a refresh. In snapshot mode the children are left out of it,
    // as they are for a real move.
    if (!snapshotMode()) forEachChild([](const LayerPtr& child) { child->transform(std::nullopt); });
    LayerData::updateProperties(std::nullopt);
}

// Expects a matrix that acceptsTransform has already taken, since nothing is tested here. The
// snapshot and the children are alternatives: one call moves one or the other, never both.
void FolderLayer::applyTransform(const Matrix4& m) {
    recordAppliedMatrix(*this, m);
    if (snapshotMode()) {
        if (snapshot.path) snapshot.path = snapshot.path->transformed(m);
        LayerData::updateProperties(m);
        return;
    }
    // Calls applyTransform rather than transform, so that no child can refuse halfway and leave
    // its siblings moved without it.
    forEachChild([&](const LayerPtr& child) { child->applyTransform(m); });
    LayerData::updateProperties(m);
    // The snapshot follows what was applied, as a group's and a shape's do: a press that puts the
    // folder in snapshot mode before the next paint (a typed value committed by a click on the
    // canvas) would otherwise compose the old snapshot back on release. The children moved, so the
    // picture is recorded again when it is next drawn.
    std::optional<QRectF> b;
    // With any of the four fields unset, the snapshot is updated without a box.
    if (x && y && width && height) b = QRectF(*x, *y, *width, *height);
    snapshot.update(nullptr, b, angle);
    snapshot.pictureStale = true;
}

void FolderLayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    if (!layerHelper.visible || layerHelper.deleted) return;
    numberPaint();
    if (snapshotMode()) {
        paintSnapshot(canvas);
        initProperties();
        return;
    }
    forEachChild([&](const LayerPtr& child) { child->paint(canvas, size, style); });
    // Follows the children's own painting, and is reached only outside snapshot mode, so a picture
    // in use during a drag is not rebuilt by this call.
    createSnapshot(size, style);
    initProperties();
}

// With ignoreVisible true a hidden folder has no box; with false it is measured all the same. A
// deleted one has none either way.
std::optional<QRectF> FolderLayer::boundingBox(bool ignoreVisible) const {
    if (layerHelper.deleted || (ignoreVisible && !layerHelper.visible)) return std::nullopt;
    auto* self = const_cast<FolderLayer*>(this);  // the first measurement records originBounds
    // During a drag the children still stand at their old places, so the box must come from the
    // snapshot. Without a snapshot path the children are measured even then.
    if (snapshot.path && snapshotMode()) {
        const std::optional<QRectF> b = snapshot.getBounds();
        if (!originBounds) self->originBounds = b;
        return b;
    }
    const std::optional<QRectF> b = computeBoundingBox(children, ignoreVisible);
    if (!originBounds) self->originBounds = b;
    return b;
}

// A folder without a snapshot path is never hit, even if a child lies under the point. In snapshot
// mode the moved path answers, because the children have not followed yet.
bool FolderLayer::hitTest(const QPointF& point) const {
    if (!layerHelper.visible || layerHelper.deleted) return false;
    if (!snapshot.path) return false;
    if (snapshotMode()) return touchBingo(*snapshot.path, point);
    return std::any_of(children.begin(), children.end(), [&](const LayerPtr& c) { return c->hitTest(point); });
}

// A group is replaced by its hit leaves at its own place in the order. With children A, group(B,
// C), D and a point over B and D, the result is B, D. The folder's own visibility is not tested
// here.
LayerList FolderLayer::hitTestLayers(const QPointF& point) const {
    LayerList hits;
    forEachChild([&](const LayerPtr& child) {
        if (GroupLayer* g = asGroup(child)) {
            const LayerList inner = g->hitTestLayers(point);
            hits.insert(hits.end(), inner.begin(), inner.end());
        } else if (child->hitTest(point)) {
            hits.push_back(child);
        }
    });
    return hits;
}

bool FolderLayer::intersect(const std::optional<Path>& path) const {
    if (!path) return false;
    return std::any_of(children.begin(), children.end(), [&](const LayerPtr& c) { return c->intersect(path); });
}

// The caller must set the copy's id and ancestorId first, because the ancestorId is stamped over
// each copied child here.
void FolderLayer::copyContentsTo(FolderLayer& copy, bool reserveId) const {
    forEachChild([&](const LayerPtr& child) {
        LayerPtr c = child->copyWith(reserveId);
        copy.children.push_back(c);
        c->updateLayerAncestorId(copy.ancestorId);
    });
    copy.layerHelper = layerHelper.copyWith();
    copy.fillColor = fillColor;
    copy.snapshot = snapshot.copyWith();
    copy.originBounds = originBounds;
    copy.layerName = layerName;
    copy.bitmapPair = bitmapPair;
}

LayerPtr FolderLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<FolderLayer>();
    if (reserveId) {
        copy->id = id;
        // A folder is the ancestor of its own subtree, so its kept id serves for both fields. A
        // group keeps the ancestor it had instead.
        copy->ancestorId = id;
    }
    copyContentsTo(*copy, reserveId);
    return copy;
}

std::optional<QString> FolderLayer::toSvgString(const LayerSvgOptions& options) const {
    if (!layerHelper.visible || layerHelper.deleted) return QString();
    // Only the channel count is handed down; the other options go back to their defaults for the
    // children.
    LayerSvgOptions childOptions;
    childOptions.numChannels = options.numChannels;
    QString out;
    forEachChild([&](const LayerPtr& child) {
        if (std::optional<QString> s = child->toSvgString(childOptions)) out += *s;
    });
    return out;
}

// A direct child of any class can be found, but only groups are searched further. The first match
// in list order wins when ids repeat.
LayerPtr FolderLayer::findLayerById(const QString& layerId) {
    if (layerId == id) return shared_from_this();
    for (const LayerPtr& child : children) {
        if (child->id == layerId) return child;
        if (GroupLayer* g = asGroup(child)) {
            if (LayerPtr found = g->findLayerById(layerId)) return found;
        }
    }
    return nullptr;
}

void FolderLayer::indexLayersById(QHash<QString, LayerPtr>& into) {
    LayerData::indexLayersById(into);
    for (const LayerPtr& child : children) {
        // An entry already in the index stays, so the first layer met keeps a duplicate id.
        if (!into.contains(child->id)) into.insert(child->id, child);
        if (GroupLayer* g = asGroup(child)) g->indexLayersById(into);
    }
}

// Here insert replaces an existing entry, so for a duplicate id the last layer met wins, the
// reverse of indexLayersById.
QHash<QString, LayerPtr> FolderLayer::findMaps() {
    QHash<QString, LayerPtr> m;
    m.insert(id, shared_from_this());
    for (const LayerPtr& child : children) {
        m.insert(child->id, child);
        if (GroupLayer* g = asGroup(child)) m.insert(g->findMaps());
    }
    return m;
}

// Overwrites each child's own flag: a child hidden by itself before becomes visible when the
// folder is shown.
void FolderLayer::setVisible(bool visible) {
    layerHelper.visible = visible;
    forEachChild([&](const LayerPtr& child) { child->setVisible(visible); });
}

void FolderLayer::setSelected(bool selected, const std::optional<QPen>& selectedStroke) {
    LayerData::setSelected(selected, selectedStroke);
    forEachChild([&](const LayerPtr& child) { child->setSelected(selected, selectedStroke); });
}

// The folder takes the colour for both fill and stroke whatever the flag says; shouldFillColor
// matters only to the children.
void FolderLayer::setPathStyleColor(const QColor& color, bool shouldFillColor) {
    fillColor = color;
    strokeColor = color;
    forEachChild([&](const LayerPtr& child) { child->setPathStyleColor(color, shouldFillColor); });
}

void FolderLayer::updateLayerAncestorId(const QString& newId) {
    ancestorId = newId;
    forEachChild([&](const LayerPtr& child) { child->updateLayerAncestorId(newId); });
}

LayerIdMap FolderLayer::toLayerIdMap(const QString& key) const {
    LayerIdMap m;
    m.key = key;
    m.isMap = true;
    for (const LayerPtr& child : children) {
        // A child that is neither shape, image nor exact group gets no entry in the map.
        if (isShapeFamily(child.get()) || child->isImageLayer() || isExactly<GroupLayer>(child))
            m.put(child->toLayerIdMap(child->id));
    }
    return m;
}

bool FolderLayer::isEmpty() {
    if (layerHelper.deleted || children.empty()) return true;
    return std::all_of(children.begin(), children.end(), [](const LayerPtr& c) { return c->isEmpty(); });
}

bool FolderLayer::isAllDelete() {
    if (layerHelper.deleted) return true;
    // An empty container counts as all deleted but is not marked: only one whose children were all
    // deleted is, so that asking never throws away a folder that is merely empty.
    if (children.empty()) return true;
    if (!std::all_of(children.begin(), children.end(), [](const LayerPtr& c) { return c->isAllDelete(); }))
        return false;
    // Asking has a side effect: groups below were marked in the same way while they answered. The
    // walk stops at the first child that is not all deleted, so its later siblings are not asked.
    layerHelper.deleted = true;
    return true;
}

bool FolderLayer::hasRasterData() const {
    return std::any_of(children.begin(), children.end(), [](const LayerPtr& c) { return c->hasRasterData(); });
}

void FolderLayer::destroy() {
    forEachChild([](const LayerPtr& child) { child->destroy(); });
}

QString FolderLayer::toString() const { return StringExt::localString(QStringLiteral("FOLDER")); }

// Needs a folder owned by a shared_ptr, since the result shares that ownership. Null means that
// the id is not below, and asking for the folder's own id gives null too.
std::shared_ptr<FolderLayer> FolderLayer::findParentLayerById(const QString& layerId) {
    for (const LayerPtr& child : children) {
        if (child->id == layerId) return std::static_pointer_cast<FolderLayer>(shared_from_this());
        if (GroupLayer* g = asGroup(child)) {
            if (auto found = g->findParentLayerById(layerId)) return found;
        }
    }
    return nullptr;
}

bool FolderLayer::deleteLayerById(const QString& layerId) {
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Holds a copy of the pointer, so the child and the group pointer taken from it outlive
        // the erase below.
        const LayerPtr child = children[i];
        if (child->id == layerId) {
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        if (GroupLayer* g = asGroup(child)) {
            if (g->deleteLayerById(layerId)) {
                // Emptying climbs: if the only leaf of group(group(A)) goes, the inner group is
                // dropped by the outer one, and the outer one here. The container on which the
                // call began stays, even when empty.
                if (g->children.empty()) children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
    }
    return false;
}

bool FolderLayer::deleteLayersByIds(const QSet<QString>& ids) {
    bool found = false;
    // The predicate answers whether to erase, while `found` records whether anything was deleted;
    // a group that lost one of two children sets `found` but stays. A listed group goes whole,
    // without a look at its contents, and a group that was already empty stays unless listed.
    std::erase_if(children, [&](const LayerPtr& child) {
        GroupLayer* g = asGroup(child);
        const bool listed = ids.contains(child->id);
        if (!listed && (!g || !g->deleteLayersByIds(ids))) return false;
        found = true;
        return listed || g->children.empty();
    });
    return found;
}

LayerList FolderLayer::layerArrangeTop(LayerList& layers) { return arrange(layers, Arrange::top); }
LayerList FolderLayer::layerArrangeBottom(LayerList& layers) { return arrange(layers, Arrange::bottom); }
LayerList FolderLayer::layerArrangeUp(LayerList& layers) { return arrange(layers, Arrange::up); }
LayerList FolderLayer::layerArrangeDown(LayerList& layers) { return arrange(layers, Arrange::down); }

// Takes the direct children out of `layers`, moves them here, then offers the rest to the child
// groups. The callers see what is left through the reference, so a layer must leave the list once
// it is handled.
LayerList FolderLayer::arrange(LayerList& layers, Arrange move) {
    LayerList mine;
    // `mine` keeps the caller's order, not that of the children, and the moves below build on it.
    for (const LayerPtr& l : layers)
        if (contains(children, l)) mine.push_back(l);
    layers.erase(std::remove_if(layers.begin(), layers.end(), [&](const LayerPtr& l) { return contains(mine, l); }),
                 layers.end());

    auto removeObject = [&](const LayerPtr& l) {
        children.erase(std::remove(children.begin(), children.end(), l), children.end());
    };
    auto indexOfId = [&](const QString& lid) -> std::ptrdiff_t {
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i]->id == lid) return static_cast<std::ptrdiff_t>(i);
        return -1;
    };
    auto removeById = [&](const QString& lid) {
        children.erase(std::remove_if(children.begin(), children.end(), [&](const LayerPtr& c) { return c->id == lid; }),
                       children.end());
    };

    if (!children.empty() && !mine.empty()) {
        switch (move) {
        case Arrange::top:
            // All are removed before any is added. With children A, B, C, D and A, C listed, B, D
            // remain and the result is B, D, A, C.
            for (const LayerPtr& l : mine) removeObject(l);
            for (const LayerPtr& l : mine) addChild(l);
            break;
        case Arrange::bottom:
            for (const LayerPtr& l : mine) removeObject(l);
            // Inserting at the front reverses the order, so the walk runs backwards: C goes in
            // first, then A, which gives A, C, B, D.
            for (auto it = mine.rbegin(); it != mine.rend(); ++it) children.insert(children.begin(), *it);
            break;
        case Arrange::up: {
            const LayerPtr t = children.back();
            // Goes from the last listed layer to the first, so that neighbours move together. With
            // A, B, C and A, B listed, B moves first (A, C, B), then A (C, A, B). Forwards, A
            // would pass B and B would pass A again, with no net move.
            for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
                const std::ptrdiff_t i = indexOfId((*it)->id);
                if (i < 0 || children[i] == t) continue;
                LayerPtr l = children[i];
                children.erase(children.begin() + i);
                // After the erase the next layer sits at i, so inserting at i + 1 puts the moved
                // one just above it.
                children.insert(children.begin() + i + 1, l);
            }
            // The old top layer is skipped by the loop, yet others may have passed it. With A, B,
            // C and B, C listed, the loop gives A, C, B; putting C back on top restores A, B, C.
            if (contains(mine, t)) {
                removeById(t->id);
                addChild(t);
            }
            break;
        }
        case Arrange::down: {
            const LayerPtr f = children.front();
            // The mirror of moving up, so it runs forwards. With A, B, C and B, C listed, B goes
            // first (B, A, C), then C (B, C, A).
            for (const LayerPtr& l : mine) {
                const std::ptrdiff_t j = indexOfId(l->id);
                if (j < 0 || children[j] == f) continue;
                LayerPtr c = children[j];
                children.erase(children.begin() + j);
                children.insert(children.begin() + j - 1, c);
            }
            // A listed bottom layer returns to the front: with A, B listed the loop gives B, A, C
            // and this step restores A, B, C.
            if (contains(mine, f)) {
                removeById(f->id);
                children.insert(children.begin(), f);
            }
            break;
        }
        }
    }

    if (layers.empty()) return {};
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (GroupLayer* g = asGroup(children[i])) {
            // The return value can be dropped, because the group removes what it handled from the
            // same list.
            g->arrange(layers, move);
            if (layers.empty()) return {};
        }
    }
    return layers;
}

BoolOperationModel FolderLayer::doBooleanOperation(const std::optional<PathStyle>& pathStyle,
                                                   const std::optional<Path>& path, PathOp operation,
                                                   std::optional<PathOp> currentOperation) {
    return fold(pathStyle, path, operation, currentOperation, true);
}

// Carries a running path and style through the children in list order, the model following both.
// Without children the input comes back unchanged. A deleted or hidden child adds neither path nor
// style.
BoolOperationModel FolderLayer::fold(const std::optional<PathStyle>& pathStyle, const std::optional<Path>& path,
                                     PathOp operation, std::optional<PathOp> currentOperation, bool closeAndEmpty) {
    BoolOperationModel model;
    model.path = path;
    model.pathStyle = pathStyle;
    if (children.empty()) return model;

    std::optional<PathStyle> heldStyle = pathStyle;
    std::optional<Path> heldPath = path;
    // For a difference the first style found is kept, as the later shapes only cut from it.
    // Otherwise each shape replaces the style, so the last one wins.
    const bool firstStyleWins = currentOperation == PathOp::Difference;
    // After a combination without any contour the next shape starts afresh where that reads as
    // going on from nothing; nothing minus or overlapped with the next shape stays nothing.
    const bool emptyStaysEmpty = operation == PathOp::Difference || operation == PathOp::Intersect;
    auto takeStyle = [&](const std::optional<PathStyle>& s) {
        if (firstStyleWins && heldStyle) return;
        heldStyle = s ? std::optional<PathStyle>(s->copyWith()) : std::nullopt;
        model.pathStyle = heldStyle;
    };

    forEachChild([&](const LayerPtr& child) {
        if (child->layerHelper.deleted || !child->layerHelper.visible) return;
        if (auto* shape = dynamic_cast<ShapeLayer*>(child.get())) {
            takeStyle(shape->pathStyle);
            // The operand as it paints: under its fill's rule. A copy, so that closing it for the
            // combination never changes the shape itself (an open stroke stays open).
            Path operand = Paths::from(shape->path);
            operand.setFillType(shape->pathStyle.fill ? shape->pathStyle.fill->fillType : shape->path.fillType());
            // The first shape is taken as it is when no path came in. A difference over A, B, C is
            // therefore (A - B) - C.
            if (!heldPath) {
                heldPath = std::move(operand);
            } else {
                if (closeAndEmpty) {
                    heldPath->close();
                    operand.close();
                }
                heldPath = PathOps::combine(*heldPath, operand, operation);
                // Two equal shapes under Xor leave no contour; the reset lets a third shape become
                // the new start. Under Difference or Intersect the empty path is kept as an
                // operand instead.
                if (closeAndEmpty && !emptyStaysEmpty && !PathOps::hasAnyContour(*heldPath)) heldPath.reset();
            }
            model.path = heldPath;
        } else if (GroupLayer* g = asGroup(child)) {
            // The group continues from the running path and does not first form a result of its
            // own: A minus group(B, C) is (A - B) - C.
            const BoolOperationModel sub = g->doBooleanOperation(heldStyle, heldPath, operation);
            takeStyle(sub.pathStyle);
            heldPath = sub.path;
            model.path = heldPath;
        }
    });
    return model;
}

void FolderLayer::handleSingleGroupLayer() {
    while (children.size() == 1 && isExactly<GroupLayer>(children.front())) {
        // The copy is needed: replacing `children` may release the group that owns the inner list
        // while it is still being read.
        const LayerList inner = children.front()->children;
        children = inner;
    }
    if (children.empty()) return;
    LayerList out;
    out.reserve(children.size());
    for (const LayerPtr& child : children) {
        if (GroupLayer* g = asGroup(child)) {
            // The group is collapsed first, so that its child count is final. A folder with
            // group(group(A)) and B becomes A, B. An empty group stays in place.
            g->handleSingleGroupLayer();
            out.push_back(g->children.size() == 1 ? g->children.front() : child);
        } else {
            out.push_back(child);
        }
    }
    children = std::move(out);
}

// ---------------------------------------------------------------------------------------------
// GroupLayer

// A dragged group keeps no snapshot of its own: its children move with every step.
bool GroupLayer::acceptsTransform(const Matrix4& m) const { return childrenAccept(m); }

// Unlike a folder, a group does not store the pivot it is given.
void GroupLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    if (!m) {
        forEachChild([](const LayerPtr& child) { child->transform(std::nullopt); });
        updateProperties(std::nullopt);
        return;
    }
    if (acceptsTransform(*m)) applyTransform(*m);
}

void GroupLayer::applyTransform(const Matrix4& m) {
    // The children move first, since updateProperties measures the group's box from them.
    forEachChild([&](const LayerPtr& child) { child->applyTransform(m); });
    updateProperties(m);
}

void GroupLayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    if (!layerHelper.visible || layerHelper.deleted) return;
    numberPaint();
    forEachChild([&](const LayerPtr& child) { child->paint(canvas, size, style); });
}

std::optional<QRectF> GroupLayer::boundingBox(bool ignoreVisible) const {
    if (layerHelper.deleted || (ignoreVisible && !layerHelper.visible)) return std::nullopt;
    return computeBoundingBox(children, ignoreVisible);
}

// A call without a matrix changes nothing. originBounds is filled once and then kept, while the
// box and angle follow each step.
void GroupLayer::updateProperties(const std::optional<Matrix4>& transform) {
    if (!transform) return;
    const std::optional<QRectF> b = boundingBox();
    if (!originBounds) originBounds = b;
    setBoxProperties(b);
    angle = computeAngleProperties(transform, angle);
    // Comes after the angle is computed, so that the snapshot receives the new angle together with
    // the new box.
    snapshot.update(nullptr, b, angle);
}

// Asks the children directly and needs no snapshot path, so a group can be hit where a folder
// without one cannot.
bool GroupLayer::hitTest(const QPointF& point) const {
    if (!layerHelper.visible || layerHelper.deleted) return false;
    return std::any_of(children.begin(), children.end(), [&](const LayerPtr& c) { return c->hitTest(point); });
}

LayerList GroupLayer::hitTestLayers(const QPointF& point) const {
    // The inherited walk does not look at the container's own flag, so a hidden group has to be
    // stopped here.
    if (!layerHelper.visible) return {};
    return FolderLayer::hitTestLayers(point);
}

bool GroupLayer::intersect(const std::optional<Path>& path) const {
    if (!path || !layerHelper.visible) return false;
    return FolderLayer::intersect(path);
}

LayerPtr GroupLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<GroupLayer>();
    if (reserveId) {
        copy->id = id;
        // Keeps the inherited ancestor, set before the contents are copied because the children
        // are stamped with it.
        copy->ancestorId = ancestorId;
    }
    copyContentsTo(*copy, reserveId);
    copy->strokeColor = strokeColor;
    return copy;
}

std::optional<QString> GroupLayer::toSvgString(const LayerSvgOptions&) const {
    if (!layerHelper.visible || layerHelper.deleted) return QString();
    // A group writes an element of its own, so nesting survives in the SVG; a folder only joins
    // its children's strings.
    QString out = QStringLiteral("<g>");
    forEachChild([&](const LayerPtr& child) {
        if (std::optional<QString> s = child->toSvgString()) out += *s;
    });
    out += QStringLiteral("</g>");
    return out;
}

BoolOperationModel GroupLayer::doBooleanOperation(const std::optional<PathStyle>& pathStyle,
                                                  const std::optional<Path>& path, PathOp operation,
                                                  std::optional<PathOp> currentOperation) {
    // With the last argument false, open contours are not closed before combining, and a result
    // without contours stays as the running path.
    return fold(pathStyle, path, operation, currentOperation, false);
}
