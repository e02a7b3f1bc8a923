#pragma once
// Tool handler: draws a basic shape by dragging.
#include "core/tool_handler/layer_handler.h"

class ShapeToolHandler : public LayerHandler {};
