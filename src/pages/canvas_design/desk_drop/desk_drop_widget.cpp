#include "pages/canvas_design/desk_drop/desk_drop_widget.h"

#include <QVBoxLayout>

DeskDropWidget::DeskDropWidget(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    setObjectName(QStringLiteral("deskDrop"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}
