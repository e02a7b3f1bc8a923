#pragma once
// Record of one added layer: undo hides it and takes it out of the tree wherever it stands, with all
// that came with it, redo shows it and puts it back on top of the paint order (see HeldTree).
#include <memory>

#include "core/graphic/history/layer_history.h"

class CreateHistory : public LayerHistory {
public:
    explicit CreateHistory(std::shared_ptr<LayerData> layer) : layer(layer), _held(std::move(layer)) {}
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;

    const std::shared_ptr<LayerData> layer;

protected:
    void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) override;

private:
    HeldTree _held;
};
