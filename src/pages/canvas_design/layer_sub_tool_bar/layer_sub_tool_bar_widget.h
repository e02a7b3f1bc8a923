#pragma once
// The text sub bar under the top tool bar, shown while a text layer is selected. It creates and
// registers its controller on its first build and removes it when it goes.
#include <QPointer>
#include <QWidget>

class LayerSubToolBarController;

class LayerSubToolBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;

    explicit LayerSubToolBarWidget(QWidget* parent = nullptr);
    ~LayerSubToolBarWidget() override;

    LayerSubToolBarController* controller() const;

private:
    QPointer<LayerSubToolBarController> _controller;
};
