/*
 * Combines the outlines of the selected layers with path operations and puts the resulting shapes
 * on the board in their place. The builder methods walk the selection, passing a running style and
 * path from operand to operand, and return a model that also names the ids and shapes they used
 * up. A caller first notes the top-level ids, then builds inside buildAll, takes the operands out,
 * turns the model into a ShapeLayer, places and selects it, and pushes one history entry. Builders
 * mark used shapes in layerHelper.deleted, a flag shared with the visibility test, so it must be
 * cleared between two builds over the same layers.
 */
#include "core/graphic/common/layer_mutator_mixin.h"

#include <QSet>
#include <algorithm>

#include "core/application/application.h"
#include "core/graphic/history/boolean_history.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
#include "core/utils/user_notice.h"
#include "foundation/log/log.h"
#include "localization/string_ext.h"

namespace {

using LayerList = LayerMutatorMixin::LayerList;

FolderLayer* asContainer(const LayerPtr& l) { return dynamic_cast<FolderLayer*>(l.get()); }
// Deleted counts as well as hidden, so a shape marked by one builder gives no outline to a later
// one until its flag is cleared.
bool passedOver(const LayerPtr& l) { return !l->isVisible() || l->isDeleted(); }

// A folder that carries the shape through the combination only: the shape's place in the tree
// and its ancestor id stay as they are.
std::shared_ptr<FolderLayer> carrier(const LayerPtr& shape) {
    auto folder = std::make_shared<FolderLayer>();
    folder->children.push_back(shape);
    return folder;
}

// Call this only after the shape's outline has been read. The flag also reaches shapes nested in
// folders, which takeOut does not remove because it looks at the provider's top-level list alone.
void consume(const LayerPtr& shape, std::vector<LayerPtr>& layers) {
    shape->layerHelper.deleted = true;
    layers.push_back(shape);
}

}  // namespace

// Serves the operations where operand order does not change the region. Xor threads p through the
// operands one at a time, while a union leaves p unset until the closing pass.
std::optional<BoolOperationModel> LayerMutatorMixin::_getBoolUnionOrXorOperationModel(const LayerList& layers,
                                                                                     PathOp operation) {
    if (layers.empty()) return std::nullopt;
    BoolOperationModel model;
    model.ids.emplace();
    model.layers.emplace();
    std::optional<PathStyle> s;
    std::optional<Path> p;
    // A union gathers every operand's outline and unites them in one pass at the end: the same
    // region as folding them one by one, for a fraction of the work.
    const bool gather = operation == PathOp::Union;
    std::vector<Path> outlines;
    // The walk runs from the back of the list to the front: for A, B, C the operands and the
    // recorded ids come as C, B, A, and the style handed on ends as the one returned for A.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const LayerPtr& layer = *it;
        // Recorded before the skip below, so takeOut also removes selected top-level layers that
        // added no outline.
        model.ids->push_back(layer->id);
        // Hidden, deleted and image layers give no outline and leave the running one as it is.
        if (passedOver(layer) || layer->isImageLayer()) continue;
        const std::optional<Path> running = gather ? std::nullopt : p;
        std::optional<BoolOperationModel> r;
        if (FolderLayer* container = asContainer(layer)) {
            r = container->doBooleanOperation(s, running, operation);
        } else if (isShapeFamily(layer)) {
            r = carrier(layer)->doBooleanOperation(s, running, operation);
            consume(layer, *model.layers);
        }
        s = r ? r->pathStyle : std::nullopt;
        if (!gather) p = r ? r->path : std::nullopt;
        else if (r && r->path) outlines.push_back(*r->path);
    }
    // A single outline needs no uniting and is used as it is. A union without contours drops the
    // path, so the model reports no result instead of an empty one.
    if (gather && !outlines.empty()) {
        p = outlines.size() == 1 ? outlines.front() : PathOps::unite(outlines);
        if (!PathOps::hasAnyContour(*p)) p.reset();
    }
    model.pathStyle = s;
    model.path = p;
    return model;
}

// Order matters here: the list is walked front to back, and the first layer that counts meets no
// running path and becomes the base for the rest.
std::optional<BoolOperationModel> LayerMutatorMixin::_getBoolReverseOrDifferenceOperationModel(const LayerList& layers,
                                                                                              PathOp operation) {
    if (layers.empty()) return std::nullopt;
    BoolOperationModel model;
    model.ids.emplace();
    model.layers.emplace();
    std::optional<PathStyle> s;
    std::optional<Path> p;
    for (const LayerPtr& layer : layers) {
        model.ids->push_back(layer->id);
        if (passedOver(layer) || layer->isImageLayer()) continue;
        std::shared_ptr<FolderLayer> operand;
        if (FolderLayer* container = asContainer(layer)) {
            // The folder is flattened into one shape first, so its children act together as a
            // single operand instead of being subtracted from one another.
            operand = _doUnionBooleanOperation(*container, operation, s);
        } else if (isShapeFamily(layer)) {
            operand = carrier(layer);
        }
        std::optional<BoolOperationModel> r;
        if (operand) r = operand->doBooleanOperation(s, p, operation);
        if (isShapeFamily(layer)) consume(layer, *model.layers);
        // A difference keeps the first style an operand returned, so later operands cannot
        // recolour the base. The reverse takes the style of the latest operand.
        if (operation == PathOp::Difference) {
            if (!s && r) s = r->pathStyle;
        } else {
            s = r ? r->pathStyle : std::nullopt;
        }
        p = r ? r->path : std::nullopt;
    }
    model.pathStyle = s;
    model.path = p;
    return model;
}

// The operation is a parameter because two callers pass Union through this same walk. Folders are
// flattened first, and each one's inner union starts without the running style.
std::optional<BoolOperationModel> LayerMutatorMixin::_getBoolIntersectOperationModel(const LayerList& layers,
                                                                                    PathOp operation) {
    if (layers.empty()) return std::nullopt;
    BoolOperationModel model;
    model.ids.emplace();
    model.layers.emplace();
    std::optional<PathStyle> s;
    std::optional<Path> p;
    for (const LayerPtr& layer : layers) {
        // An image is passed over like a hidden shape: it leaves the running outline as it is.
        if (layer->isImageLayer()) continue;
        std::optional<BoolOperationModel> r;
        if (FolderLayer* container = asContainer(layer)) {
            if (auto operand = _doUnionBooleanOperation(*container, operation, std::nullopt))
                r = operand->doBooleanOperation(s, p, operation);
        } else if (isShapeFamily(layer)) {
            r = carrier(layer)->doBooleanOperation(s, p, operation);
        }
        s = r ? r->pathStyle : std::nullopt;
        p = r ? r->path : std::nullopt;
        // Once no contour is left the remaining operands are not read. The model then holds no
        // path or an empty one, and _getFolderOfOperationModel turns both into null.
        if (!p || !PathOps::hasAnyContour(*p)) break;
    }
    // A separate loop, because the one above can stop early or skip images: every operand is still
    // listed for removal, and shapes are flagged only after all reading is done.
    for (const LayerPtr& layer : layers) {
        model.ids->push_back(layer->id);
        if (isShapeFamily(layer)) consume(layer, *model.layers);
    }
    model.pathStyle = s;
    model.path = p;
    return model;
}

// Unites the folder's children and wraps the result as one ShapeLayer in a new folder, so the
// caller can feed it to doBooleanOperation like a carrier. Returns null when the children give no
// path.
std::shared_ptr<FolderLayer> LayerMutatorMixin::_doUnionBooleanOperation(FolderLayer& container, PathOp operation,
                                                                         const std::optional<PathStyle>& style) {
    // For a difference the given style, else the first visible shape's, wins; otherwise the last one's.
    const BoolOperationModel m =
        operation == PathOp::Difference
            ? container.doBooleanOperation(style, std::nullopt, PathOp::Union, PathOp::Difference)
            : container.doBooleanOperation(style, std::nullopt, PathOp::Union);
    if (!m.path) return nullptr;
    auto folder = std::make_shared<FolderLayer>();
    folder->children.push_back(std::make_shared<ShapeLayer>(*m.path, m.pathStyle.value_or(PathStyle{})));
    return folder;
}

// Callers read null as a combination that left nothing to place, which is a valid outcome and not
// a failure.
std::shared_ptr<ShapeLayer> LayerMutatorMixin::_getFolderOfOperationModel(const std::optional<BoolOperationModel>& model) {
    // A difference or an intersection that came to nothing holds an empty path.
    if (!model || !model->path || !PathOps::hasAnyContour(*model->path)) return nullptr;
    const PathStyle style = model->pathStyle.value_or(PathStyle{});
    auto result = std::make_shared<ShapeLayer>(*model->path, style);
    std::optional<QColor> colour;
    // The fill colour wins over the stroke colour; with neither, the shape keeps the colours its
    // style gave it.
    if (style.fill) colour = style.fill->toUiColor();
    else if (style.stroke) colour = style.stroke->toUiColor();
    if (colour) result->setPathStyleColor(*colour);
    result->updateProperties(Matrix4());
    return result;
}

// Works without a provider or selector: nothing is taken off the board and no history is pushed.
// After a successful build the shapes in the list stay flagged as deleted; only a failure restores
// their flags.
LayerMutatorMixin::LayerList LayerMutatorMixin::getOperationModelMixin(const LayerList& layers) {
    std::optional<BoolOperationModel> model;
    // A union the path facility rejects ends in the error notice, as every combination does.
    if (!buildAll(layers, [&] { model = _getBoolIntersectOperationModel(layers, PathOp::Union); })) return {};
    if (auto result = _getFolderOfOperationModel(model)) return {result};
    return {};
}

bool LayerMutatorMixin::doBooleanOperation(PathOp operation, LayerProvider& provider, SelectProvider& selector) {
    return run(operation, provider, selector, false);
}

bool LayerMutatorMixin::doBooleanIntersectOperation(PathOp operation, LayerProvider& provider,
                                                    SelectProvider& selector) {
    if (!selector.booleanIntersectEnable()) {
        UserNotice::showError(StringExt::localString(QStringLiteral("SELECT_MULTIPLE_LAYERS_AND_GROUP_THEM_TOGETHER")));
        return false;
    }
    return run(operation, provider, selector, true);
}

namespace {

// Must be called before takeOut, so that the history entry gets the top-level order as it was
// before the operation.
QStringList topLevelIds(const LayerProvider& provider) {
    QStringList ids;
    for (const LayerPtr& l : provider.layers) ids.append(l->id);
    return ids;
}

// Takes every top-level layer with one of the ids out of the list and the selection; they are
// appended to `removed` (deselected unless `keepSelected`).
void takeOut(LayerProvider& provider, SelectProvider& selector, const std::vector<QString>& idList,
             std::vector<LayerPtr>& removed, bool keepSelected = false) {
    const QSet<QString> ids(idList.begin(), idList.end());
    for (const LayerPtr& l : provider.layers) {
        if (!ids.contains(l->id)) continue;
        if (!keepSelected) l->setSelected(false);
        removed.push_back(l);
    }
    // The layers were copied into `removed` first, so they stay alive for the history even if the
    // list held their last reference.
    std::erase_if(provider.layers, [&](const LayerPtr& l) { return ids.contains(l->id); });
    if (!keepSelected) selector.removeLayers([&](const LayerPtr& l) { return ids.contains(l->id); });
}

// On top of the design layers: appended, or directly below a feature layer that closes the list.
void placeOnTop(LayerProvider& provider, const LayerPtr& layer) {
    // With A, B and a closing feature layer the size is 3, so index 2 is passed and the new layer
    // lands between B and the feature. Repeated calls therefore stack upwards, each piece above
    // the one before.
    const bool belowLast = !provider.layers.empty() && isFeature(provider.layers.back());
    provider.addLayer(layer, false, belowLast ? std::optional<int>(int(provider.layers.size()) - 1) : std::nullopt);
}

// For a combination that left no shape: with nothing to select, the selector's path and overlay
// go, and so do the overlay layers in the provider's list.
void clearSelectionAndFrame(LayerProvider& provider, SelectProvider& selector) {
    selector.resetSelectedPath();
    selector.overlay.reset();
    provider.removeWhere([](const LayerPtr& l) { return dynamic_cast<const NVToolsOverlayer*>(l.get()); });
}

// Compares pointers, not ids, and keeps the first occurrence. A selected top-level shape is
// reported twice, once by the builder and once by takeOut, so A, A becomes A.
std::vector<LayerPtr> withoutRepeats(const std::vector<LayerPtr>& list) {
    std::vector<LayerPtr> out;
    for (const LayerPtr& l : list) {
        if (std::find(out.begin(), out.end(), l) == out.end()) out.push_back(l);
    }
    return out;
}

}  // namespace

bool LayerMutatorMixin::buildAll(const LayerList& layers, const std::function<void()>& build) {
    std::vector<std::pair<LayerPtr, bool>> flags;
    // The old values are stored, not assumed false, so a layer that was already deleted before the
    // build is still deleted after a failed one.
    for (const LayerPtr& l : layers) flags.emplace_back(l, l->layerHelper.deleted);
    try {
        build();
        return true;
    } catch (const std::exception& e) {
        for (const auto& [layer, deleted] : flags) layer->layerHelper.deleted = deleted;
        Log::e(QStringLiteral("LayerMutatorMixin"), QStringLiteral("path combination failed: ") + QString::fromUtf8(e.what()));
        UserNotice::showError(StringExt::localString(QStringLiteral("TASK_EXECUTION_ERROR")));
        return false;
    }
}

// Returns false, with the board and history untouched, when the build fails or the selection is
// empty. An empty result still counts as done: the operands go and the history entry lists no new
// layer.
bool LayerMutatorMixin::run(PathOp operation, LayerProvider& provider, SelectProvider& selector, bool intersect) {
    const QStringList ancestorIds = topLevelIds(provider);
    const LayerList selected = selector.selectedLayers<LayerData>();

    // Every model is built before anything leaves the board: a combination the path facility
    // rejects part-way leaves the board as it was.
    std::optional<BoolOperationModel> model;
    const bool built = buildAll(selected, [&] {
        if (intersect) model = _getBoolIntersectOperationModel(selected, operation);
        else if (operation == PathOp::Difference || operation == PathOp::ReverseDifference)
            model = _getBoolReverseOrDifferenceOperationModel(selected, operation);
        else model = _getBoolUnionOrXorOperationModel(selected, operation);
    });
    if (!built || !model) return false;

    // Each builder fills ids and layers before it returns a model, so both can be dereferenced
    // here.
    std::vector<LayerPtr> removed = *model->layers;
    takeOut(provider, selector, *model->ids, removed, intersect);

    const std::shared_ptr<ShapeLayer> result = _getFolderOfOperationModel(model);
    if (!result) {
        clearSelectionAndFrame(provider, selector);
    } else {
        if (!intersect) result->updateProperties(Matrix4());
        placeOnTop(provider, result);
        if (intersect) result->updateProperties(Matrix4());
        selector.replaceAllLayers({result});
        if (PaintingBoard* board = Application::currentBoard()) board->redrawOverLayer({result});
    }
    provider.pushHistory(std::make_shared<BooleanHistory>(withoutRepeats(removed), ancestorIds,
                                                          result ? LayerList{result} : LayerList{}));
    return true;
}

// Cuts the selection into its difference, reverse difference and intersection. Two squares 10 wide
// at x = 0 and x = 6 in the same row give pieces 6, 6 and 4 wide.
bool LayerMutatorMixin::doLayerSegmentation(LayerProvider& provider, SelectProvider& selector) {
    const QStringList ancestorIds = topLevelIds(provider);
    const LayerList selected = selector.selectedAllLayers();
    std::optional<BoolOperationModel> d, r, i;
    // Each builder flags what it consumes and the next would pass flagged layers over.
    auto clearFlags = [&] {
        for (const LayerPtr& l : selected) l->layerHelper.deleted = false;
    };
    const bool built = buildAll(selected, [&] {
        d = _getBoolReverseOrDifferenceOperationModel(selected, PathOp::Difference);
        clearFlags();
        r = _getBoolReverseOrDifferenceOperationModel(selected, PathOp::ReverseDifference);
        clearFlags();
        // No clearing follows the last build, so the used shapes end up flagged, as they do after
        // run.
        i = _getBoolIntersectOperationModel(selected, PathOp::Intersect);
    });
    if (!built) return false;

    std::vector<QString> ids;
    std::vector<LayerPtr> consumed;
    for (const auto* m : {&d, &r, &i}) {
        if (!*m) continue;
        // The models name the same layers, so each id is kept once.
        for (const QString& id : *(*m)->ids) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        consumed.insert(consumed.end(), (*m)->layers->begin(), (*m)->layers->end());
    }
    consumed = withoutRepeats(consumed);
    takeOut(provider, selector, ids, consumed);

    LayerList results;
    // This order sets the stacking: the difference at the bottom, the intersection above it and
    // the reverse difference on top.
    for (const auto* m : {&d, &i, &r}) {
        if (auto piece = _getFolderOfOperationModel(*m)) {
            placeOnTop(provider, piece);
            results.push_back(piece);
        }
    }
    if (!results.empty()) selector.replaceAllLayers(results);
    else clearSelectionAndFrame(provider, selector);
    provider.pushHistory(std::make_shared<BooleanHistory>(withoutRepeats(consumed), ancestorIds, results));
    return true;
}

// Unites one layer with a copy of itself, which encloses the same region. Any selection other than
// exactly one layer returns false and changes nothing.
bool LayerMutatorMixin::doLayerRemoveCrossover(LayerProvider& provider, SelectProvider& selector) {
    const QStringList ancestorIds = topLevelIds(provider);
    const LayerList selected = selector.selectedAllLayers();
    if (selected.size() != 1) return false;
    const LayerList operands = {selected.front(), selected.front()->copyWith()};
    std::optional<BoolOperationModel> model;
    // The build has to stand left of the model test, since it is what assigns the model.
    if (!buildAll(operands, [&] { model = _getBoolIntersectOperationModel(operands, PathOp::Union); }) || !model)
        return false;

    std::vector<LayerPtr> removed;
    takeOut(provider, selector, *model->ids, removed);
    removed.insert(removed.end(), model->layers->begin(), model->layers->end());

    const std::shared_ptr<ShapeLayer> result = _getFolderOfOperationModel(model);
    if (!result) {
        clearSelectionAndFrame(provider, selector);
    } else {
        placeOnTop(provider, result);
        selector.replaceAllLayers({result});
    }
    provider.pushHistory(std::make_shared<BooleanHistory>(withoutRepeats(removed), ancestorIds,
                                                          result ? LayerList{result} : LayerList{}));
    return true;
}
