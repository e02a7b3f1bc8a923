// Rows of the keyboard and mouse commands.
#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/dispatch_table.h"
#include "core/event/hardware_event.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/utils/event_utils.h"
#include "platform/pointer_event.h"

using dispatch::repaint;

namespace {

void showContextMenu(const PointerEvent& pointer) {
    bool show = false;
    if (pointer.buttons == PointerEvent::kSecondaryButton) {
        show = true;
    } else if (pointer.buttons == PointerEvent::kPrimaryButton) {
        repaint();
    }
    eventBus().fireNew<MouseMenuDirtyEvent>(show, pointer.localPosition);
}

void wheel(const MouseWheelEvent& event, const PointerEvent& pointer) {
    const double dy = pointer.scrollDelta->y();
    LayerTransformOperation operation;
    if (event.action == MouseWheelAction::zoom) {
        const ZoomAction action = dy > 0 ? ZoomAction::zoomIn : ZoomAction::zoomOut;
        const auto step = EventUtils::zoomByAction(action, 0.01);
        if (!operation.zoomActionEnable(action)) return;
        operation.canvasTransform(step->matrix.value_or(Matrix4()), QPointF(0, 0));
        eventBus().fireNew<CanvasPanZoomDirtyEvent>();
        repaint();
        return;
    }
    // The wheel scrolls up and down only: a turn with no vertical part moves nothing.
    if (dy == 0) return;
    operation.translateCanvasByAxis(Qt::Vertical, pointer.localPosition, -dy / 10);
    eventBus().fireNew<RefreshCustomTextEvent>();
}

void mouseClickDown(const MouseClickDownEvent&, DispatchCall& call) {
    if (call.pointer) showContextMenu(*call.pointer);
}

void mouseWheel(const MouseWheelEvent& e, DispatchCall& call) {
    if (call.pointer && call.pointer->isScroll()) wheel(e, *call.pointer);
}

void keyboardReset(const KeyboardResetEvent&, DispatchCall& call) {
    Application* app = &call.app;
    // A pan under way goes on to its release, which ends the hand tool: the rest of the drag is
    // no marquee and no move.
    const bool pressed = call.board && !call.board->gestureProvider->gestureData->pointers.empty();
    if (dynamic_cast<const CanvasDragSession*>(&app->sessionCategory()) && !pressed)
        app->setSessionCategory(std::make_shared<SelectToolSession>(SelectorTarget::folder));
    return repaint();
}

}  // namespace

void addHardwareRows(DispatchTable& table) {
    table.on<MouseClickDownEvent>(&mouseClickDown);
    table.on<MouseWheelEvent>(&mouseWheel);
    table.on<KeyboardResetEvent>(&keyboardReset);
}
