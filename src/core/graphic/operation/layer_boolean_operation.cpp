#include "core/graphic/operation/layer_boolean_operation.h"

void LayerBooleanOperation::doLayerBool(NVLayerBoolean) {}
