#pragma once
// Structure edits of the selection: mirror, split and segmentation, z-order, delete, group and
// ungroup. The dispatcher's rows call these; their bodies arrive with those edits.
#include "core/event/event_enums.h"
#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/layer_data.h"

class LayerMutatorOperation : public LayerMixin {
public:
    void doMirror(NVLayerMirror mirror);
    void doLayerBool(NVLayerBoolean boolean);
    void layerArrange(const LayerList& layers, NVLayerArrange arrange);
    void doDeleteLayer(const LayerList& layers);
    void doUnionGroup();
    void doUngroup();
};
