#pragma once
// Tool handler: a text edited in place on the canvas; a press on nothing ends the editing.
#include "core/tool_handler/layer_handler.h"

class TextToolHandler : public LayerHandler {
public:
    void onPointerDown(const PointerEvent& event) override;
};
