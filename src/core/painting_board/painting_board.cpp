#include "core/painting_board/painting_board.h"

#include "foundation/config/global_instance.h"

PaintingBoard::PaintingBoard(QWidget* context)
    : context(context), id(GlobalInstance::instance().uuid.v4()) {}

void PaintingBoard::dispose() {
    selectProvider->resetAll();
    gestureProvider->dispose();
    layerProvider->dispose();
}
