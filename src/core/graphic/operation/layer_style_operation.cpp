/*
 * Reads and changes colours, strokes and path styles of layers, and gathers the copies an undo
 * record is built from. Changes go straight into the layers, without history, repaint or events,
 * so a caller that wants undo has to take the snapshot before it applies a change. The style maps
 * are keyed by layer id and are filled by walking down through nested containers.
 */
#include "core/graphic/operation/layer_style_operation.h"

#include "core/application/application.h"
#include "core/graphic/history/color_history.h"
#include "core/graphic/history/path_style_history.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/painting_board.h"

namespace {
void addStyles(IdValueMap<PathStyle>& into, const LayerData& layer) {
    for (const auto& [id, style] : LayerStyleOperation::getLayerDataPathStyleMap(layer)) into.insert(id, style);
}
}  // namespace

std::optional<QColor> LayerStyleOperation::getSelectedLayerColor() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return std::nullopt;
    return board->selectProvider->getSelectedPathStyleColor();
}

void LayerStyleOperation::updatePathStyleColor(const QColor& color, bool shouldFillColor) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    for (const LayerPtr& layer : board->selectProvider->selectedAllLayers()) layer->setPathStyleColor(color, shouldFillColor);
}

void LayerStyleOperation::updatePathStyleStrokeWidth(double width, const std::shared_ptr<LayerData>& layer) {
    if (!layer) return;
    ShapeLayer* target = dynamic_cast<ShapeLayer*>(layer.get());
    if (!target && dynamic_cast<FolderLayer*>(layer.get()) && layer->children.size() == 1)
        target = dynamic_cast<ShapeLayer*>(layer->children.front().get());
    if (!target) return;
    PathStyle& style = target->pathStyle;
    // An existing stroke keeps its colour and changes only in width. A shape without one gets a
    // stroke in its fill colour, or in opaque black when it has no fill either.
    if (style.stroke) style.stroke->width = width;
    else if (style.fill) style.stroke = StrokeStyle::fromColor(style.fill->toUiColor(), width);
    else style.stroke = StrokeStyle::fromColor(QColor(0, 0, 0, 255), width);
    // The layer holds the width a second time, and both values must stay equal.
    target->strokeWidth = width;
}

IdValueMap<PathStyle> LayerStyleOperation::getLayerDataPathStyleMap(const LayerData& layer) {
    IdValueMap<PathStyle> map;
    if (auto shape = dynamic_cast<const ShapeLayer*>(&layer)) {
        map.insert(shape->id, shape->pathStyle.copyWith());
        return map;
    }
    for (const LayerPtr& child : layer.children) {
        // A container adds no entry of its own; addStyles calls back into this method to collect
        // the shapes below it.
        if (auto shape = dynamic_cast<const ShapeLayer*>(child.get())) map.insert(shape->id, shape->pathStyle.copyWith());
        else addStyles(map, *child);
    }
    return map;
}

std::shared_ptr<LayerHistory> LayerStyleOperation::getSelectLayersColorOrPathStyleHistory(bool preferColors) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return nullptr;
    IdValueMap<PathStyle> styles;
    IdValueMap<QColor> colors;
    for (const LayerPtr& layer : board->selectProvider->selectedAllLayers()) {
        // A layer with neither colour set is kept by its styles even when colours are preferred.
        // This also guarantees that strokeColor holds a value in the next branch when fillColor is
        // absent.
        if (!layer->fillColor && !layer->strokeColor) addStyles(styles, *layer);
        else if (preferColors) colors.insert(layer->id, layer->fillColor ? *layer->fillColor : *layer->strokeColor);
        else addStyles(styles, *layer);
    }
    if (!styles.empty()) return std::make_shared<PathStyleHistory>(std::move(styles));
    if (!colors.empty()) return std::make_shared<ColorHistory>(std::move(colors));
    return nullptr;
}
