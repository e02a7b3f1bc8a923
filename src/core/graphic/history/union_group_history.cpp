#include "core/graphic/history/union_group_history.h"

#include <QSet>
#include <algorithm>
#include <functional>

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
// The containers and the deleted leaves (or leaves in a deleted container) are kept as objects: an
// ungrouping leaves a deleted child out of the tree.
std::optional<LayerIdMap> entryOf(const LayerPtr& layer, Index& containers, Index& deleted, bool inDeleted = false) {
    inDeleted = inDeleted || layer->isDeleted();
    if (isLeaf(layer.get())) {
        if (inDeleted) deleted.insert(layer->id, layer);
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
        if (std::optional<LayerIdMap> e = entryOf(child, containers, deleted, inDeleted))
            node.entries.push_back(std::move(*e));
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
    Rebuild(const Index& leaves, const Index& containers, const Index& deleted)
        : _leaves(leaves), _containers(containers), _deleted(deleted) {}

    // As it stands in the tree, else a deleted one the record keeps.
    LayerPtr leaf(const QString& id) const {
        LayerPtr l = _leaves.value(id);
        if (!l) l = _deleted.value(id);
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
    const Index& _deleted;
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
        std::optional<LayerIdMap> e = entryOf(layer, containers, deletedLeaves);
        if (!e) continue;
        if (e->isMap && !isExactly<GroupLayer>(layer)) folderIds->append(layer->id);
        map->entries.push_back(std::move(*e));
    }
}

void LayerTreeMapHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) {
    if (only || deletedLeaves.isEmpty()) return;
    mapLayersOutOfTree(LayerList(deletedLeaves.begin(), deletedLeaves.end()), change, only, provider);
}

void LayerTreeMapHistory::undo(LayerProvider& provider) {
    if (!originLayerMap || !newLayerMap || originLayerMap->entries.empty() || newLayerMap->entries.empty()) return;
    rebuild(provider, true);
}

void LayerTreeMapHistory::redo(LayerProvider& provider) {
    if (!originLayerMap || !newLayerMap || originLayerMap->entries.empty() || newLayerMap->entries.empty()) return;
    rebuild(provider, false);
}

namespace {

void collectKeys(const LayerIdMap& map, QSet<QString>& into) {
    for (const LayerIdMap& e : map.entries) {
        into.insert(e.key);
        if (e.isMap) collectKeys(e, into);
    }
}

void collectPlaced(const LayerList& list, const LayerData* parent, QHash<const LayerData*, const LayerData*>& into) {
    for (const LayerPtr& l : list) {
        into.insert(l.get(), parent);
        collectPlaced(l->children, l.get(), into);
    }
}

// The layers the rebuild does not know, with what they stood in: each stays in the design.
class Leftovers {
public:
    Leftovers(const QSet<QString>& known, const QHash<const LayerData*, const LayerData*>& placed)
        : _known(known), _placed(placed) {}

    // Walks the tree as it stood (`before`: every container's children before the rebuild).
    void collect(const LayerList& list, const QHash<const LayerData*, LayerList>& before, const LayerData* in) {
        for (const LayerPtr& l : list) {
            if (_placed.contains(l.get()) || _known.contains(l->id)) {
                // A recorded layer: what it held that the record does not know stays with it, or
                // where it stood when it does not come back.
                collect(before.value(l.get(), l->children), before, l.get());
                continue;
            }
            _kept.push_back({l, in, list});
        }
    }

    // Puts each in the rebuilt tree: in the nearest container it stood in that comes back, next to
    // the nearest layer it stood beside that is there too; at the top level where none comes back.
    void place(LayerList& top, const QHash<const LayerData*, const LayerData*>& parentOf) {
        for (Kept& k : _kept) {
            prune(*k.layer);
            const LayerData* in = k.in;
            while (in && !_placed.contains(in)) in = parentOf.value(in);
            LayerList& into = in ? const_cast<LayerData*>(in)->children : top;
            const auto at = std::find(k.siblings.begin(), k.siblings.end(), k.layer);
            // Above the nearest one below it that is there, else below the nearest one above it.
            std::ptrdiff_t index = -1;
            for (auto below = at; below != k.siblings.begin() && index < 0;) index = indexOf(into, *--below, 1);
            for (auto above = at + 1; above < k.siblings.end() && index < 0; ++above) index = indexOf(into, *above, 0);
            into.insert(index < 0 ? into.end() : into.begin() + index, k.layer);
        }
    }

private:
    struct Kept {
        LayerPtr layer;
        const LayerData* in;
        LayerList siblings;
    };
    static std::ptrdiff_t indexOf(const LayerList& list, const LayerPtr& l, std::ptrdiff_t after) {
        const auto found = std::find(list.begin(), list.end(), l);
        return found == list.end() ? -1 : (found - list.begin()) + after;
    }
    // What a kept layer holds that the record put elsewhere goes; what stood in a recorded
    // container that does not come back stays in its place.
    void prune(LayerData& layer) {
        LayerList kept;
        for (const LayerPtr& c : layer.children) {
            if (_placed.contains(c.get())) continue;
            if (_known.contains(c->id)) {
                prune(*c);
                kept.insert(kept.end(), c->children.begin(), c->children.end());
                c->children.clear();
                continue;
            }
            prune(*c);
            kept.push_back(c);
        }
        layer.children = std::move(kept);
    }

    const QSet<QString>& _known;
    const QHash<const LayerData*, const LayerData*>& _placed;
    std::vector<Kept> _kept;
};

}  // namespace

void LayerTreeMapHistory::rebuild(LayerProvider& provider, bool undoing) const {
    const LayerIdMap& map = undoing ? *originLayerMap : *newLayerMap;
    const QStringList folderIds = (undoing ? originFolderIds : newFolderIds).value_or(QStringList());
    const QHash<QString, LayerPtr>& containers = undoing ? originContainers : newContainers;
    const QHash<QString, LayerPtr>& others = undoing ? newContainers : originContainers;

    // The tree as it stands: the top-level design layers and every container's children, taken
    // before the recorded containers are refilled.
    LayerList standing;
    for (const LayerPtr& l : provider.layers) {
        if (!isFeature(l.get())) standing.push_back(l);
    }
    QHash<const LayerData*, LayerList> before;
    QHash<const LayerData*, const LayerData*> parentOf;
    const std::function<void(const LayerList&, const LayerData*)> take = [&](const LayerList& list,
                                                                             const LayerData* in) {
        for (const LayerPtr& l : list) {
            parentOf.insert(l.get(), in);
            // An empty container too: the refill may give it children it did not hold (a panel
            // move emptied it), among which what now holds it.
            if (!isContainer(l.get())) continue;
            before.insert(l.get(), l->children);
            take(l->children, l.get());
        }
    };
    take(standing, nullptr);

    // Looked up once: the containers below are refilled while the list is built.
    Index leaves;
    indexTree(provider.layers, leaves);
    const Rebuild step(leaves, containers, deletedLeaves);
    const QSet<QString> folders(folderIds.begin(), folderIds.end());

    LayerList list;
    list.reserve(map.entries.size());
    for (const LayerIdMap& e : map.entries) {
        LayerPtr layer = e.isMap ? step._getGroupLayerOnMap(e, folders.contains(e.key)) : step.leaf(e.key);
        if (!layer) continue;
        list.push_back(std::move(layer));
    }
    // The layers the record knows, on either side, and where the rebuilt ones stand.
    QSet<QString> known;
    collectKeys(*originLayerMap, known);
    collectKeys(*newLayerMap, known);
    QHash<const LayerData*, const LayerData*> placed;
    collectPlaced(list, nullptr, placed);
    // Paint order, bottom first, as the list is put in.
    std::reverse(list.begin(), list.end());
    Leftovers leftovers(known, placed);
    leftovers.collect(standing, before, nullptr);
    leftovers.place(list, parentOf);
    for (const LayerPtr& layer : list) layer->updateLayerAncestorId(layer->id);
    // A recorded container that does not come back holds nothing that stands in the tree.
    for (const QHash<QString, LayerPtr>* held : {&containers, &others}) {
        for (const LayerPtr& c : *held) {
            if (!placed.contains(c.get())) c->children.clear();
        }
    }

    std::erase_if(provider.layers, [](const LayerPtr& l) { return !isFeature(l.get()); });
    if (!list.empty()) {
        int at = int(provider.layers.size());
        if (at > 0 && isOverlay(provider.layers.back().get())) --at;
        provider.insertAll(at, list);
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}
