/*
 * Edits the layers of the current board: deleting, reordering, hiding, grouping, ungrouping,
 * mirroring and splitting them. The commands read the selection or the layers passed in, change
 * the board's layer list or the children of a container in place, and where they record, push the
 * history entry after the change. The layer list runs from bottom to top and mixes the design
 * layers with the board's own ones, such as the selection frame, so positions are worked out
 * around those. A nested layer is not in that list: it is reached through ancestorId, the id of
 * its top-level container, while a top-level layer carries its own id there.
 */
#include "core/graphic/operation/layer_mutator_operation.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "core/application/application.h"
#include "core/event/user_interface_event.h"
#include "core/event/dirty_event.h"
#include "core/graphic/history/delete_history.h"
#include "core/graphic/history/layer_split_history.h"
#include "core/graphic/history/mirror_history.h"
#include "core/graphic/history/union_group_history.h"
#include "core/graphic/history/visible_history.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/utils/user_notice.h"
#include "foundation/log/log.h"
#include "localization/string_ext.h"
#include "platform/path/path_measure.h"

namespace {


std::shared_ptr<FolderLayer> asFolder(const LayerPtr& l) { return std::dynamic_pointer_cast<FolderLayer>(l); }

// Looks at the given list only, not inside containers, and answers -1 when the id is absent.
// Callers test for that before using the result as an index.
int indexOfId(const LayerList& list, const QString& id) {
    for (int i = 0; i < int(list.size()); ++i) {
        if (list[size_t(i)]->id == id) return i;
    }
    return -1;
}

bool containsId(const LayerList& list, const QString& id) { return indexOfId(list, id) >= 0; }

// Drops every entry with the id; an absent id leaves the list as it is. Later indexes shift, so a
// position taken before the call must be looked up again.
void eraseId(LayerList& list, const QString& id) {
    std::erase_if(list, [&](const LayerPtr& l) { return l->id == id; });
}

// The bottom of the design layers: the first layer that is not the board's own, else the top.
int bottomIndex(const LayerProvider& provider) {
    // With one board layer at the bottom, as in [board, A, B, frame], the answer is 1, so an
    // insertion there stays above that board layer. With no design layer at all the top index
    // serves instead.
    const LayerList& list = provider.layers;
    const auto first = std::find_if(list.begin(), list.end(), [](const LayerPtr& l) { return !isFeature(l); });
    return first != list.end() ? int(first - list.begin()) : provider.topIndex();
}

// The first hit of the id over the top-level list; an empty id finds nothing.
LayerPtr findInTopLevel(const LayerProvider& provider, const QString& id) {
    if (id.isEmpty()) return nullptr;
    for (const LayerPtr& l : provider.layers) {
        if (LayerPtr found = l->findLayerById(id)) return found;
    }
    return nullptr;
}

// The top-level container of a nested layer; nullptr when missing or not a container.
std::shared_ptr<FolderLayer> topLevelAncestor(const LayerProvider& provider, const LayerData& layer) {
    return asFolder(findInTopLevel(provider, layer.ancestorId));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// delete

void LayerMutatorOperation::doDeleteLayer(const LayerList& layers) {
    // The whole batch shares one history record, so one undo step covers it. Null entries are
    // skipped and do not reach the record.
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    LayerProvider& provider = *board->layerProvider;
    LayerList deleted;
    // The top-level ones leave the list in one pass, with the frame and the node overlay.
    QSet<QString> topLevelIds;
    for (const LayerPtr& layer : layers) {
        if (!layer) continue;
        if (isTopLevel(*layer)) topLevelIds.insert(layer->id);
        // For a nested layer this flag and the id in deletedIds are the whole deletion here: it is
        // not taken out of its parent's children. Code that walks children therefore has to test
        // for deleted ones, as doUngroup does.
        layer->layerHelper.deleted = true;
        provider.deletedIds.insert(layer->id);
        deleted.push_back(layer);
    }
    // When only nested layers were deleted the list is not touched, and the frame and node overlay
    // are not removed at this point.
    if (!topLevelIds.isEmpty()) {
        provider.removeWhere([&](const LayerPtr& l) {
            return topLevelIds.contains(l->id) || dynamic_cast<const NVToolsOverlayer*>(l.get()) ||
                   dynamic_cast<const NVAnchorPointOverlayer*>(l.get());
        });
    }
    // A batch of nulls, or an empty one, leaves no record, but the selection event below is still
    // posted.
    if (!deleted.empty()) provider.pushHistory(std::make_shared<DeleteHistory>(deleted));
    Application* app = Application::instance();
    // Node editing would go on with a layer that may just have been deleted, so that session is
    // replaced by the selection tool. In other sessions resetting the selection is enough.
    if (app && app->currentSessionType<LayerAnchorPointSession>()) {
        provider.post(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    } else {
        provider.post(ResetSelectorEvent());
    }
}

// Deletes without a history record and without touching deletedIds, so the caller has to record
// the step itself. doLayerSplitOperation does so with the record that also covers the new pieces.
void LayerMutatorOperation::doDeleteWithLayer(const LayerPtr& layer) {
    PaintingBoard* board = Application::currentBoard();
    if (!board || !layer) return;
    LayerProvider& provider = *board->layerProvider;
    layer->layerHelper.deleted = true;
    if (isTopLevel(*layer)) provider.removeLayerById(layer->id);
    provider.post(ResetSelectorEvent());
}

// ---------------------------------------------------------------------------------------------
// paint order

void LayerMutatorOperation::layerArrange(const LayerList& layers, NVLayerArrange arrange) {
    if (layers.empty()) return;
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    LayerProvider& provider = *board->layerProvider;

    // The outer loop follows the board's order and not the caller's, which gives the group its
    // topmost-first order however the layers were selected. The _layerArrange functions rely on
    // that order.
    LayerList group;  // topmost first
    std::vector<std::pair<QString, LayerList>> nested;  // in the order the ancestors were met
    for (const LayerPtr& t : provider.getLayers()) {
        for (const LayerPtr& l : layers) {
            // The id test has to come first: a top-level layer matches its own ancestorId too and
            // would otherwise be filed as nested in itself.
            if (l->id == t->id) {
                group.push_back(t);
            } else if (l->ancestorId == t->ancestorId) {
                // The key is the id of the top-level container. The lists under it keep the order
                // in which the caller passed the layers.
                auto it = std::find_if(nested.begin(), nested.end(), [&](const auto& e) { return e.first == t->id; });
                if (it == nested.end()) it = nested.insert(nested.end(), {t->id, {}});
                it->second.push_back(l);
            }
        }
    }

    switch (arrange) {
    case NVLayerArrange::arrangeTop: _layerArrangeTop(provider, group); break;
    case NVLayerArrange::arrangeBottom: _layerArrangeBottom(provider, group); break;
    case NVLayerArrange::arrangeUp: _layerArrangeUp(provider, group); break;
    case NVLayerArrange::arrangeDown: _layerArrangeDown(provider, group); break;
    }

    // Nested layers move within their container and leave the top-level order alone. An id that no
    // longer leads to a folder is passed over.
    for (auto& [ancestorId, list] : nested) {
        auto folder = asFolder(provider.getLayerDataById(ancestorId));
        if (!folder) continue;
        switch (arrange) {
        case NVLayerArrange::arrangeTop: folder->layerArrangeTop(list); break;
        case NVLayerArrange::arrangeBottom: folder->layerArrangeBottom(list); break;
        case NVLayerArrange::arrangeUp: folder->layerArrangeUp(list); break;
        case NVLayerArrange::arrangeDown: folder->layerArrangeDown(list); break;
        }
    }
}

void LayerMutatorOperation::_layerArrangeTop(LayerProvider& provider, const LayerList& group) {
    if (group.empty()) return;
    LayerList& list = provider.layers;
    // All of the group leaves before any of it returns, so the top index is not measured against
    // members still waiting to move.
    for (const LayerPtr& l : group) eraseId(list, l->id);
    // Inserted from the lowest to the topmost, each above the one before, which keeps their order
    // among themselves. The top index is asked for again each time because the list has grown.
    for (auto it = group.rbegin(); it != group.rend(); ++it) provider.insertLayer(provider.topIndex(), *it);
}

void LayerMutatorOperation::_layerArrangeBottom(LayerProvider& provider, const LayerList& group) {
    if (group.empty()) return;
    LayerList& list = provider.layers;
    for (const LayerPtr& l : group) eraseId(list, l->id);
    // Taken after the erasing, since that shifts the indexes. It can stay fixed for the loop: each
    // insertion at the same index pushes the earlier ones up. With [A, B, C, D] and the group [D,
    // B], the list goes from [A, C] to [D, A, C] and then [B, D, A, C], so B is still below D.
    const int at = bottomIndex(provider);
    for (const LayerPtr& l : group) provider.insertLayer(at, l);
}

void LayerMutatorOperation::_layerArrangeUp(LayerProvider& provider, const LayerList& group) {
    if (group.empty()) return;
    LayerList& list = provider.layers;
    const LayerList design = provider.getLayers();
    // getLayers lists the topmost design layer first, the reverse of the layer list, so front is
    // the top.
    const LayerPtr top = design.empty() ? nullptr : design.front();
    // Going from the topmost down keeps the members from swapping with each other. With [A, B, C,
    // D] and the group [C, B], C passes D first, then B passes D, giving [A, D, B, C]. Starting
    // with B would swap B and C and then swap them back.
    for (const LayerPtr& l : group) {
        const int i = indexOfId(list, l->id);
        if (i < 0 || list[size_t(i)] == top || i + 1 >= int(list.size())) continue;
        std::swap(list[size_t(i)], list[size_t(i) + 1]);
    }
    // The top layer does not move itself, but a member below may have passed it. With the group
    // [D, C] in [A, B, C, D], C swaps over D, and putting D back on top restores the order.
    if (top && containsId(group, top->id)) {
        eraseId(list, top->id);
        provider.insertLayer(provider.topIndex(), top);
    }
}

void LayerMutatorOperation::_layerArrangeDown(LayerProvider& provider, const LayerList& group) {
    if (group.empty()) return;
    LayerList& list = provider.layers;
    const LayerList design = provider.getLayers();
    const LayerPtr bottom = design.empty() ? nullptr : design.back();
    // Walks from the lowest member up, for the same reason as in _layerArrangeUp. With [A, B, C,
    // D] and the group [C, B], B passes A, then C passes A, giving [B, C, A, D].
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
        const int i = indexOfId(list, (*it)->id);
        if (i <= 0 || list[size_t(i)] == bottom) continue;
        std::swap(list[size_t(i)], list[size_t(i) - 1]);
    }
    // A selected bottom layer goes back under any member that swapped below it. The index is
    // computed after the erase, when the first design layer is already another one.
    if (bottom && containsId(group, bottom->id)) {
        eraseId(list, bottom->id);
        provider.insertLayer(bottomIndex(provider), bottom);
    }
}

bool LayerMutatorOperation::selectLayersArrangeTop() const { return arrangeEnable(true); }

bool LayerMutatorOperation::selectLayersArrangeBottom() const { return arrangeEnable(false); }

// One selected layer that already lies at the wanted end is enough to answer false for the whole
// selection. An empty selection or no board also answers false.
bool LayerMutatorOperation::arrangeEnable(bool top) {
    PaintingBoard* board = Application::currentBoard();
    if (!board || !board->selectProvider->isSelected()) return false;
    const LayerProvider& provider = *board->layerProvider;
    const LayerList design = provider.getLayers();
    for (const LayerPtr& layer : board->selectProvider->selectedAllLayers()) {
        if (isTopLevel(*layer)) {
            if (design.empty()) return false;
            // Both comparisons are by pointer, so the selection has to hold the very layers that
            // are on the board.
            if (top && design.front() == layer) return false;
            if (!top && design.back() == layer) return false;
            continue;
        }
        // A nested layer is judged within its direct parent, which may be a group deep inside the
        // top-level container. A layer whose container or parent cannot be found does not block
        // the answer.
        auto ancestor = topLevelAncestor(provider, *layer);
        if (!ancestor) continue;
        auto parent = ancestor->findParentLayerById(layer->id);
        if (!parent || parent->children.empty()) continue;
        // Children run from bottom to top, opposite to the design list above, so here back is the
        // top and front the bottom.
        if (top && parent->children.back() == layer) return false;
        if (!top && parent->children.front() == layer) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// visibility

void LayerMutatorOperation::doVisibleWithLayer(const LayerPtr& layer, bool visible) {
    PaintingBoard* board = Application::currentBoard();
    if (!board || !layer) return;
    layer->setVisible(visible);
    // The record carries the new state, not the former one, and is pushed even if the layer
    // already had that visibility.
    board->layerProvider->pushHistory(
        std::make_shared<VisibleHistory>(std::vector<VisibleHistoryEntity>{{layer, visible}}));
}

// ---------------------------------------------------------------------------------------------
// group and ungroup

std::shared_ptr<FolderLayer> LayerMutatorOperation::mergeLayerDataList(const LayerList& list, bool needCopy) {
    // Ids are kept in both cases. With needCopy false the very layers are moved into the new
    // folder, so the caller must first take them out of their old places, as doUnionGroup does.
    return merge(list, needCopy, true);
}

std::shared_ptr<FolderLayer> LayerMutatorOperation::mergeFolders(const LayerList& list) {
    // Copies without keeping the ids, so the result can stand on a board next to its sources.
    return merge(list, true, false);
}

// Empties the folder it is given: the children are handed over by pointer and must not hang in two
// containers. The group takes over the id, so lookups by that id now find the group.
std::shared_ptr<GroupLayer> LayerMutatorOperation::folderAsGroup(FolderLayer& folder) {
    auto group = std::make_shared<GroupLayer>();
    group->id = folder.id;
    group->layerHelper = folder.layerHelper;
    group->layerName = folder.layerName;
    group->ancestorId = folder.ancestorId;
    for (const LayerPtr& child : folder.children) group->addChild(child);
    folder.children.clear();
    return group;
}

std::shared_ptr<FolderLayer> LayerMutatorOperation::merge(const LayerList& list, bool copy, bool keepIds) {
    auto folder = std::make_shared<FolderLayer>();
    for (const LayerPtr& layer : list) {
        // Nulls and the board's own layers, such as the frame, must not end up in a folder. Layers
        // that match neither branch below are left out as well.
        if (!layer || isFeature(layer)) continue;
        // Groups are tested ahead of plain folders, so a group goes in as it is and only a folder
        // is rebuilt as a group.
        const bool leafOrGroup = dynamic_cast<const ShapeLayer*>(layer.get()) || layer->isImageLayer() ||
                                 dynamic_cast<const GroupLayer*>(layer.get());
        if (leafOrGroup) {
            // addChild stamps the folder's id over the new subtree: the same as restamping the
            // whole folder after every append, without going over the earlier children again.
            folder->addChild(copy ? layer->copyWith(keepIds) : layer);
        } else if (dynamic_cast<const FolderLayer*>(layer.get())) {
            // The copy has to come before the conversion, which strips the children from whatever
            // it is given. Without a copy it is the source folder that ends up empty.
            const LayerPtr taken = copy ? layer->copyWith(keepIds) : layer;
            folder->addChild(folderAsGroup(static_cast<FolderLayer&>(*taken)));
        }
    }
    return folder;
}

void LayerMutatorOperation::doUnionGroup() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    LayerProvider& provider = *board->layerProvider;
    SelectProvider& selector = *board->selectProvider;
    if (selector.mode != SelectorMode::multiple) return;
    const LayerList layers = selector.selectedLayers<LayerData>();
    if (layers.size() < 2) {
        UserNotice::show(UserNotice::Kind::info,
                         StringExt::localString(QStringLiteral("SELECT_MULTIPLE_LAYERS_AND_GROUP_THEM_TOGETHER")));
        return;
    }
    // The record takes the tree twice, here before the first change and again once the group is in
    // place. Nothing may be moved ahead of this first call, or undo would start from a
    // half-changed tree.
    auto record = std::make_shared<UnionGroupHistory>();
    record->handleOriginFolderLayersToMap(provider, true);

    // The selected layers leave the tree: the top-level ones in one pass, the nested ones in one
    // walk of each top-level container that holds some.
    QSet<QString> topLevelIds;
    QHash<QString, QSet<QString>> nestedIdsByAncestor;
    for (const LayerPtr& layer : layers) {
        if (isTopLevel(*layer)) topLevelIds.insert(layer->id);
        else nestedIdsByAncestor[layer->ancestorId].insert(layer->id);
    }
    for (auto it = nestedIdsByAncestor.cbegin(); it != nestedIdsByAncestor.cend(); ++it) {
        auto ancestor = asFolder(findInTopLevel(provider, it.key()));
        if (!ancestor) continue;
        ancestor->deleteLayersByIds(it.value());
        // A container that gave all its children to the new group would stay behind empty, so it
        // goes too.
        if (ancestor->children.empty()) provider.remove(ancestor);
    }
    if (!topLevelIds.isEmpty())
        std::erase_if(provider.layers, [&](const LayerPtr& l) { return topLevelIds.contains(l->id); });
    // The very layers move into the group, out of their places first: the records made before
    // hold them, and a nudge of the group must reach what they hold.
    const std::shared_ptr<FolderLayer> group = mergeLayerDataList(layers, false);

    // Directly below the frame; without a frame (nothing selected had bounds) on top of the design.
    const int frame = provider.indexWhere([](const LayerPtr& l) { return dynamic_cast<const NVToolsOverlayer*>(l.get()); });
    // Stamps the group's own id over its subtree, which makes it top-level and lets its members be
    // found through it. The frame's index above was taken after the removals, so it still holds
    // for the insertion.
    group->updateLayerAncestorId(group->id);
    provider.addLayer(group, false, frame >= 0 ? frame : provider.topIndex());
    selector.replaceAllLayers({group});
    record->handleOriginFolderLayersToMap(provider, false);
    provider.pushHistory(record);
}

void LayerMutatorOperation::doUngroup() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    LayerProvider& provider = *board->layerProvider;
    SelectProvider& selector = *board->selectProvider;
    if (!selector.layerUngroupEnable()) return;
    const std::vector<std::shared_ptr<FolderLayer>> folders = selector.selectedLayers<FolderLayer>();
    if (folders.empty()) {
        Log::d(QStringLiteral("LayerMutatorOperation:: "), QStringLiteral("doUngroup :: folders is empty"));
        return;
    }
    auto record = std::make_shared<UnGroupHistory>();
    record->handleOriginFolderLayersToMap(provider, true);
    for (const std::shared_ptr<FolderLayer>& folder : folders) {
        // A copy of the list, so the loop and the insertion do not depend on the folder's own
        // children while the tree changes.
        const LayerList children = folder->children;
        if (isTopLevel(*folder)) {
            const int p = indexOfId(provider.layers, folder->id);
            if (p < 0) continue;
            // In one insertion: one at a time moves the layers above them once per child. A deleted
            // child stays out of the top-level list, as a deleted top-level layer does; the record
            // keeps it for its undo.
            LayerList freed;
            for (const LayerPtr& child : children) {
                if (child->isDeleted()) continue;
                // Each freed child becomes its own ancestor, the mark of a top-level layer, and
                // the layers inside it follow.
                child->updateLayerAncestorId(child->id);
                freed.push_back(child);
            }
            // The children go in at the folder's index and push it up, then it is removed: [A, F,
            // B] with F holding x and y becomes [A, x, y, F, B] and then [A, x, y, B]. The paint
            // order stays the same. A folder with only deleted children just disappears.
            provider.insertAll(p, freed);
            provider.remove(folder);
            continue;
        }
        // A nested folder dissolves into its direct parent. Its children keep their ancestorId,
        // because the top-level container has not changed.
        auto ancestor = topLevelAncestor(provider, *folder);
        if (!ancestor) continue;
        auto parent = ancestor->findParentLayerById(folder->id);
        if (!parent || parent->children.empty()) continue;
        const int q = indexOfId(parent->children, folder->id);
        if (q < 0) continue;
        parent->children.erase(parent->children.begin() + q);
        // Takes the slot the folder had, so [a, F, b] becomes [a, x, y, b]. Deleted children move
        // along here, since a parent may hold flagged ones.
        parent->children.insert(parent->children.begin() + q, children.begin(), children.end());
    }
    record->handleOriginFolderLayersToMap(provider, false);
    provider.clearOverLayer();
    provider.pushHistory(record);
}

// ---------------------------------------------------------------------------------------------
// mirror

void LayerMutatorOperation::doMirror(NVLayerMirror mirror) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    const LayerList layers = board->selectProvider->selectedAllLayers();
    if (layers.empty()) return;
    const Matrix4 matrix =
        mirror == NVLayerMirror::horizontal ? Matrix4::scaling(-1, 1, 1) : Matrix4::scaling(1, -1, 1);
    for (const LayerPtr& layer : layers) {
        // Each layer is mirrored with its own centre and not that of the whole selection. Layers
        // without bounds have no centre and are left untouched.
        if (const std::optional<QRectF> b = layer->boundingBox()) layer->transform(effectiveTransform(matrix, b->center()));
    }
    const LayerList& list = board->layerProvider->layers;
    // The node overlay is not part of the selection and has to be mirrored separately to stay on
    // its shape. It is looked for only at the very top of the list.
    if (!list.empty() && dynamic_cast<const NVAnchorPointOverlayer*>(list.back().get())) {
        if (const std::optional<QRectF> b = list.back()->boundingBox())
            list.back()->transform(effectiveTransform(matrix, b->center()));
    }
    // The record gets the bare matrix without any centre, and all selected layers, including those
    // that had no bounds.
    board->layerProvider->pushHistory(
        std::make_shared<MirrorHistory>(layers, matrix, board->layerProvider->membersOf(layers)));
}

// ---------------------------------------------------------------------------------------------
// split, segmentation, crossover removal

void LayerMutatorOperation::doLayerBool(NVLayerBoolean boolean) {
    switch (boolean) {
    case NVLayerBoolean::segmentation: return doLayerSegmentationOperation();
    case NVLayerBoolean::split: return doLayerSplitOperation();
    case NVLayerBoolean::removeCrossover: return doLayerRemoveCrossoverOperation();
    // Other boolean kinds are not handled here and change nothing.
    default: return;
    }
}

void LayerMutatorOperation::doLayerSegmentationOperation() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    doLayerSegmentation(*board->layerProvider, *board->selectProvider);
    // Sent whatever the outcome, unlike the crossover removal, which refreshes the tree only when
    // its operation reports success.
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

void LayerMutatorOperation::doLayerRemoveCrossoverOperation() {
    PaintingBoard* board = Application::currentBoard();
    if (!board || board->selectProvider->selected.size() > 1) return;
    if (doLayerRemoveCrossover(*board->layerProvider, *board->selectProvider))
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

void LayerMutatorOperation::doLayerSplitOperation() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    LayerProvider& provider = *board->layerProvider;
    // Only the first selected layer is split, and only if it is a shape; otherwise the board stays
    // as it is.
    const auto shape = std::dynamic_pointer_cast<ShapeLayer>(board->selectProvider->firstLayer());
    if (!shape) return;
    // Measured before anything is deleted, so a path without contours leaves the shape in place.
    const PathMeasure measure(shape->path, true);
    if (measure.isEmpty()) return;
    QStringList ancestorIds;
    // The order of the top-level ids is taken before the shape is removed, because the record
    // needs the state from before the split.
    for (const LayerPtr& l : provider.layers) ancestorIds.append(l->id);

    const LayerPtr found = provider.getLayerDataById(shape->id);
    // Prefers the layer the board holds under this id over the selected object, so that the
    // deleted flag lands on the one in the tree.
    doDeleteWithLayer(found ? found : shape);
    PathStyle style;
    // Fill and stroke are copied so that later changes to the pieces do not reach the deleted
    // shape, which undo may bring back.
    if (shape->pathStyle.fill) style.fill = shape->pathStyle.fill->copyWith();
    if (shape->pathStyle.stroke) style.stroke = shape->pathStyle.stroke->copyWith();
    QStringList pieces;
    // Every contour becomes a shape of its own over its full length. A ring drawn as an outer and
    // an inner contour gives two shapes, and the inner one is no longer a hole. A path with a
    // single contour is still replaced by one new shape with a new id.
    for (const ContourMeasure& contour : measure.contours()) {
        auto piece = std::make_shared<ShapeLayer>(contour.extract(0, contour.length()), style);
        piece->updateProperties(Matrix4::identity());
        provider.addLayer(piece, false);
        pieces.append(piece->id);
    }
    // One record covers both the removal and the pieces, as doDeleteWithLayer left none. It refers
    // to the layers by id.
    provider.pushHistory(std::make_shared<LayerSplitHistory>(pieces, shape->id, ancestorIds));
    board->redrawOverLayer(board->selectProvider->selected);
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}
