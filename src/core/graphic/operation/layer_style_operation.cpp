#include "core/graphic/operation/layer_style_operation.h"

void LayerStyleOperation::updatePathStyleColor(quint32, bool) {}
