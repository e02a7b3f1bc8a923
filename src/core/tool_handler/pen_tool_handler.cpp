/*
 * Feeds mouse events to the current pen session's drawing state and shows the result in two layers
 * held by that session, the path and its preview. After a step, render puts the state's paths into
 * whichever layers exist. A press near the start point or a secondary press goes to finish
 * instead, which trims the path and hands over to the select tool.
 */
#include "core/tool_handler/pen_tool_handler.h"

#include <algorithm>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/painting_board.h"
#include "platform/pointer_event.h"

namespace {

// The pen session while it is current and a board exists, for a mouse pointer.
PenToolSession* penSession(const PointerEvent& event) {
    if (event.kind != PointerDeviceKind::mouse) return nullptr;
    Application* app = Application::instance();
    if (!app || !Application::currentBoard()) return nullptr;
    return dynamic_cast<PenToolSession*>(&app->sessionCategory());
}

}  // namespace

void PenToolHandler::render(PenToolSession& pen) {
    auto [main, overlay] = pen.penState.rendering();
    if (pen.pathLayer) pen.pathLayer->path = std::move(main.path);
    if (pen.previewLayer) pen.previewLayer->path = std::move(overlay.path);
}

void PenToolHandler::onPointerDown(const PointerEvent& event) {
    PenToolSession* pen = penSession(event);
    if (!pen) return;
    PaintingBoard& board = *Application::currentBoard();
    LayerProvider& provider = *board.layerProvider;
    DrawToolState& state = pen->penState;
    const QPointF p = event.localPosition;

    // An exact match, so a press with a second button held places no point, while onPointerMove
    // tests the primary bit alone and goes on bending with other buttons down.
    const bool primary = event.buttons == PointerEvent::kPrimaryButton;
    // Before the first point only a primary press means anything.
    if (!primary && !pen->pathLayer) return;
    if (!provider.layers.empty() && dynamic_cast<const NVToolsOverlayer*>(provider.layers.back().get())) {
        board.selectProvider->resetSelectedPath();
        provider.layers.pop_back();
    }
    if (primary) {
        // Without a start point this is the first press and it draws. At a distance of exactly 4 a
        // point is still added; at 3.9 the path closes.
        if (!state.startPoint || calculateDistance(p, *state.startPoint) >= kCloseDistance) {
            state.draw(DrawAct::down, p);
            if (!pen->pathLayer) pen->pathLayer = std::make_shared<DrawShapeLayer>(Path(), blackStrokeStyle());
            provider.putIfAbsent(pen->pathLayer, true);
            if (!pen->previewLayer) pen->previewLayer = std::make_shared<DrawShapeLayer>(Path(), accentStrokeStyle());
            provider.putIfAbsent(pen->previewLayer, false);
            render(*pen);
            return repaint();
        }
        return finish(board, *pen, p, true);
    }
    if (event.buttons == PointerEvent::kSecondaryButton) return finish(board, *pen, p, false);
    repaint();
}

void PenToolHandler::finish(PaintingBoard& board, PenToolSession& pen, const QPointF& position, bool close) {
    LayerProvider& provider = *board.layerProvider;
    DrawToolState& state = pen.penState;
    if (pen.previewLayer) provider.removeLayerById(pen.previewLayer->id);
    if (const std::shared_ptr<DrawShapeLayer> layer = pen.pathLayer) {
        Path path = layer->path;
        // The finishing press is not fed to the state before this test, so lastAct still tells
        // what preceded it. The hover segment has to go before close(), or the closed outline
        // would run through the pointer position. After any other act the last segment is kept.
        if (state.lastAct == DrawAct::hover) {
            // The last segment is the rubber band to the pointer.
            std::vector<PathSegment> segments = path.segments();
            if (!segments.empty()) segments.pop_back();
            path = Path::fromSegments(segments, path.fillType());
        }
        if (close) path.close();
        layer->path = path;
        const QRectF bounds = path.tightBounds();
        if (bounds.width() * bounds.height() == 0) {
            provider.removeLayerById(layer->id);
            removeCreationRecord(provider, layer);
        }
    }
    // The state belongs to the pen session, so it is ended before the event below puts the select
    // session in its place.
    state.draw(DrawAct::end, position);
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

void PenToolHandler::onPointerMove(const PointerEvent& event) {
    PenToolSession* pen = penSession(event);
    if (!pen) return;
    if (event.buttons & PointerEvent::kPrimaryButton) {
        pen->penState.draw(DrawAct::move, event.localPosition);
        render(*pen);
    }
    repaint();
}

void PenToolHandler::onPointerUp(const PointerEvent& event) {
    PenToolSession* pen = penSession(event);
    // Keeps the release that follows a finishing press from drawing into an ended path.
    if (!pen || pen->penState.toolStatus == DrawToolStatus::end) return;
    // A release before the first point (after a press of another button) has nothing to end.
    if (!pen->pathLayer) return;
    pen->penState.draw(DrawAct::up, event.localPosition);
    render(*pen);
    repaint();
}

void PenToolHandler::onPointerHover(const PointerEvent& event) {
    PenToolSession* pen = penSession(event);
    if (!pen) return;
    pen->penState.draw(DrawAct::hover, event.localPosition);
    if (!pen->pathLayer) return;
    render(*pen);
    repaint();
}
