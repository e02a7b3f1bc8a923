#pragma once
// Record of an alignment: the bounds of every aligned layer before and after. Undo and redo move
// each layer so that its bounds' top-left comes back to the recorded one; size and rotation stay.
#include <QRectF>
#include <optional>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/history/id_value_map.h"
#include "core/graphic/history/layer_history.h"

class AlignHistory : public LayerHistory, public LayerMixin {
public:
    using BoundsMap = IdValueMap<std::optional<QRectF>>;

    AlignHistory(BoundsMap originBounds, BoundsMap newBounds)
        : originBounds(std::move(originBounds)), newBounds(std::move(newBounds)) {}
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;
    std::optional<Layers> looksChanged(const LayerProvider& provider) const override {
        return layersWithIds(originBounds, provider);
    }

    BoundsMap originBounds;
    BoundsMap newBounds;

protected:
    void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) override;

private:
    static void moveTo(LayerProvider& provider, const BoundsMap& bounds);
};
