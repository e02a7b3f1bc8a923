#pragma once
// Record of a split: the ids of the pieces, the id of the split shape and the ids of the top-level
// list before the split. Layers are found again through the provider's registry (which keeps every
// layer ever added) or the tree. Undo takes the pieces away and puts the shape back at its index;
// redo takes the shape away and puts the pieces back on top.
#include <QString>
#include <QStringList>

#include "core/graphic/history/layer_history.h"

class LayerSplitHistory : public LayerHistory {
public:
    LayerSplitHistory(QStringList splitLayerIds, QString originLayerId, QStringList originAncestorLayerIds)
        : splitLayerIds(std::move(splitLayerIds)),
          originLayerId(std::move(originLayerId)),
          originAncestorLayerIds(std::move(originAncestorLayerIds)) {}
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;

    const QStringList splitLayerIds;
    const QString originLayerId;
    const QStringList originAncestorLayerIds;

protected:
    void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) override;
};
