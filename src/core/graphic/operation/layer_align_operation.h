#pragma once
// Alignment of the selection. The dispatcher's row calls it; the body arrives with alignment.
#include "core/event/event_enums.h"
#include "core/graphic/common/layer_mixin.h"

class LayerAlignOperation : public LayerMixin {
public:
    void doAlignment(NVLayerAlignment align);
};
