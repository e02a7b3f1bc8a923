/*
 * Puts recorded paths back into shape layers, with undo and redo sharing one routine. The shapes
 * it reached are gathered on the way and reported in a single event, after node editing has been
 * ended.
 */
#include "core/graphic/history/anchor_point_history.h"

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/provider/layer_provider.h"

void AnchorPointHistory::undo(LayerProvider& provider) { apply(provider, originPaths); }

void AnchorPointHistory::redo(LayerProvider& provider) { apply(provider, newPaths); }

// Both maps go through the same matrix, so the two paths stay in the same view as each other.
void AnchorPointHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider&) {
    const Matrix4 m = change.matrix();
    const auto map = [&](const QString&, std::optional<Path>& path) {
        if (path) path->transform(m);
    };
    originPaths.forEachOf(only, map);
    newPaths.forEachOf(only, map);
}

void AnchorPointHistory::apply(LayerProvider& provider, const PathMap& paths) {
    const LayerLookup find(provider);
    LayerList changed;
    for (const auto& [id, path] : paths) {
        const LayerPtr layer = find(id);
        auto shape = std::dynamic_pointer_cast<ShapeLayer>(layer);
        // Skips an id that no longer leads to a shape layer, and an entry without a path.
        if (!shape || !path) continue;
        // Assigns a copy, so the record keeps its own path for the next undo or redo.
        shape->path = *path;
        changed.push_back(layer);
    }
    // Node editing ends: its overlay still shows the nodes of the path just replaced.
    Application* app = Application::instance();
    if (app && app->currentSessionType<LayerAnchorPointSession>()) {
        provider.post(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(std::move(changed), LayerTreeOperation::clearCaches);
}
