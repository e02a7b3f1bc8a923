#include "pages/material/material_new_widget.h"

#include "pages/page_placeholder.h"

MaterialNewWidget::MaterialNewWidget(MaterialNewController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    if (controller) ControllerRegistry::instance().put<MaterialNewController>(controller);
    buildPagePlaceholder(this, QStringLiteral("MATERIAL_LIBRARY"));
}

MaterialNewWidget::~MaterialNewWidget() {
    auto& registry = ControllerRegistry::instance();
    if (_controller && registry.find<MaterialNewController>() == _controller) {
        // The page closes its controller itself; only the entry goes here.
        registry.put<MaterialNewController>(nullptr);
    }
}
