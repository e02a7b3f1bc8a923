#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "localization/string_ext.h"

LayerToolBarWidget::LayerToolBarWidget(std::function<void()> onMake, QWidget* parent)
    : QWidget(parent), _onMake(std::move(onMake)) {
    setObjectName(QStringLiteral("layerToolBar"));
    setFixedHeight(60);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->addStretch(1);
    _make = new QPushButton(StringExt::localString(QStringLiteral("MAKE")), this);
    _make->setObjectName(QStringLiteral("makeButton"));
    _make->setFixedSize(247, 40);
    connect(_make, &QPushButton::clicked, this, [this] {
        if (_onMake) _onMake();
    });
    row->addWidget(_make);
}
