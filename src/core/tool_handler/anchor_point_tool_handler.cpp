/*
 * Lets a press pick nodes of the edited shape and a drag move them. The press fills selectedNodes
 * from the node overlay held by the selection; each move shifts those nodes, then has the overlay
 * update its path segments. The first such move leaves a record in pendingHistory, which
 * LayerHandler::onPointerUp pushes and clears.
 */
#include "core/tool_handler/anchor_point_tool_handler.h"

#include <algorithm>
#include <typeinfo>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/history/anchor_point_history.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/gesture_provider.h"
#include "platform/pointer_event.h"

namespace {

bool isFrameOverlay(const LayerPtr& l) {
    return dynamic_cast<const NVToolsOverlayer*>(l.get()) || dynamic_cast<const NVMultipleOverLayer*>(l.get()) ||
           dynamic_cast<const NVAnchorPointOverlayer*>(l.get());
}

// Node editing ends: the select tool with the folder target, no frame, nothing selected.
void leaveNodeEditing(PaintingBoard& board) {
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    LayerList& layers = board.layerProvider->layers;
    layers.erase(std::remove_if(layers.begin(), layers.end(), isFrameOverlay), layers.end());
    board.selectProvider->resetAll();
}

}  // namespace

void AnchorPointToolHandler::onPointerDown(const PointerEvent& event) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    SelectProvider& selector = *board->selectProvider;
    board->gestureProvider->downPosition = event.localPosition;
    const LayerList hits = hitTestLayer(event.localPosition);
    selector.selectedNodes.clear();
    // all_of is true for an empty list, so a press on nothing and one on text alone both end node
    // editing; one other layer among the hits keeps it.
    const bool allText = std::all_of(hits.begin(), hits.end(), [](const LayerPtr& l) {
        return dynamic_cast<const TextLayer*>(l.get()) != nullptr;
    });
    if (!hits.empty() && !allText) {
        // With any other kind of overlay the list stays empty, and the drag that follows moves no
        // node.
        if (auto anchors = std::dynamic_pointer_cast<NVAnchorPointOverlayer>(selector.overlay))
            selector.selectedNodes = anchors->hitTestLayer(event.localPosition);
        board->redrawOverLayer(hits);
        return;
    }
    leaveNodeEditing(*board);
    if (!hits.empty()) {
        // leaveNodeEditing has just emptied the selection, so the text is selected after it; hits
        // is a separate list and survives the reset.
        selector.replaceAllLayers(hits);
        board->redrawOverLayer(hits);
    }
    repaint();
}

void AnchorPointToolHandler::onPointerMove(const PointerEvent& event) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    SelectProvider& selector = *board->selectProvider;
    const auto anchors = std::dynamic_pointer_cast<NVAnchorPointOverlayer>(selector.overlay);
    const LayerList& nodes = selector.selectedNodes;
    // Made before the first step moves a node, so the record starts from the unmoved path; later
    // moves of the same drag find it set and keep it.
    if (!nodes.empty() && anchors && anchors->shape && !anchors->pendingHistory)
        anchors->pendingHistory = std::make_shared<AnchorPointHistory>(
            AnchorPointHistory::PathMap{{anchors->shape->id, anchors->shape->path}});
    // From the pointer's last place on the design, which moved with the view if the view moved.
    const QPointF travel = board->gestureProvider->travelTo(event.localPosition);
    if (!nodes.empty()) {
        const Matrix4 step = Matrix4::translation(travel.x(), travel.y());
        const LayerPtr first = nodes.front();
        const LayerData& lead = *first;
        // Coincident nodes of the first one's kind move together; the other kind stays.
        LayerList moving;
        // The list is completed before any node moves: transforming inside this loop could shift
        // first->pivot, and a second node at the same place would then no longer match and stay
        // behind.
        for (const LayerPtr& node : nodes) {
            if (typeid(*node) == typeid(lead) && node->pivot == first->pivot) moving.push_back(node);
        }
        for (const LayerPtr& node : moving) node->transform(step);
    }
    if (anchors) anchors->updatePathSegments();
    repaint();
}
