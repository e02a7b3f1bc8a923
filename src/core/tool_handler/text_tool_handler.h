#pragma once
// Tool handler: a text edited in place on the canvas.
#include "core/tool_handler/layer_handler.h"

class TextToolHandler : public LayerHandler {};
