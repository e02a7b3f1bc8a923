#pragma once
// The output board: the cutting mat of the output page.
#include <QByteArray>

#include "core/painting_board/painting_board.h"

class OutputBoard : public PaintingBoard {
public:
    OutputBoard(QWidget* context, QByteArray fontBytes) : PaintingBoard(context), fontBytes(std::move(fontBytes)) {}

    QByteArray fontBytes;
};
