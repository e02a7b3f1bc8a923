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
#include "foundation/log/log.h"
#include "localization/string_ext.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

using LayerList = LayerMutatorMixin::LayerList;

bool isFeature(const LayerPtr& l) { return dynamic_cast<const FeatureLayer*>(l.get()) != nullptr; }
FolderLayer* asContainer(const LayerPtr& l) { return dynamic_cast<FolderLayer*>(l.get()); }
bool isShape(const LayerPtr& l) { return dynamic_cast<const ShapeLayer*>(l.get()) != nullptr; }
bool passedOver(const LayerPtr& l) { return !l->isVisible() || l->isDeleted(); }

// A folder that carries the shape through the combination only: the shape's place in the tree
// and its ancestor id stay as they are.
std::shared_ptr<FolderLayer> carrier(const LayerPtr& shape) {
    auto folder = std::make_shared<FolderLayer>();
    folder->children.push_back(shape);
    return folder;
}

void consume(const LayerPtr& shape, std::vector<LayerPtr>& layers) {
    shape->layerHelper.deleted = true;
    layers.push_back(shape);
}

}  // namespace

std::optional<BoolOperationModel> LayerMutatorMixin::_getBoolUnionOrXorOperationModel(const LayerList& layers,
                                                                                     PathOp operation) {
    if (layers.empty()) return std::nullopt;
    BoolOperationModel model;
    model.ids.emplace();
    model.layers.emplace();
    std::optional<PathStyle> s;
    std::optional<Path> p;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const LayerPtr& layer = *it;
        model.ids->push_back(layer->id);
        // Hidden, deleted and image layers give no outline and leave the running one as it is.
        if (passedOver(layer) || layer->isImageLayer()) continue;
        std::optional<BoolOperationModel> r;
        if (FolderLayer* container = asContainer(layer)) {
            r = container->doBooleanOperation(s, p, operation);
        } else if (isShape(layer)) {
            r = carrier(layer)->doBooleanOperation(s, p, operation);
            consume(layer, *model.layers);
        }
        s = r ? r->pathStyle : std::nullopt;
        p = r ? r->path : std::nullopt;
    }
    model.pathStyle = s;
    model.path = p;
    return model;
}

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
            operand = _doUnionBooleanOperation(*container, operation, s);
        } else if (isShape(layer)) {
            operand = carrier(layer);
        }
        std::optional<BoolOperationModel> r;
        if (operand) r = operand->doBooleanOperation(s, p, operation);
        if (isShape(layer)) consume(layer, *model.layers);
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

std::optional<BoolOperationModel> LayerMutatorMixin::_getBoolIntersectOperationModel(const LayerList& layers,
                                                                                    PathOp operation) {
    if (layers.empty()) return std::nullopt;
    BoolOperationModel model;
    model.ids.emplace();
    model.layers.emplace();
    std::optional<PathStyle> s;
    std::optional<Path> p;
    for (const LayerPtr& layer : layers) {
        std::optional<BoolOperationModel> r;
        if (FolderLayer* container = asContainer(layer)) {
            if (auto operand = _doUnionBooleanOperation(*container, operation, std::nullopt))
                r = operand->doBooleanOperation(s, p, operation);
        } else if (isShape(layer)) {
            r = carrier(layer)->doBooleanOperation(s, p, operation);
        }
        s = r ? r->pathStyle : std::nullopt;
        p = r ? r->path : std::nullopt;
        if (!p) break;
    }
    for (const LayerPtr& layer : layers) {
        model.ids->push_back(layer->id);
        if (isShape(layer)) consume(layer, *model.layers);
    }
    model.pathStyle = s;
    model.path = p;
    return model;
}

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

std::shared_ptr<ShapeLayer> LayerMutatorMixin::_getFolderOfOperationModel(const std::optional<BoolOperationModel>& model) {
    if (!model || !model->path) return nullptr;
    const PathStyle style = model->pathStyle.value_or(PathStyle{});
    auto result = std::make_shared<ShapeLayer>(*model->path, style);
    std::optional<QColor> colour;
    if (style.fill) colour = style.fill->toUiColor();
    else if (style.stroke) colour = style.stroke->toUiColor();
    if (colour) result->setPathStyleColor(*colour);
    result->updateProperties(Matrix4());
    return result;
}

LayerMutatorMixin::LayerList LayerMutatorMixin::getOperationModelMixin(const LayerList& layers) {
    if (auto result = _getFolderOfOperationModel(_getBoolIntersectOperationModel(layers, PathOp::Union)))
        return {result};
    return {};
}

bool LayerMutatorMixin::doBooleanOperation(PathOp operation, LayerProvider& provider, SelectProvider& selector) {
    return run(operation, provider, selector, false);
}

bool LayerMutatorMixin::doBooleanIntersectOperation(PathOp operation, LayerProvider& provider,
                                                    SelectProvider& selector) {
    if (!selector.booleanIntersectEnable()) {
        EasyLoading::showError(StringExt::localString(QStringLiteral("SELECT_MULTIPLE_LAYERS_AND_GROUP_THEM_TOGETHER")));
        return false;
    }
    return run(operation, provider, selector, true);
}

bool LayerMutatorMixin::run(PathOp operation, LayerProvider& provider, SelectProvider& selector, bool intersect) {
    QStringList ancestorIds;
    for (const LayerPtr& l : provider.layers) ancestorIds.append(l->id);
    const LayerList selected = selector.selectedLayers<LayerData>();

    // Every model is built before anything leaves the board: a combination the path facility
    // rejects part-way leaves the board as it was, with the flags set so far cleared again.
    std::vector<std::pair<LayerPtr, bool>> flags;
    for (const LayerPtr& l : selected) flags.emplace_back(l, l->layerHelper.deleted);
    std::optional<BoolOperationModel> model;
    try {
        if (intersect) model = _getBoolIntersectOperationModel(selected, operation);
        else if (operation == PathOp::Difference || operation == PathOp::ReverseDifference)
            model = _getBoolReverseOrDifferenceOperationModel(selected, operation);
        else model = _getBoolUnionOrXorOperationModel(selected, operation);
    } catch (const std::exception& e) {
        for (const auto& [layer, deleted] : flags) layer->layerHelper.deleted = deleted;
        Log::e(QStringLiteral("LayerMutatorMixin"), QStringLiteral("boolean operation failed: ") + QString::fromUtf8(e.what()));
        EasyLoading::showError(StringExt::localString(QStringLiteral("TASK_EXECUTION_ERROR")));
        return false;
    }
    if (!model) return false;

    std::vector<LayerPtr> removed = *model->layers;
    const QSet<QString> ids(model->ids->begin(), model->ids->end());
    for (const LayerPtr& l : provider.layers) {
        if (!ids.contains(l->id)) continue;
        if (!intersect) l->setSelected(false);
        removed.push_back(l);
    }
    std::erase_if(provider.layers, [&](const LayerPtr& l) { return ids.contains(l->id); });
    if (!intersect) selector.removeLayers([&](const LayerPtr& l) { return ids.contains(l->id); });

    const std::shared_ptr<ShapeLayer> result = _getFolderOfOperationModel(model);
    if (!result) {
        selector.resetSelectedPath();
        selector.overlay.reset();
        provider.removeWhere([](const LayerPtr& l) { return dynamic_cast<const NVToolsOverlayer*>(l.get()); });
    } else {
        if (!intersect) result->updateProperties(Matrix4());
        const bool belowLast = !provider.layers.empty() && isFeature(provider.layers.back());
        provider.addLayer(result, false,
                          belowLast ? std::optional<int>(int(provider.layers.size()) - 1) : std::nullopt);
        if (intersect) result->updateProperties(Matrix4());
        selector.replaceAllLayers({result});
        if (PaintingBoard* board = Application::currentBoard()) board->redrawOverLayer({result});
    }

    std::vector<LayerPtr> unique;
    for (const LayerPtr& l : removed) {
        if (std::find(unique.begin(), unique.end(), l) == unique.end()) unique.push_back(l);
    }
    provider.pushHistory(std::make_shared<BooleanHistory>(std::move(unique), ancestorIds,
                                                          result ? LayerList{result} : LayerList{}));
    return true;
}
