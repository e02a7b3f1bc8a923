#include "core/graphic/operation/layer_align_operation.h"

void LayerAlignOperation::doAlignment(NVLayerAlignment) {}
