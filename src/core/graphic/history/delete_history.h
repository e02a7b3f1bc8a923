#pragma once
// Record of layers deleted at once. Top-level layers leave the list; nested ones stay in their
// container with the deleted flag set. Undo puts restored top-level layers on top, in list order.
// Redo deletes each as it was deleted, with what it held then, wherever it and its parts stand now
// (see HeldTree).
#include <memory>
#include <vector>

#include "core/graphic/history/layer_history.h"

class DeleteHistory : public LayerHistory {
public:
    explicit DeleteHistory(std::vector<std::shared_ptr<LayerData>> layers);
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;

    const std::vector<std::shared_ptr<LayerData>> layers;

protected:
    void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) override;

private:
    std::vector<HeldTree> _held;
    // Whether each stood at the top level when deleted.
    std::vector<bool> _topLevel;
};
