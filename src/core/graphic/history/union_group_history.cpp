#include "core/graphic/history/union_group_history.h"

#include <QSet>
#include <algorithm>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/provider/layer_provider.h"

namespace {

using Index = QHash<QString, LayerPtr>;

bool isContainer(const LayerData* l) { return dynamic_cast<const FolderLayer*>(l) != nullptr; }
bool isLeaf(const LayerData* l) {
    return l && !isFeature(l) && (isShapeFamily(l) || dynamic_cast<const ImageLayer*>(l));
}
bool isOverlay(const LayerData* l) {
    return dynamic_cast<const NVToolsOverlayer*>(l) || dynamic_cast<const NVMultipleOverLayer*>(l) ||
           dynamic_cast<const NVAnchorPointOverlayer*>(l);
}

// The entry of one layer: a leaf as id -> id, a container as id -> its children; every nested
// container is entered too, so that nothing inside an imported folder or a text container is lost.
std::optional<LayerIdMap> entryOf(const LayerPtr& layer, Index& containers) {
    if (isLeaf(layer.get())) {
        LayerIdMap leaf;
        leaf.key = layer->id;
        leaf.id = layer->id;
        return leaf;
    }
    if (!isContainer(layer.get())) return std::nullopt;
    containers.insert(layer->id, layer);
    LayerIdMap node;
    node.key = layer->id;
    node.isMap = true;
    node.entries.reserve(layer->children.size());
    for (const LayerPtr& child : layer->children) {
        if (std::optional<LayerIdMap> e = entryOf(child, containers)) node.entries.push_back(std::move(*e));
    }
    return node;
}

// Every design layer of the current tree by id, the first met winning, depth first through all
// containers.
void indexTree(const LayerList& list, Index& index) {
    for (const LayerPtr& l : list) {
        if (isFeature(l.get())) continue;
        if (!index.contains(l->id)) index.insert(l->id, l);
        if (!l->children.empty()) indexTree(l->children, index);
    }
}

class Rebuild {
public:
    Rebuild(const Index& leaves, const Index& containers) : _leaves(leaves), _containers(containers) {}

    LayerPtr leaf(const QString& id) const {
        LayerPtr l = _leaves.value(id);
        return isLeaf(l.get()) ? l : nullptr;
    }

    // The recorded container (or, when the record has none, a new one with the recorded id)
    // holding the children of the map.
    LayerPtr _getGroupLayerOnMap(const LayerIdMap& map, bool folder) const {
        LayerPtr c = _containers.value(map.key);
        if (!c) {
            c = folder ? std::make_shared<FolderLayer>() : std::make_shared<GroupLayer>();
            c->id = map.key;
            c->ancestorId = map.key;
        }
        c->children.clear();
        for (const LayerIdMap& e : map.entries) {
            if (LayerPtr child = e.isMap ? _getGroupLayerOnMap(e, false) : leaf(e.key)) c->addChild(child);
        }
        return c;
    }

private:
    const Index& _leaves;
    const Index& _containers;
};

}  // namespace

void LayerTreeMapHistory::handleOriginFolderLayersToMap(const LayerProvider& provider, bool origin) {
    std::optional<LayerIdMap>& map = origin ? originLayerMap : newLayerMap;
    std::optional<QStringList>& folderIds = origin ? originFolderIds : newFolderIds;
    Index& containers = origin ? originContainers : newContainers;
    if (!map) {
        map.emplace();
        map->isMap = true;
    }
    if (!folderIds) folderIds.emplace();
    for (const LayerPtr& layer : provider.getLayers()) {
        std::optional<LayerIdMap> e = entryOf(layer, containers);
        if (!e) continue;
        if (e->isMap && !isExactly<GroupLayer>(layer)) folderIds->append(layer->id);
        map->entries.push_back(std::move(*e));
    }
}

void LayerTreeMapHistory::undo(LayerProvider& provider) {
    if (!originLayerMap || !newLayerMap || originLayerMap->entries.empty() || newLayerMap->entries.empty()) return;
    rebuild(provider, *originLayerMap, originFolderIds.value_or(QStringList()), originContainers);
}

void LayerTreeMapHistory::redo(LayerProvider& provider) {
    if (!originLayerMap || !newLayerMap || originLayerMap->entries.empty() || newLayerMap->entries.empty()) return;
    rebuild(provider, *newLayerMap, newFolderIds.value_or(QStringList()), newContainers);
}

void LayerTreeMapHistory::rebuild(LayerProvider& provider, const LayerIdMap& map, const QStringList& folderIds,
                                  const QHash<QString, LayerPtr>& containers) const {
    // Looked up once: the containers below are refilled while the list is built.
    Index leaves;
    indexTree(provider.layers, leaves);
    const Rebuild step(leaves, containers);
    const QSet<QString> folders(folderIds.begin(), folderIds.end());

    LayerList list;
    list.reserve(map.entries.size());
    for (const LayerIdMap& e : map.entries) {
        LayerPtr layer = e.isMap ? step._getGroupLayerOnMap(e, folders.contains(e.key)) : step.leaf(e.key);
        if (!layer) continue;
        layer->updateLayerAncestorId(layer->id);
        list.push_back(std::move(layer));
    }

    std::erase_if(provider.layers, [](const LayerPtr& l) { return !isFeature(l.get()); });
    if (!list.empty()) {
        int at = int(provider.layers.size());
        if (at > 0 && isOverlay(provider.layers.back().get())) --at;
        std::reverse(list.begin(), list.end());
        provider.insertAll(at, list);
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}
