#pragma once
// Boolean combination of the selected layers (union, intersect, xor, difference, reverse
// difference) on the current board. Stateless: one object per command.
#include "core/event/event_enums.h"
#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/common/layer_mutator_mixin.h"

class LayerBooleanOperation : public LayerMixin, public LayerMutatorMixin {
public:
    // Positions 0 to 4; any other value does nothing.
    void doLayerBool(NVLayerBoolean boolean);
    void doBoolOperation(PathOp operation);
};
