#pragma once
// The top tool bar's controller. The canvas view finds it in the controller registry: before a
// press reaches the tool it commits what was typed into the position, size and angle inputs, and
// it paints the board with the bar's view style.
#include <optional>

#include "core/graphic/layer/layer_data.h"
#include "platform/screen_controller.h"

class LayerToolBarController : public ScreenController {
    Q_OBJECT
public:
    using ScreenController::ScreenController;

    // Commit a changed value, or clear the fields when nothing is selected.
    void onLayerXYTapOutside();
    void onLayerWHTapOutside();
    void onLayerAngleTapOutside();

    // The style the canvas paints the design board with: none for the fill view.
    std::optional<LayerOutlineStyle> viewStyle() const { return _viewStyle; }

private:
    std::optional<LayerOutlineStyle> _viewStyle;
};
