#pragma once
// Tool handler: the hand tool: dragging pans the canvas.
#include "core/tool_handler/layer_handler.h"

class DragToolHandler : public LayerHandler {};
