#pragma once
// Record of a boolean combination (or a segmentation): the operand layers, the ids of the top-level
// list before the change, and the result layers. Undo takes the results away and puts the
// top-level list back in its recorded order; redo consumes the operands again and puts the results
// on top.
#include <QStringList>
#include <memory>
#include <vector>

#include "core/graphic/history/layer_history.h"

class BooleanHistory : public LayerHistory {
public:
    BooleanHistory(std::vector<std::shared_ptr<LayerData>> originLayers, QStringList originAncestorLayerIds,
                   std::vector<std::shared_ptr<LayerData>> newLayers)
        : originLayers(std::move(originLayers)),
          originAncestorLayerIds(std::move(originAncestorLayerIds)),
          newLayers(std::move(newLayers)) {}
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;

    const std::vector<std::shared_ptr<LayerData>> originLayers;
    const QStringList originAncestorLayerIds;
    const std::vector<std::shared_ptr<LayerData>> newLayers;

protected:
    void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) override;
};
