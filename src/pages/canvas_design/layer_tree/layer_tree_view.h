#pragma once
// The layer tree panel over the top-right corner of the canvas.
#include <QWidget>

class LayerTreeView : public QWidget {
    Q_OBJECT
public:
    explicit LayerTreeView(QWidget* parent = nullptr);
};
