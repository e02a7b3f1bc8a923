#pragma once
// Records of a grouping and of an ungrouping. Each keeps a picture of the design tree taken before
// and after the change (nested maps of ids, topmost layer first) and rebuilds the board's
// top-level list from the matching picture on undo and redo. Leaves are found again by id in the
// tree of the moment; containers come back as the very objects that were recorded (class, name,
// transform, flags and text kept), holding their recorded children. A layer the record does not
// know (one the Layers panel moved into a container it rebuilds) stays in the design: in the
// container it stood in when that comes back, else where the container stood. The recorded
// containers that do not come back are left empty, so that nothing stands in two of them. An
// ungrouping leaves a deleted child out of the top-level list, as a delete does: the records keep
// deleted leaves as objects too, to put them back with their folder.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/history/layer_history.h"
#include "core/graphic/layer/layer_data.h"

class LayerTreeMapHistory : public LayerHistory, public LayerMixin {
public:
    std::optional<LayerIdMap> originLayerMap;
    std::optional<QStringList> originFolderIds;
    std::optional<LayerIdMap> newLayerMap;
    std::optional<QStringList> newFolderIds;
    // Every container seen by the recording, by id.
    QHash<QString, LayerPtr> originContainers;
    QHash<QString, LayerPtr> newContainers;
    // The deleted leaves seen, by id: one an ungrouping left out of the tree comes back with its
    // folder.
    QHash<QString, LayerPtr> deletedLeaves;

    // Fills the origin fields (`origin`) or the new ones from the provider's current tree.
    void handleOriginFolderLayersToMap(const LayerProvider& provider, bool origin);

    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;

protected:
    // The deleted leaves it keeps out of the tree follow the view.
    void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) override;

private:
    void rebuild(LayerProvider& provider, bool undoing) const;
};

class UnionGroupHistory : public LayerTreeMapHistory {};

class UnGroupHistory : public LayerTreeMapHistory {};
