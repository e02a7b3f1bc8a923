#include "core/painting_board/painting_board.h"

#include <QUuid>

PaintingBoard::PaintingBoard(QWidget* context)
    : context(context), id(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

void PaintingBoard::dispose() {
    selectProvider->resetAll();
    gestureProvider->dispose();
    layerProvider->dispose();
}
