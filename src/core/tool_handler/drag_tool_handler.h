#pragma once
// Tool handler: the hand tool: dragging pans the canvas; the release returns to the select tool.
#include "core/tool_handler/layer_handler.h"

class DragToolHandler : public LayerHandler {
public:
    void onPointerMove(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
};
