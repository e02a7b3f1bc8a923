#pragma once
// The text sub bar's controller: the canvas view commits the typed font size and spacings through
// it before a press reaches the tool, while a text layer is selected.
#include "platform/screen_controller.h"

class LayerSubToolBarController : public ScreenController {
    Q_OBJECT
public:
    using ScreenController::ScreenController;

    virtual void onTextFontSizeTap();
    virtual void onTextFontSpaceTap();
    virtual void onTextFontLineSpaceTap();
};
