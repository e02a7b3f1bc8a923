#pragma once
// The boolean routines of the layer operations: they turn a selection into one combined outline
// (an operation model), build the result layer from it, and carry out union, xor, difference,
// reverse difference and intersection on a board with one undo record. Mixed into the command
// objects that need them; stateless.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/metadata/bool_operation_model.h"
#include "platform/path/path_ops.h"

class FolderLayer;
class LayerData;
class LayerProvider;
class SelectProvider;
class ShapeLayer;

class LayerMutatorMixin {
public:
    using LayerPtr = std::shared_ptr<LayerData>;
    using LayerList = std::vector<LayerPtr>;

    // Union, xor, difference and reverse difference of the selection. A combination the path
    // facility rejects leaves the board and the stacks as they were (error toast); false then.
    bool doBooleanOperation(PathOp operation, LayerProvider& provider, SelectProvider& selector);
    // Intersection of the selection; refused (error toast) for one shape alone.
    bool doBooleanIntersectOperation(PathOp operation, LayerProvider& provider, SelectProvider& selector);
    // The selection cut into the part only the bottom-most operand covers, the part all share and
    // the part the topmost adds (those that exist), selected, with one record.
    bool doLayerSegmentation(LayerProvider& provider, SelectProvider& selector);
    // The outline of the one selected layer rebuilt without self-crossings; false unless exactly
    // one layer is selected.
    bool doLayerRemoveCrossover(LayerProvider& provider, SelectProvider& selector);
    // The union of the layers as one shape (empty without an outline, and after the error toast
    // when the path facility rejects it). Marks the given shapes deleted: callers pass copies.
    LayerList getOperationModelMixin(const LayerList& layers);

    // The models of the selection (bottom-most first); none for an empty list. Shape operands get
    // the deleted flag. Throw PathOpsError when the path facility rejects a combination.
    std::optional<BoolOperationModel> _getBoolUnionOrXorOperationModel(const LayerList& layers, PathOp operation);
    std::optional<BoolOperationModel> _getBoolReverseOrDifferenceOperationModel(const LayerList& layers,
                                                                               PathOp operation);
    std::optional<BoolOperationModel> _getBoolIntersectOperationModel(const LayerList& layers, PathOp operation);
    // The union of the container's visible outlines as a folder holding one shape; none without one.
    std::shared_ptr<FolderLayer> _doUnionBooleanOperation(FolderLayer& container, PathOp operation,
                                                          const std::optional<PathStyle>& style);
    // The result layer of the model: a new top-level shape whose fill and stroke share one colour.
    std::shared_ptr<ShapeLayer> _getFolderOfOperationModel(const std::optional<BoolOperationModel>& model);

private:
    // Builds models with `build`; a rejection by the path facility restores the flags of the
    // layers and ends in an error toast (false).
    bool buildAll(const LayerList& layers, const std::function<void()>& build);
    bool run(PathOp operation, LayerProvider& provider, SelectProvider& selector, bool intersect);
};
