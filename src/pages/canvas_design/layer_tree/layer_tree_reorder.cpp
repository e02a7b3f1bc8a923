// Moving a layer by dragging its row: the drop picks one of four tree edits. Each edit first
// resolves every layer it needs (trees, parents, containers) and only then changes the board, so
// a move that cannot complete leaves the tree as it was. Moves record no undo step.
#include <QString>
#include <stdexcept>

#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/provider/layer_provider.h"
#include "foundation/log/log.h"
#include "pages/canvas_design/layer_tree/layer_tree_controller.h"

namespace {

// Signals a move that cannot be completed. layerOnReorder catches it, logs the text and leaves
// rows and canvas alone, so it has to be thrown before the first change to the tree.
class MoveError : public std::runtime_error {
public:
    explicit MoveError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

using FolderPtr = std::shared_ptr<FolderLayer>;

// Never returns null, so callers can use the result unchecked; `what` names the layer's role in
// the log text.
LayerPtr requireLayer(const LayerProvider& p, const QString& id, const char* what) {
    if (id.isEmpty()) throw MoveError(QStringLiteral("%1: ancestorId is not set").arg(QLatin1String(what)));
    LayerPtr l = p.getLayerDataById(id);
    if (!l) throw MoveError(QStringLiteral("%1: no layer %2").arg(QLatin1String(what), id));
    return l;
}

FolderPtr requireContainer(const LayerPtr& l, const char* what) {
    auto f = std::dynamic_pointer_cast<FolderLayer>(l);
    // A null layer ends up here as well, since the cast of a null pointer is null. Callers can
    // therefore pass a lookup result without testing it.
    if (!f) throw MoveError(QStringLiteral("%1 is not a container").arg(QLatin1String(what)));
    return f;
}

// The container with id `parentId` inside the tree with id `treeId`; null when either is missing.
FolderPtr findParent(const LayerProvider& p, const QString& treeId, const QString& parentId) {
    const LayerPtr tree = p.getLayerDataById(treeId);
    if (!tree) return nullptr;
    // For a layer directly below the top-level container the two ids are equal, and the tree
    // itself is the parent.
    return std::dynamic_pointer_cast<FolderLayer>(tree->findLayerById(parentId));
}

// Compares objects and not ids. A group made by asGroup has the id of the layer it replaces but is
// another object, so looking for one does not find the other.
int indexIn(const LayerList& list, const LayerPtr& l) {
    for (int i = 0; i < int(list.size()); ++i) {
        if (list[size_t(i)] == l) return i;
    }
    return -1;
}

// Does nothing when the layer is absent, which is why the moves check membership with indexIn
// beforehand.
void eraseFrom(LayerList& list, const LayerPtr& l) { std::erase(list, l); }

bool isLeafKind(const LayerPtr& l) { return LayerTreeController::isShapeKind(l.get()) || l->isImageLayer(); }

// A folder or text container that enters another tree arrives as a group, as a grouping puts it
// there: with the same id, flags, name and children.
LayerPtr asGroup(LayerProvider& p, const LayerPtr& d, const QString& ancestorId) {
    // The static_cast is unchecked, so `d` must be a FolderLayer. The result is a separate object:
    // the caller has to put it in the tree in place of `d`.
    const LayerPtr g = LayerMutatorOperation::folderAsGroup(static_cast<FolderLayer&>(*d));
    g->updateLayerAncestorId(ancestorId);
    p.registerLayer(g);
    return g;
}

// Appended to the top-level list, below a feature layer that closes it.
void putOnTop(LayerProvider& p, const LayerPtr& l) {
    const bool featureLast = !p.layers.empty() && dynamic_cast<const FeatureLayer*>(p.layers.back().get());
    // The end of the list is the top of the board. With five layers the new one goes to index 5,
    // or to index 4 when the fifth is a feature layer, which then stays last.
    p.insert(int(p.layers.size()) - (featureLast ? 1 : 0), l);
}

bool isTopmost(const LayerProvider& p, const LayerPtr& t) {
    // getLayers lists from the top down, the reverse of p.layers, so the topmost layer is at the
    // front.
    const LayerList top = p.getLayers();
    return !top.empty() && top.front() == t;
}

}  // namespace

void LayerTreeController::layerOnReorder(int oldIndex, int newIndex) {
    Log::d(this, QStringLiteral("拖拽移动图层层级  oldIndex：%1    newIndex：%2").arg(oldIndex).arg(newIndex));
    const bool up = newIndex < oldIndex;
    // Turns the gap into the row the drop is measured against. Row 1 dropped into gap 4 lands
    // below row 3; row 4 dropped into gap 1 lands above row 1. Row 2 dropped into gap 3 yields
    // itself as target and is ignored.
    int target = up ? newIndex : newIndex - 1;
    const int n = int(entries.size());
    LayerProvider* p = provider();
    if (!p || oldIndex < 0 || oldIndex >= n || target < 0 || target >= n || target == oldIndex) return;
    // The rows dragged over may be a turn older than the tree: the two layers' rows as the tree
    // lists them now, the drop still above or below the target as the user made it.
    const QString dragged = entries[size_t(oldIndex)].layerId;
    const QString over = entries[size_t(target)].layerId;
    if (settleRows()) {
        oldIndex = indexOfRow(dragged);
        target = indexOfRow(over);
        if (oldIndex < 0 || target < 0 || target == oldIndex) return;
    }
    // Copies, since the refresh at the end replaces `entries`. They also hold the two layers, so
    // neither can be destroyed while it is out of the tree.
    const LayerTreeEntry d = entries[size_t(oldIndex)];
    const LayerTreeEntry t = entries[size_t(target)];
    if (!d.layerData || !t.layerData) return;
    // True when the top-level folder of a tree has bitmapPair set; a missing layer or one that is
    // no folder gives false.
    const auto printThenCut = [p](const QString& ancestorId) {
        auto f = std::dynamic_pointer_cast<FolderLayer>(p->getLayerDataById(ancestorId));
        return f && f->bitmapPair;
    };
    const bool q = printThenCut(t.layerData->ancestorId);
    const bool r = printThenCut(d.layerData->ancestorId);
    const bool dTop = isTopLevel(*d.layerData);
    const bool tTop = isTopLevel(*t.layerData);
    // A top-level layer cannot be dropped on a row of its own tree, as that would place it inside
    // itself.
    if (dTop && t.layerData->ancestorId == d.layerData->ancestorId) return;

    bool done = false;
    try {
        if (dTop && tTop) {
            // Dropping below an unfolded target means going into it, which a flagged tree does not
            // accept. Placing a layer beside such a tree stays possible.
            if (!up && q && t.layerData->layerHelper.expanded) return;
            done = _folderMutualDrag(d, t, up);
        } else if (dTop) {
            if (q || r) return;
            done = _folderToOtherFolderDrag(d, t, up);
        } else {
            // A nested layer neither leaves nor enters a flagged tree, and it is not moved within
            // one either.
            if (q || r) return;
            done = tTop ? _childLayerToFolderDrag(d, t, up) : _groupOrShapeToFolder(d, t, up);
        }
    } catch (const std::exception& e) {
        Log::e(this, QStringLiteral(" ") + QString::fromStdString(e.what()));
        // Leaves before the canvas is told, because a thrown error means that nothing was changed.
        return;
    }
    if (done) {
        // The provider takes in the edit before the rows are listed from it.
        p->followTreeEdit();
        refreshLayerTreeData();
    }
    // The dispatcher has no row for notifications: the canvas hears of the move on the bus.
    fireCanvasDirty();
}

// Both layers are top-level. The dragged one is placed beside the target, or inside it when
// dropped just below an unfolded one.
bool LayerTreeController::_folderMutualDrag(const LayerTreeEntry& D, const LayerTreeEntry& T, bool up) {
    LayerProvider& p = *provider();
    const LayerPtr& d = D.layerData;
    const LayerPtr& t = T.layerData;
    if (indexIn(p.layers, t) < 0) throw MoveError(QStringLiteral("target is not on the board"));
    const bool intoT = !up && t->layerHelper.expanded;
    // Resolved before the removal below, so a target that is no container throws while the dragged
    // layer is still in place.
    const FolderPtr tf = intoT ? requireContainer(t, "target") : nullptr;

    const QString ancestor = d->ancestorId;
    p.removeWhere([&](const LayerPtr& l) { return l->ancestorId == ancestor; });
    // Looked up after the removal, which shifts the target if the dragged layer was below it. In
    // [a, b, c], moving a above c leaves [b, c] with c at 1; inserting at 2 gives [b, c, a].
    const int i = indexIn(p.layers, t);
    if (!intoT) {
        // Up: directly above t (t moved down one when d left from below it); down: directly below.
        p.insert(up ? i + 1 : i, d);
        return true;
    }
    // A plain group goes in as it is, while other container kinds are turned into a group first.
    const bool folderKind = isContainer(d.get()) && !isExactly<GroupLayer>(d);
    d->updateLayerAncestorId(t->ancestorId);
    tf->addChild(folderKind ? asGroup(p, d, t->ancestorId) : d);
    return true;
}

bool LayerTreeController::_folderToOtherFolderDrag(const LayerTreeEntry& D, const LayerTreeEntry& T, bool up) {
    LayerProvider& p = *provider();
    const LayerPtr& d = D.layerData;
    const LayerPtr& t = T.layerData;
    requireLayer(p, T.ancestorId, "target tree");
    const FolderPtr parent = findParent(p, T.ancestorId, T.parentId);
    // A target that is no longer under its parent stops the move quietly, before the dragged layer
    // is taken off the board.
    if (!parent || indexIn(parent->children, t) < 0) return false;

    p.removeLayerById(D.ancestorId);
    // Shapes, images and groups move as the same object; what remains is converted, and the new
    // object is inserted in its place.
    const LayerPtr moved = isLeafKind(d) || isExactly<GroupLayer>(d) ? d : asGroup(p, d, parent->ancestorId);
    const int ti = indexIn(parent->children, t);
    // Children run from bottom to top, so "above" is the higher index. In [x, t, y] a drop above t
    // inserts at 2, a drop below it at 1.
    parent->children.insert(parent->children.begin() + (up ? ti + 1 : ti), moved);
    // Run after the insertion so that the newcomer takes the id of its new tree; a layer moved as
    // it is would otherwise keep its own.
    parent->updateLayerAncestorId(parent->ancestorId);
    return true;
}

bool LayerTreeController::_childLayerToFolderDrag(const LayerTreeEntry& D, const LayerTreeEntry& T, bool up) {
    LayerProvider& p = *provider();
    const LayerPtr& d = D.layerData;
    const LayerPtr& t = T.layerData;
    const LayerPtr oldTree = requireLayer(p, D.ancestorId, "dragged layer's tree");
    const bool topmost = isTopmost(p, t);

    // A folded target offers no place inside, so the dragged layer leaves its tree and becomes
    // top-level.
    if (!t->layerHelper.expanded) {
        const FolderPtr tree = requireContainer(oldTree, "dragged layer's tree");
        // Checked before the delete, since after it the move could no longer be given up without a
        // change.
        if (!tree->findParentLayerById(d->id)) throw MoveError(QStringLiteral("dragged layer is not in its tree"));
        tree->deleteLayerById(d->id);
        // Being its own ancestor is what makes the layer top-level.
        d->updateLayerAncestorId(d->id);
        if (topmost) {
            putOnTop(p, d);
        } else {
            const int k = indexIn(p.layers, t);
            // With the target at 2, a drop above it inserts at 3; a drop below inserts at 2 and
            // pushes the target up to 3. If the target is not found, the layer goes to the bottom.
            p.insert(k < 0 ? 0 : (up ? k + 1 : k), d);
        }
        return true;
    }

    const FolderPtr oldParent = requireContainer(oldTree->findLayerById(D.parentId), "dragged layer's parent");
    if (indexIn(oldParent->children, d) < 0) throw MoveError(QStringLiteral("dragged layer is not in its parent"));
    if (!up) {
        // Resolved ahead of the erase on the next line, so a failing cast cannot leave the dragged
        // layer without a parent.
        const FolderPtr tf = requireContainer(t, "target");
        eraseFrom(oldParent->children, d);
        tf->addChild(d);
        return true;
    }
    if (topmost) {
        eraseFrom(oldParent->children, d);
        putOnTop(p, d);
        d->updateLayerAncestorId(d->id);
        return true;
    }
    const int k = indexIn(p.layers, t);
    if (k < 0) throw MoveError(QStringLiteral("target is not on the board"));
    // The next higher index is the layer shown above the target; null means that nothing lies over
    // it.
    const LayerPtr above = k + 1 < int(p.layers.size()) ? p.layers[size_t(k + 1)] : nullptr;
    if (above && above->layerHelper.expanded) {
        const FolderPtr l = requireContainer(above, "layer above the target");
        eraseFrom(oldParent->children, d);
        // The row right above the target is then the last one of that unfolded tree, so the gap
        // belongs to it. With children [x, y] shown as y, x, the dragged layer becomes the bottom
        // child: [d, x, y].
        l->children.insert(l->children.begin(), d);
        l->updateLayerAncestorId(l->ancestorId);
        return true;
    }
    eraseFrom(oldParent->children, d);
    // The layer above is folded or absent, so the gap lies between two top-level layers and the
    // dragged one joins them there.
    p.insert(k + 1, d);
    d->updateLayerAncestorId(d->id);
    return true;
}

bool LayerTreeController::_groupOrShapeToFolder(const LayerTreeEntry& D, const LayerTreeEntry& T, bool up) {
    LayerProvider& p = *provider();
    const LayerPtr& d = D.layerData;
    const LayerPtr& t = T.layerData;

    // An unfolded container takes the layer inside on a drop below its row, and beside it on a
    // drop above.
    if (isContainer(t.get()) && t->layerHelper.expanded) {
        const FolderPtr oldParent = findParent(p, D.ancestorId, D.parentId);
        if (!oldParent) return false;
        // Never into itself.
        if (d->findLayerById(t->id)) return false;
        if (indexIn(oldParent->children, d) < 0) throw MoveError(QStringLiteral("dragged layer is not in its parent"));
        if (!up) {
            const FolderPtr tf = requireContainer(t, "target");
            eraseFrom(oldParent->children, d);
            // The last child is the topmost and has the row directly under the container's, which
            // is where the drop was made.
            tf->children.push_back(d);
            tf->updateLayerAncestorId(tf->ancestorId);
            return true;
        }
        requireLayer(p, T.ancestorId, "target tree");
        const FolderPtr tParent = findParent(p, T.ancestorId, T.parentId);
        if (!tParent || indexIn(tParent->children, t) < 0) throw MoveError(QStringLiteral("target is not in its parent"));
        eraseFrom(oldParent->children, d);
        // Looked up after the erase because both layers may share a parent. In [d, t] the target
        // moves from 1 to 0, and inserting at 1 gives [t, d].
        const int ti = indexIn(tParent->children, t);
        tParent->children.insert(tParent->children.begin() + ti + 1, d);
        tParent->updateLayerAncestorId(tParent->ancestorId);
        return true;
    }

    requireLayer(p, T.ancestorId, "target tree");
    const FolderPtr parent = findParent(p, T.ancestorId, T.parentId);
    // Refuses a drop on a row inside the dragged layer's own subtree, which would cut that subtree
    // off from the board.
    if (!parent || parent == d || d->findLayerById(parent->id)) return false;
    if (indexIn(parent->children, t) < 0) throw MoveError(QStringLiteral("target is not in its parent"));
    // Where d leaves from: its old tree (a container kind), else the target's parent, else its old parent.
    FolderPtr tree;
    if (!isLeafKind(d)) tree = requireContainer(requireLayer(p, D.ancestorId, "dragged layer's tree"), "dragged layer's tree");
    const bool inTree = tree && tree->findParentLayerById(d->id);
    const bool inParent = indexIn(parent->children, d) >= 0;
    FolderPtr oldParent;
    // Settles where the layer is before anything is removed. If it is in none of the three places
    // the move throws, so exactly one of the removals below applies.
    if (!inTree && !inParent) {
        oldParent = findParent(p, D.ancestorId, D.parentId);
        if (!oldParent || indexIn(oldParent->children, d) < 0)
            throw MoveError(QStringLiteral("dragged layer is not in its parent"));
    }

    if (inTree) tree->deleteLayerById(d->id);
    else if (inParent) eraseFrom(parent->children, d);
    else eraseFrom(oldParent->children, d);
    d->updateLayerAncestorId(parent->ancestorId);
    // Taken after the removal for the case of a shared parent. Moving d above t in [d, a, t]
    // leaves [a, t] with t at 1, and inserting at 2 gives [a, t, d].
    const int ti = indexIn(parent->children, t);
    parent->children.insert(parent->children.begin() + (up ? ti + 1 : ti), d);
    parent->updateLayerAncestorId(parent->ancestorId);
    return true;
}
