#pragma once
// Boolean combination of the selected shapes (union, intersect, xor, differences). The dispatcher's
// row calls it; the body arrives with the boolean operations.
#include "core/event/event_enums.h"
#include "core/graphic/common/layer_mixin.h"

class LayerBooleanOperation : public LayerMixin {
public:
    void doLayerBool(NVLayerBoolean boolean);
};
