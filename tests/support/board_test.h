#pragma once
// The registered application's first design board for tests that put layers on it and select
// them as the select tool does.
#include <QImage>
#include <QPainter>
#include <initializer_list>

#include "core/painting_board/painting_board.h"
#include "support/app_fixture.h"

class BoardTest : public AppFixture {
public:
    // A paint of the board on white. The first lays the board's furniture; its start-up zoom and
    // grid commands are left out so the board stays at zoom 1 with its top-left at the origin.
    static QImage firstPaint(PaintingBoard& b, QSizeF size = QSizeF(1000, 800)) {
        b.dispatchCommand = [](const UserInterfaceEvent&) {};
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        b.paint(painter, size);
        painter.end();
        b.dispatchCommand = nullptr;
        return image;
    }
    LayerProvider& provider() { return *board->layerProvider; }
    SelectProvider& selector() { return *board->selectProvider; }
    // Adds top-level layers, bottom first, without records.
    void put(std::initializer_list<LayerPtr> layers) {
        for (const LayerPtr& l : layers) provider().addLayer(l, false);
    }
    // Selects the layers and draws the frame around them, as the select tool does.
    void select(const LayerList& layers) {
        selector().mode = layers.size() > 1 ? SelectorMode::multiple : SelectorMode::single;
        selector().replaceAllLayers(layers);
        board->redrawOverLayer(selector().selected);
    }

    PaintingBoard* board = nullptr;
};
