#pragma once
// The design page, tab 0 of the main window. Bottom to top: the centre tour anchor; the main row
// (the 70-px left tool bar column, the top tool bar over the board area); the zoom control over
// the canvas's lower left; the output page while the output session is on. The page and its
// controllers live as long as the main window, whichever tab is shown.
#include <QPointer>
#include <QWidget>

class BasicToolBarWidget;
class DesignBoardWidget;
class DesignShellController;
class LayerToolBarWidget;
class OutputConfigView;
class QGridLayout;
class ZoomActionButton;

class DesignShellWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeftColumnWidth = 70;
    static constexpr int kZoomLeft = 140;
    static constexpr int kZoomBottom = 20;

    explicit DesignShellWidget(QWidget* parent = nullptr);
    ~DesignShellWidget() override;

    DesignShellController* controller() const;
    QWidget* tourAnchor() const { return _anchor; }
    QWidget* leftColumn() const { return _leftColumn; }
    BasicToolBarWidget* leftToolBar() const { return _leftToolBar; }
    LayerToolBarWidget* topToolBar() const { return _topToolBar; }
    DesignBoardWidget* board() const { return _board; }
    ZoomActionButton* zoomButton() const { return _zoom; }
    // Null outside the output session.
    OutputConfigView* outputOverlay() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void rebuildZoom();
    void rebuildOutput();

    QPointer<DesignShellController> _controller;
    QGridLayout* _stack = nullptr;
    QWidget* _anchor = nullptr;
    QWidget* _leftColumn = nullptr;
    BasicToolBarWidget* _leftToolBar = nullptr;
    LayerToolBarWidget* _topToolBar = nullptr;
    DesignBoardWidget* _board = nullptr;
    ZoomActionButton* _zoom = nullptr;
    QPointer<OutputConfigView> _output;
    bool _ready = false;
};
