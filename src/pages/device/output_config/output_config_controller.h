#pragma once
// The output page's controller. Shown pages find it by this type; the output state finds it by
// its core side, OutputPageController: `show` registers both, `close` removes both.
#include "core/provider/output_page_controller.h"

class OutputConfigController : public OutputPageController {
public:
    using OutputPageController::OutputPageController;

    bool isCutting() const { return workMode == OutputWorkMode::cutting; }

    void show(ControllerRegistry& registry = ControllerRegistry::instance()) {
        registry.put<OutputConfigController>(this);
        registry.put<OutputPageController>(this);
    }
    // The core entry is emptied rather than removed, so the close step runs once.
    void close(ControllerRegistry& registry = ControllerRegistry::instance()) {
        registry.put<OutputPageController>(nullptr);
        registry.remove<OutputConfigController>();
    }
};
