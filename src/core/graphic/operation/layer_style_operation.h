#pragma once
// Colour and style of the selection. The dispatcher's row calls it; the body arrives with the style
// operations.
#include <QtGlobal>

#include "core/graphic/common/layer_mixin.h"

class LayerStyleOperation : public LayerMixin {
public:
    // `color` is 32-bit ARGB.
    void updatePathStyleColor(quint32 color, bool shouldFillColor);
};
