#include "core/graphic/history/anchor_point_history.h"

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/provider/layer_provider.h"

void AnchorPointHistory::undo(LayerProvider& provider) { apply(provider, originPaths); }

void AnchorPointHistory::redo(LayerProvider& provider) { apply(provider, newPaths); }

void AnchorPointHistory::apply(LayerProvider& provider, const PathMap& paths) {
    LayerTreeDirtyEvent::LayerList changed;
    for (const auto& [id, path] : paths) {
        if (!path) continue;
        auto shape = std::dynamic_pointer_cast<ShapeLayer>(provider.getLayerDataById(id));
        if (!shape) continue;
        shape->path = *path;
        changed.push_back(shape);
    }
    Application* app = Application::instance();
    if (app && app->currentSessionType<LayerAnchorPointSession>())
        EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    eventBus().fireNew<LayerTreeDirtyEvent>(std::move(changed), LayerTreeOperation::clearCaches);
}
