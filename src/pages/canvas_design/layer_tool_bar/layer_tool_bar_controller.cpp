#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"

void LayerToolBarController::onLayerXYTapOutside() {}
void LayerToolBarController::onLayerWHTapOutside() {}
void LayerToolBarController::onLayerAngleTapOutside() {}
