#include "pages/canvas_design/text_field/custom_text_field_widget.h"

CustomTextFieldWidget::CustomTextFieldWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customTextField"));
    setFocusPolicy(Qt::NoFocus);
    setVisible(false);
}
