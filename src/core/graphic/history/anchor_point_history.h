#pragma once
// Undo record of a node drag: the edited shapes' paths before and after. Made at the first move of
// the drag with the path before it; the node-editing overlay replaces `newPaths` at every rebuild.
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/history/layer_history.h"
#include "platform/path/path.h"

class LayerData;

class AnchorPointHistory : public LayerHistory, public LayerMixin {
public:
    using PathMap = std::map<QString, std::optional<Path>>;

    AnchorPointHistory(PathMap originPaths, PathMap newPaths)
        : originPaths(std::move(originPaths)), newPaths(std::move(newPaths)) {}

    PathMap originPaths;
    PathMap newPaths;

    // Each shape found by id takes its path back (absent paths and missing layers are passed
    // over); node editing then ends in the select tool, and the layer tree hears of the shapes
    // changed (clear caches).
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;

private:
    static void apply(LayerProvider& provider, const PathMap& paths);
};
