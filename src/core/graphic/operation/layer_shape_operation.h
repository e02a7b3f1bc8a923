#pragma once
// The ready-made basic shapes (from SVG assets) and the start of a straight line, for the shape
// command and the shape tool. Acts on the current board.
#include <QFuture>
#include <QPointF>
#include <memory>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/layer_data.h"

enum class NVShape;
class FolderLayer;
class LineShapeLayer;

class LayerShapeOperation : public LayerMixin {
public:
    LayerShapeOperation();

    // Adds the shape's template, placed at the board's next paint, with one record. Always true;
    // fails with AssetNotFoundError or SvgImportError when the template cannot be read.
    QFuture<bool> insertBasicShapeLayer(NVShape shape);
    // Adds the shape's template on top (a shown frame is taken off first) with one record, for the
    // shape tool to size; fails as above, and gives null without a board.
    QFuture<LayerPtr> insertTemplateShapeLayer(NVShape shape);
    // A black line from `point` to one unit to its right, added on top with one record; null
    // without a board.
    std::shared_ptr<LineShapeLayer> generateLineShapeLayer(const QPointF& point);

    // The layer a parsed basic-shape template gives: everything takes the first shape's fill colour
    // (transparent without a fill), single-child groups collapse, and the root's first child is made
    // top-level and marked for placement.
    static LayerPtr basicShapeFromTree(FolderLayer& root);

private:
    // The black line style.
    PathStyle _lineStyle;
};
