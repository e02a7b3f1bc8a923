#pragma once
// Tool handler: the select tool: every session without a tool of its own.
#include "core/tool_handler/layer_handler.h"

class SelectToolHandler : public LayerHandler {};
