#pragma once
// Structure edits of the current board: delete, z-order, visibility, group and ungroup, mirror,
// and the boolean split and segmentation. Stateless: one object per command.
#include <memory>
#include <vector>

#include "core/event/event_enums.h"
#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/common/layer_mutator_mixin.h"
#include "core/graphic/layer/layer_data.h"

class FolderLayer;
class GroupLayer;
class LayerProvider;

class LayerMutatorOperation : public LayerMixin, public LayerMutatorMixin {
public:
    void doMirror(NVLayerMirror mirror);

    // ---- split, segmentation, crossover removal (positions 5 to 7; the others do nothing) ----
    void doLayerBool(NVLayerBoolean boolean);
    void doLayerSegmentationOperation();
    // The first selected shape broken up into one shape per contour, with one record.
    void doLayerSplitOperation();
    void doLayerRemoveCrossoverOperation();

    // ---- delete ----
    // Top-level layers leave the list (with the selection frames), nested ones keep their place
    // with the deleted flag; one record for all. Ends node editing, or empties the selection.
    void doDeleteLayer(const LayerList& layers);
    // The same for one layer without a record (the split records the deletion itself).
    void doDeleteWithLayer(const LayerPtr& layer);

    // ---- paint order (never recorded) ----
    void layerArrange(const LayerList& layers, NVLayerArrange arrange);
    // Whether the top and up (bottom and down) commands can move the whole selection.
    bool selectLayersArrangeTop() const;
    bool selectLayersArrangeBottom() const;

    // ---- visibility ----
    void doVisibleWithLayer(const LayerPtr& layer, bool visible);

    // ---- group and ungroup ----
    // A new folder holding the layers (or copies keeping their ids). A folder or text container
    // among them goes in as a group (folderAsGroup): without copies, it is left empty.
    std::shared_ptr<FolderLayer> mergeLayerDataList(const LayerList& list, bool needCopy = false);
    // A new folder holding copies with new ids of the design layers of the list.
    std::shared_ptr<FolderLayer> mergeFolders(const LayerList& list);
    // A folder or text container that goes into another container goes as a group: the group takes
    // the folder's id, flags, name and children, and the folder is left empty. The records, which
    // find layers by id, find the group; no layer stands in both.
    static std::shared_ptr<GroupLayer> folderAsGroup(FolderLayer& folder);
    void doUnionGroup();
    void doUngroup();

private:
    // G is the top-level group of the arrangement, topmost first.
    static void _layerArrangeTop(LayerProvider& provider, const LayerList& group);
    static void _layerArrangeBottom(LayerProvider& provider, const LayerList& group);
    static void _layerArrangeUp(LayerProvider& provider, const LayerList& group);
    static void _layerArrangeDown(LayerProvider& provider, const LayerList& group);
    static bool arrangeEnable(bool top);
    std::shared_ptr<FolderLayer> merge(const LayerList& list, bool copy, bool keepIds);
};
