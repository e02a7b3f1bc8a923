#include "core/graphic/operation/layer_text_operation.h"

#include <QFuture>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/graphic/layer/text_layer.h"

TextDefaultData LayerTextOperation::textDefaultData(QWidget*, const QPointF& position) {
    return TextDefaultData{QColor(0xFF131A20), position};
}

std::shared_ptr<TextLayer> LayerTextOperation::drawText(const TextDefaultData&) { return nullptr; }

QFuture<void> LayerTextOperation::updateFontManager(std::shared_ptr<const FontData>) {
    return QtFuture::makeReadyFuture();
}

void LayerTextOperation::updateSystemFontManager(const SystemFontMap&) {}

void LayerTextOperation::updateFontSize(double size, const LayerList& layers) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    for (const LayerPtr& l : layers) {
        if (!isExactly<TextLayer>(l)) continue;
        auto& text = static_cast<TextLayer&>(*l);
        const double s = text.currentFontSize.value_or(TextLayer::kLayoutFontSize);
        text.matrix.scale(size / s, size / s, 1);
        text.currentFontSize = size;
        text.fontSize = size;
        text.showFontSize = size;
        text.updateUiPath();
    }
    board->redrawOverLayer(board->selectProvider->selected);
}

void LayerTextOperation::updateWordSpaceTextLayer(double spacing, const LayerList& layers) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    for (const LayerPtr& l : layers) {
        if (!isExactly<TextLayer>(l)) continue;
        auto& text = static_cast<TextLayer&>(*l);
        text.wordSpace = spacing;
        text.updateUiPath();
    }
    board->redrawOverLayer(board->selectProvider->selected);
}
