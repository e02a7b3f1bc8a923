#pragma once
// Tool handler: edits the nodes of one shape.
#include "core/tool_handler/layer_handler.h"

class AnchorPointToolHandler : public LayerHandler {};
