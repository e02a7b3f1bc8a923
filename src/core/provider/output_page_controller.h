#pragma once
// What the output state needs of the open output page: its work mode and its rebuild. The page's
// controller (OutputConfigController) derives from this and is registered under this type in the
// controller registry while the page is shown, so the core state finds it without the page code.
#include <QString>

#include "core/utils/contants.h"
#include "platform/screen_controller.h"

class OutputPageController : public ScreenController {
public:
    using ScreenController::ScreenController;

    // The page's rebuild id ("output_iew" is the id the page has always used).
    static inline const QString kOutputViewId = QStringLiteral("output_iew");

    OutputWorkMode workMode = OutputWorkMode::cutting;

    // What the page shows changed under it (a machine came or went, a mode or step changed): the
    // page settles what follows from that, then rebuilds.
    virtual void pageStateChanged() { update({kOutputViewId}); }
};
