#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"

void LayerSubToolBarController::onTextFontSizeTap() {}
void LayerSubToolBarController::onTextFontSpaceTap() {}
void LayerSubToolBarController::onTextFontLineSpaceTap() {}
