#pragma once
// Alignment of the selection on one edge or centre line of its own bounding box, with its undo
// record. Stateless: one object per command.
#include "core/event/event_enums.h"
#include "core/graphic/common/layer_mixin.h"

class LayerAlignOperation : public LayerMixin {
public:
    // True when the layers were moved and the move recorded; false when the selection may not be
    // aligned (one shape alone) or has no bounds.
    bool doAlignment(NVLayerAlignment alignment);
};
