// Rows of the commands directly below the event root and of the small families: session switches,
// property inputs, the selector, the tool bars and the refreshes re-fired on the bus.
#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/dispatch_table.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/graphic/operation/layer_transform_operation.h"

using dispatch::repaint;

namespace {

void switchSession(const UserSessionEvent& e, DispatchCall& call) {
    Application* app = &call.app;
    // setSessionCategory does not reset, so it is done here first; the listeners then see the
    // session in its starting state.
    e.session->reset();
    app->setSessionCategory(e.session);
    // Looked up after the switch, since the current board depends on the current session.
    PaintingBoard* board = app->paintingBoard();
    if (!board) return repaint();
    SelectProvider& selector = *board->selectProvider;
    const UserInterfaceSession& session = *e.session;
    if (dynamic_cast<const LayerAnchorPointSession*>(&session)) {
        selector.setTarget(SelectorTarget::path, false);
        // Entering anchor editing redraws the overlay for the last selected layer if it is a
        // shape; with no such layer, control falls through to the plain repaint.
        if (const LayerPtr last = selector.lastLayer(); dispatch::isShape(last)) {
            board->redrawOverLayer({last});
            return;
        }
    } else if (auto* select = dynamic_cast<const SelectToolSession*>(&session)) {
        selector.setTarget(select->target, false);
        const LayerList& layers = board->layerProvider->layers;
        // An anchor overlay still on top of the layers is left from anchor editing, so the overlay
        // is redrawn for the present selection instead.
        if (!layers.empty() && dynamic_cast<const NVAnchorPointOverlayer*>(layers.back().get())) {
            board->redrawOverLayer(selector.selected);
            return;
        }
    } else if (dynamic_cast<const DrawShapeSession*>(&session)) {
        // The frame goes with the selection.
        board->redrawOverLayer({});
        return;
    }
    return repaint();
}

void property(const PropertyEvent& e, DispatchCall&) {
    // An event without a value applies 0. The dirty event follows in either case.
    LayerTransformOperation().applySelectedLayerTransform(e.property, e.value.value_or(0));
    eventBus().fireNew<LayerPropertyDirtyEvent>();
}

// Uses call.board without a null check, which is why its row is registered with onBoard and the
// others with on.
void resetSelector(const ResetSelectorEvent&, DispatchCall& call) { call.board->selectProvider->resetAll(); }

// The bar's action and the refreshes go on the bus for the screens.
void commonToolBar(const CommonToolBarEvent& e, DispatchCall&) { eventBus().fireNew<CommonToolBarEvent>(e); }
void layerTreeDirty(const LayerTreeDirtyEvent& e, DispatchCall&) { eventBus().fireNew<LayerTreeDirtyEvent>(e); }
void canvasDirty(const CanvasDirtyEvent&, DispatchCall&) { repaint(); }

void refreshCanvasText(const RefreshCanvasTextEvent& e, DispatchCall&) {
    // Without font data this is just a repaint; the result of the update is ignored.
    if (e.fontData) (void)LayerTextOperation().updateFontManager(e.fontData);
    return repaint();
}

}  // namespace

void addUserInterfaceRows(DispatchTable& table) {
    table.on<UserSessionEvent>(&switchSession);
    table.on<PropertyEvent>(&property);
    table.onBoard<ResetSelectorEvent>(&resetSelector);
    table.on<CommonToolBarEvent>(&commonToolBar);
    table.on<LayerTreeDirtyEvent>(&layerTreeDirty);
    table.on<CanvasDirtyEvent>(&canvasDirty);
    table.on<RefreshCanvasTextEvent>(&refreshCanvasText);
}
