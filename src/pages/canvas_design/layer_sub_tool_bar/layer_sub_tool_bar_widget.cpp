#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"

#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"
#include "platform/screen_controller.h"

LayerSubToolBarWidget::LayerSubToolBarWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("layerSubToolBar"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    _controller = new LayerSubToolBarController(this);
    ControllerRegistry::instance().put(_controller.data());
    _controller->onInit();
}

LayerSubToolBarController* LayerSubToolBarWidget::controller() const { return _controller.data(); }

LayerSubToolBarWidget::~LayerSubToolBarWidget() {
    auto& registry = ControllerRegistry::instance();
    if (_controller && registry.find<LayerSubToolBarController>() == _controller) registry.remove<LayerSubToolBarController>();
}
