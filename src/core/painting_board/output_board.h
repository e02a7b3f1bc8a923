#pragma once
// The output board: the cutting mat of the output page. Its layers are kept inside the mat and its
// additions are never recorded.
#include <QByteArray>

#include "core/painting_board/painting_board.h"

class OutputBoard : public PaintingBoard {
public:
    OutputBoard(QWidget* context, QByteArray fontBytes);

    QByteArray fontBytes;

    void paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    void redrawOverLayer(const LayerList& layers, const std::optional<QRectF>& bounds = std::nullopt,
                         bool history = false) override;
    void setFakePaint(bool fakePaint) override;
};
