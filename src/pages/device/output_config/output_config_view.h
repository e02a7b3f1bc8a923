#pragma once
// The output page laid over the design page during the output session. Left: the output board (the
// design on the cutting mat) with two scroll bars. Right: a 548-wide side panel with the machine
// card's slot, the CUT/DRAW switch and the settings panels (shown only with a connected machine),
// and under a line the fixed tool bar with CANCEL and ADD_TO_TASK.
//
// The view creates and registers its controller on its first build and closes it when it goes.
// A rebuild refreshes the panels that stay shown in place; a panel that stops being shown is
// destroyed with its state.
#include <QPointer>
#include <QWidget>

#include "platform/event_bus.h"

class OutputConfigController;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;
class ToggleSwitchView;
class _CuttingLayersWidget;
class _CuttingModeWidget;
class _CuttingPadWidget;
class _CuttingParameterWidget;
class _CuttingPrintWidget;
class _DeviceCardWidget;

class OutputConfigView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidePanelWidth = 548;
    static constexpr int kScrollBarThickness = 12;

    explicit OutputConfigView(QWidget* parent = nullptr);
    ~OutputConfigView() override;

    OutputConfigController* controller() const;
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* addToTaskButton() const;
    QWidget* boardView() const { return _board; }
    QScrollBar* horizontalScrollBar() const { return _horizontal; }
    QScrollBar* verticalScrollBar() const { return _vertical; }
    QWidget* sidePanel() const { return _side; }
    // The machine card's place (the output panels fill it).
    QWidget* deviceCardSlot() const { return _deviceCardSlot; }
    // Shown only with a connected machine; null otherwise.
    ToggleSwitchView* workModeSwitch() const;
    _CuttingLayersWidget* cuttingLayers() const;
    // The step panels; null while not shown.
    _CuttingModeWidget* modePanel() const;
    _CuttingPrintWidget* printPanel() const;
    _CuttingPadWidget* padPanel() const;
    _CuttingParameterWidget* parameterPanel() const;
    _DeviceCardWidget* deviceCard() const;

    // What the cancel button does.
    static void cancelOutput();

    // Rebuilds the page ("output_iew").
    void rebuild();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutCanvas();
    void syncScrollBar(QScrollBar* bar);
    void rebuildToolBar(bool force = false);
    // A language change: the texts are set when the parts are made, so the parts are made again.
    void retranslate();

    QPointer<OutputConfigController> _controller;
    bool _ready = false;
    QWidget* _canvasArea = nullptr;
    QWidget* _board = nullptr;
    QScrollBar* _horizontal = nullptr;
    QScrollBar* _vertical = nullptr;
    QWidget* _side = nullptr;
    QScrollArea* _sideScroll = nullptr;
    QVBoxLayout* _panels = nullptr;
    QWidget* _deviceCardSlot = nullptr;
    QPointer<ToggleSwitchView> _switch;
    QPointer<_CuttingModeWidget> _mode;
    QPointer<_CuttingPrintWidget> _print;
    QPointer<_CuttingPadWidget> _pad;
    QPointer<_CuttingParameterWidget> _parameter;
    QPointer<_DeviceCardWidget> _card;
    class QHBoxLayout* _toolRow = nullptr;
    QPushButton* _cancel = nullptr;
    QPointer<QPushButton> _addToTask;
    bool _addToTaskLive = false;
    EventSubscription _localeSubscription;
};
