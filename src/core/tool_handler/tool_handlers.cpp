// The two thin tools: the hand tool and the text tool.
#include "core/application/application.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/tool_handler/drag_tool_handler.h"
#include "core/tool_handler/text_tool_handler.h"
#include "platform/pointer_event.h"

void DragToolHandler::onPointerMove(const PointerEvent& event) { LayerTransformOperation().translateCanvas(event.delta); }

void DragToolHandler::onPointerUp(const PointerEvent& event) {
    LayerHandler::onPointerUp(event);
    // The hand tool lasts one drag.
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
}

void TextToolHandler::onPointerDown(const PointerEvent& event) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    if (!hitTestLayer(event.localPosition).empty()) {
        // The release compares with the bounds of this press, not of one before the text changed.
        _rememberLayerBounds(*board->selectProvider, *board->gestureProvider, *board->layerProvider, true);
        return;
    }
    // The hit test emptied the selection; its frame goes too, and editing ends.
    board->redrawOverLayer({});
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
}
