#include "pages/canvas_design/layer_tree/layer_tree_view.h"

LayerTreeView::LayerTreeView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("layerTreeView"));
    setFixedSize(0, 0);
}
