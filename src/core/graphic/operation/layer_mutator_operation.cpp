#include "core/graphic/operation/layer_mutator_operation.h"

void LayerMutatorOperation::doMirror(NVLayerMirror) {}
void LayerMutatorOperation::doLayerBool(NVLayerBoolean) {}
void LayerMutatorOperation::layerArrange(const LayerList&, NVLayerArrange) {}
void LayerMutatorOperation::doDeleteLayer(const LayerList&) {}
void LayerMutatorOperation::doUnionGroup() {}
void LayerMutatorOperation::doUngroup() {}
