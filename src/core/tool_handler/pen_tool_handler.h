#pragma once
// Tool handler: draws a path of straight and curved segments by clicks.
#include "core/tool_handler/layer_handler.h"

class PenToolHandler : public LayerHandler {};
