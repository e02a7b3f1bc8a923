#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_widget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "localization/string_ext.h"

QString BasicToolBarWidget::labelKey(LeftToolBarAction action) {
    switch (action) {
        case LeftToolBarAction::drawShapes: return QStringLiteral("PATTERN");
        case LeftToolBarAction::insertShapes: return QStringLiteral("SHAPE");
        case LeftToolBarAction::text: return QStringLiteral("TEXT");
        case LeftToolBarAction::pen: return QStringLiteral("DRAWING_FUNCTION_PEN");
        case LeftToolBarAction::upload: return QStringLiteral("UPLOAD");
        case LeftToolBarAction::ai: return QStringLiteral("AI_GRAPHIC_ASSISTANT");
    }
    return {};
}

BasicToolBarWidget::BasicToolBarWidget(std::vector<LeftToolBarAction> leftToolList, QWidget* parent)
    : QWidget(parent), _list(std::move(leftToolList)) {
    setObjectName(QStringLiteral("basicToolBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(4);
    for (LeftToolBarAction action : _list) {
        auto* row = new QLabel(StringExt::localString(labelKey(action)), this);
        row->setObjectName(QStringLiteral("leftToolItem"));
        row->setAlignment(Qt::AlignCenter);
        row->setWordWrap(true);
        row->setFixedHeight(56);
        row->setStyleSheet(QStringLiteral("color:#3D4047;font-size:12px;"));
        column->addWidget(row);
    }
    column->addStretch(1);
}
