/*
 * Turns SVG shape templates into layers of the current board and starts straight lines. Both
 * template inserts load and parse while the caller waits, so the futures they return are already
 * finished, and read or parse errors travel inside the future instead of being thrown. One insert
 * leaves the placing to the board's next paint, the other leaves position and size to the shape
 * tool.
 */
#include "core/graphic/operation/layer_shape_operation.h"

#include <QFuture>

#include "core/application/application.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/painting_board/painting_board.h"

namespace {

// The template's root folder; throws when the asset or its parse gives no shape.
std::shared_ptr<FolderLayer> parseTemplate(NVShape shape) {
    const std::optional<QString> file = ShapeExt::file(shape);
    if (!file) throw AssetNotFoundError(ShapeExt::toString(shape));
    QFuture<QString> text = LayerMixin::loadAsset(*file);
    const QString svg = text.result();  // the asset is a resource, read at once; rethrows its error
    QFuture<SvgParseResponse> parsed = SvgParse().parseToTree(svg);
    // Blocks until the parse is done, which lets the callers use the tree at once.
    const SvgParseResponse response = parsed.result();
    if (response.code == -1 || !response.root || response.root->children.empty()) throw SvgImportError();
    return response.root;
}

// The whole template takes its first shape's fill colour, or the transparent colour without one.
void takeFirstFill(FolderLayer& root, const LayerPtr& first) {
    auto shape = std::dynamic_pointer_cast<ShapeLayer>(first);
    // When the first layer is not a shape, the template keeps its own colours.
    if (!shape) return;
    const QColor color = shape->pathStyle.fill ? shape->pathStyle.fill->toUiColor() : QColor(Qt::transparent);
    root.setPathStyleColor(color, false);
}

template <class T>
QFuture<T> failed(const QException& e) {
    // The promise is started, given the error and finished here, so the caller receives a future
    // that has already failed.
    QPromise<T> promise;
    promise.start();
    promise.setException(e);
    promise.finish();
    return promise.future();
}

template <class T>
QFuture<T> ready(T value) {
    return QtFuture::makeReadyFuture(std::move(value));
}

}  // namespace

LayerShapeOperation::LayerShapeOperation() : _lineStyle(blackStrokeStyle()) {}

QFuture<bool> LayerShapeOperation::insertBasicShapeLayer(NVShape shape) {
    PaintingBoard* board = Application::currentBoard();
    std::shared_ptr<FolderLayer> root;
    try {
        root = parseTemplate(shape);
    } catch (const QException& e) {
        return failed<bool>(e);
    }
    // Checked after the parse, so an unreadable template fails even without a board, while a
    // readable one then gives true and adds nothing.
    if (!board) return ready(true);
    board->layerProvider->addLayer(basicShapeFromTree(*root), true);
    return ready(true);
}

LayerPtr LayerShapeOperation::basicShapeFromTree(FolderLayer& root) {
    if (root.children.empty()) return nullptr;
    takeFirstFill(root, root.children.front());
    root.handleSingleGroupLayer();
    // Read again after the collapse, which may have put another layer in first place.
    const LayerPtr layer = root.children.front();
    layer->updateLayerAncestorId(layer->id);
    layer->layerHelper.needsPlacement = true;
    return layer;
}

QFuture<LayerPtr> LayerShapeOperation::insertTemplateShapeLayer(NVShape shape) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return ready(LayerPtr());
    std::shared_ptr<FolderLayer> root;
    try {
        root = parseTemplate(shape);
    } catch (const QException& e) {
        return failed<LayerPtr>(e);
    }
    root->handleSingleGroupLayer();
    const LayerPtr layer = root->children.front();
    // Done after the collapse, so a first shape that was wrapped in a single-child group still
    // gives its colour.
    takeFirstFill(*root, layer);
    layer->layerHelper.needsPlacement = false;
    layer->updateLayerAncestorId(layer->id);
    LayerProvider& provider = *board->layerProvider;
    // The end of the list is the top of the board. Only the last entry is looked at, and it is
    // taken off only if it is one of the three frame kinds, so a drawn layer on top stays.
    if (!provider.layers.empty()) {
        const LayerData* top = provider.layers.back().get();
        if (dynamic_cast<const NVToolsOverlayer*>(top) || dynamic_cast<const NVMultipleOverLayer*>(top) ||
            dynamic_cast<const NVAnchorPointOverlayer*>(top))
            provider.layers.pop_back();
    }
    provider.addLayer(layer, true);
    return ready(layer);
}

std::shared_ptr<LineShapeLayer> LayerShapeOperation::generateLineShapeLayer(const QPointF& point) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return nullptr;
    Path path;
    path.moveTo(float(point.x()), float(point.y()));
    // A start at (10, 20) gives a line to (11, 20).
    path.lineTo(float(point.x() + 1), float(point.y()));
    auto line = std::make_shared<LineShapeLayer>(path, _lineStyle);
    board->layerProvider->addLayer(line, true);
    return line;
}
