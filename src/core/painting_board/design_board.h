#pragma once
// A design board: one of up to eight canvases of the design page.
#include "core/painting_board/painting_board.h"

class DesignBoard : public PaintingBoard {
public:
    explicit DesignBoard(QWidget* context) : PaintingBoard(context) {}
};
