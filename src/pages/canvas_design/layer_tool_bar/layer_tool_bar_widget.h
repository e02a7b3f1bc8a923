#pragma once
// The top tool bar over the board area: 60 px high, its action groups scrolling in a row, and MAKE
// fixed at the right end calling the design page's make callback.
#include <QWidget>
#include <functional>

class QPushButton;

class LayerToolBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit LayerToolBarWidget(std::function<void()> onMake, QWidget* parent = nullptr);

    QPushButton* makeButton() const { return _make; }

private:
    std::function<void()> _onMake;
    QPushButton* _make = nullptr;
};
