#pragma once
// The board area under the top tool bar: the text sub bar and its divider while a text is
// selected, the canvas view inside the drop target, and the layer panel over the canvas's
// top-right corner.
#include <QPointer>
#include <QWidget>

class DeskDropWidget;
class DesignBoardController;
class LayerSubToolBarWidget;
class LayerTreeView;
class MainCanvasWidget;
class QVBoxLayout;
class QWheelEvent;

class DesignBoardWidget : public QWidget {
    Q_OBJECT
public:
    explicit DesignBoardWidget(QWidget* parent = nullptr);
    ~DesignBoardWidget() override;

    DesignBoardController* controller() const;
    // Null while no text is selected.
    LayerSubToolBarWidget* subToolBar() const;
    QWidget* subToolBarDivider() const { return _subDivider.data(); }
    DeskDropWidget* deskDrop() const { return _drop; }
    MainCanvasWidget* canvas() const { return _canvas; }
    LayerTreeView* layerTree() const { return _layerTree; }

protected:
    void wheelEvent(QWheelEvent* e) override;

private:
    void rebuild();

    QPointer<DesignBoardController> _controller;
    QVBoxLayout* _column = nullptr;
    QPointer<LayerSubToolBarWidget> _subToolBar;
    QPointer<QWidget> _subDivider;
    DeskDropWidget* _drop = nullptr;
    MainCanvasWidget* _canvas = nullptr;
    LayerTreeView* _layerTree = nullptr;
};
