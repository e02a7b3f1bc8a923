#pragma once
// Tool handler: edits the nodes of one shape. A press shows the shape's nodes and picks those
// under the pointer, a drag moves them and reshapes the path; the select tool's release records
// the drag as one undo step. A press on text or on nothing returns to the select tool.
#include "core/tool_handler/layer_handler.h"

class AnchorPointToolHandler : public LayerHandler {
public:
    void onPointerDown(const PointerEvent& event) override;
    void onPointerMove(const PointerEvent& event) override;
};
