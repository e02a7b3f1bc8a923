/*
 * Turns four kinds of dirty event into one refresh of the board area and answers whether the text
 * sub bar belongs there. Refreshes start from the subscription taken in onInit, which stays active
 * until onClose.
 */
#include "pages/canvas_design/design_shell/design_board_controller.h"

#include <typeinfo>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/select_provider.h"

void DesignBoardController::onInit() {
    _subscription = eventBus().on<DirtyEvent>([this](const std::shared_ptr<const DirtyEvent>& e) { onDirtyEvent(*e); });
}

void DesignBoardController::onClose() { _subscription.cancel(); }

void DesignBoardController::onDirtyEvent(const DirtyEvent& event) {
    // The comparison is on the exact dynamic type, so an event class derived from one of these
    // four would not refresh the board.
    const std::type_info& type = typeid(event);
    if (type == typeid(DesignEditLayerTreeDirtyEvent) || type == typeid(DesignEditSecondToolBarDirtyEvent) ||
        type == typeid(CanvasDirtyEvent) || type == typeid(LayerPropertyDirtyEvent)) {
        update({kDesignBoard});
    }
}

bool DesignBoardController::showTextToolBar() const {
    PaintingBoard* board = Application::currentBoard();
    return board && board->selectProvider && board->selectProvider->isSelectedTextLayer();
}
