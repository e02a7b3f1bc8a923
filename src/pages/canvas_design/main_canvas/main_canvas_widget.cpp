#include "pages/canvas_design/main_canvas/main_canvas_widget.h"

MainCanvasWidget::MainCanvasWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainCanvas"));
}
