#pragma once
// Record of a node drag on one shape: its path before the drag and the path the overlay last
// rebuilt. Made at the first move of the drag with only the origin; the node-editing overlay
// replaces `newPaths` on every rebuild until the record is pushed at the pointer release.
#include <optional>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/history/id_value_map.h"
#include "core/graphic/history/layer_history.h"
#include "platform/path/path.h"

class AnchorPointHistory : public LayerHistory, public LayerMixin {
public:
    using PathMap = IdValueMap<std::optional<Path>>;

    explicit AnchorPointHistory(PathMap originPaths, PathMap newPaths = {})
        : originPaths(std::move(originPaths)), newPaths(std::move(newPaths)) {}
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;
    std::optional<Layers> looksChanged(const LayerProvider& provider) const override {
        return layersWithIds(originPaths, provider);
    }

    PathMap originPaths;
    PathMap newPaths;

protected:
    void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) override;

private:
    static void apply(LayerProvider& provider, const PathMap& paths);
};
