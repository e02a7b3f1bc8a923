/*
 * Lays out the output page, with the board and its overlaid scroll bars on the left and the
 * settings column with its tool bar on the right, and keeps it in step with the controller. The
 * view holds almost no state: the controller refreshes it by id, and rebuild reads the controller,
 * the device list and the output state again to decide which panels exist. The controller is
 * registered and initialised before the first rebuild, is told it is ready after the first show,
 * and is closed in the destructor once the panels are gone.
 */
#include "pages/device/output_config/output_config_view.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/application/application.h"
#include "core/device/device_manager.h"
#include "core/provider/output_provider.h"
#include "localization/i18n_event.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/main_canvas/canvas_common_paint.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/widgets/cutting_mode/cutting_mode_widget.h"
#include "pages/device/output_config/widgets/cutting_pad/cutting_pad_widget.h"
#include "pages/device/output_config/widgets/cutting_parameter/cutting_parameter_widget.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"
#include "pages/device/output_config/widgets/cutting_print/cutting_print_widget.h"
#include "pages/device/output_config/widgets/device_card/device_card_widget.h"
#include "platform/pointer_event.h"
#include "theme/theme_data.h"
#include "widgets/board_input/board_pointer_input.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/button/toggle_switch_button.h"

// The output board's painting and its pointer and gesture listener.
class _MainPainter : public QWidget {
public:
    // The opaque attribute stops Qt from erasing the widget before a paint, so paintEvent has to
    // draw a background each time. Mouse tracking delivers moves with no button held, which
    // hovering needs. Without a focus policy, a click on the board leaves the focus in the side
    // panel's field.
    _MainPainter(OutputConfigController* controller, QWidget* parent) : QWidget(parent), _controller(controller) {
        setObjectName(QStringLiteral("outputMainPainter"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_AcceptTouchEvents);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        _input.afterMouse = [this] { refreshCursor(); };
    }

    void refreshCursor() {
        if (!_controller) return;
        // With no cursor from the application the widget's own is removed, and it shows its
        // parent's again.
        if (const std::optional<QCursor> c = _controller->getMouseHoverCursor()) setCursor(*c);
        else unsetCursor();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter canvas(this);
        const QSizeF size(this->size());
        canvas.setClipRect(QRectF(QPointF(0, 0), size));
        // Save and restore enclose the drawing, so transforms or pens set by the board do not
        // outlast it. The background goes first because the board is painted over it.
        canvas.save();
        CanvasCommonPaint::drawBackground(canvas, size);
        if (_controller) _controller->paint(canvas, size);
        canvas.restore();
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (_controller) _controller->onCustomPainterLayoutBuild(QSizeF(size()));
    }
    // The input translator sees each event first. What it does not handle goes on to QWidget,
    // which is also how paintEvent and resizeEvent are reached.
    bool event(QEvent* e) override { return _input.handle(e) || QWidget::event(e); }

private:
    QPointer<OutputConfigController> _controller;
    // Initialised from the member above it; members are set up in the order of declaration, so
    // swapping the two would read the pointer before it exists.
    BoardPointerInput _input{_controller.data()};
};

// The order matters: the controller is registered and its onInit has prepared the output state
// before any panel is made, the refresh ids are bound when the widgets they touch exist, and the
// first rebuild comes last.
OutputConfigView::OutputConfigView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("outputConfigView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // One controller per visit, registered while the page is shown.
    _controller = new OutputConfigController(this);
    _controller->dialogContext = this;
    _controller->show();
    _controller->onInit();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _canvasArea = new QWidget(this);
    _canvasArea->setObjectName(QStringLiteral("outputCanvasArea"));
    // The canvas area has no layout, because the scroll bars lie over the board; its resize events
    // are caught through this filter and lead to layoutCanvas.
    _canvasArea->installEventFilter(this);
    row->addWidget(_canvasArea, 1);
    auto* painter = new _MainPainter(_controller, _canvasArea);
    _board = painter;
    _horizontal = BoardScrollBars::make(Qt::Horizontal, _canvasArea, QStringLiteral("outputAxisHorizontal"));
    _vertical = BoardScrollBars::make(Qt::Vertical, _canvasArea, QStringLiteral("outputAxisVertical"));
    _controller->attachScrollBars(_horizontal, _vertical);

    _side = new QWidget(this);
    _side->setObjectName(QStringLiteral("outputSidePanel"));
    _side->setFixedWidth(kSidePanelWidth);
    auto* sideColumn = new QVBoxLayout(_side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(0);
    _sideScroll = new QScrollArea(_side);
    _sideScroll->setObjectName(QStringLiteral("outputSideScroll"));
    _sideScroll->setFrameShape(QFrame::NoFrame);
    _sideScroll->setWidgetResizable(true);
    _sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(_sideScroll);
    content->setObjectName(QStringLiteral("outputSideContent"));
    _panels = new QVBoxLayout(content);
    _panels->setContentsMargins(20, 20, 20, 20);
    _panels->setSpacing(16);
    // The slot is a fixed anchor in the column: the device card lives inside it, and rebuild finds
    // the position of the switch and the panels from it.
    _deviceCardSlot = new QWidget(content);
    _deviceCardSlot->setObjectName(QStringLiteral("outputDeviceCardSlot"));
    _deviceCardSlot->setLayout(new QVBoxLayout);
    _deviceCardSlot->layout()->setContentsMargins(0, 0, 0, 0);
    _panels->addWidget(_deviceCardSlot);
    // The stretch stays last, since rebuild inserts everything ahead of it, and it keeps the
    // panels at the top when they are shorter than the column.
    _panels->addStretch(1);
    _sideScroll->setWidget(content);
    sideColumn->addWidget(_sideScroll, 1);
    auto* line = new QFrame(_side);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E5E6EB;"));
    sideColumn->addWidget(line);
    auto* bar = new QWidget(_side);
    bar->setObjectName(QStringLiteral("outputToolBar"));
    bar->setFixedHeight(72);
    _toolRow = new QHBoxLayout(bar);
    _toolRow->setContentsMargins(20, 14, 20, 14);
    _toolRow->setSpacing(16);
    _cancel = new RoundFillButton([] {}, StringExt::localString(QStringLiteral("CANCEL")), std::nullopt, std::nullopt,
                                  QSize(10000, 44), bar);
    _cancel->setObjectName(QStringLiteral("outputCancel"));
    _cancel->setCursor(Qt::PointingHandCursor);
    _cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The press is handled by this connection, and the callback given to the button's constructor
    // is empty.
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (_controller) _controller->onCancel();
    });
    _toolRow->addWidget(_cancel, 1);
    sideColumn->addWidget(bar);
    row->addWidget(_side);

    OutputConfigController* c = _controller;
    // These bindings are how the controller reaches the page: a state change runs rebuild, a
    // canvas change refreshes the cursor and repaints the board, and a pan or zoom gives both bars
    // their lengths again.
    c->registerRefresh(OutputConfigController::kOutputViewId, this, [this] { rebuild(); });
    c->registerRefresh(OutputConfigController::kMainPainter, painter, [painter] {
        painter->refreshCursor();
        painter->update();
    });
    c->registerRefresh(OutputConfigController::kAxisHorizontal, _horizontal, [this] { syncScrollBar(_horizontal); });
    c->registerRefresh(OutputConfigController::kAxisVertical, _vertical, [this] { syncScrollBar(_vertical); });
    _localeSubscription =
        eventBus().on<LocaleChangeEvent>([this](const std::shared_ptr<const LocaleChangeEvent>&) { retranslate(); });
    // Runs before onReady, so the colour groups are not collected yet; the refresh at the end of
    // the controller's ready step fills them in.
    rebuild();
}

void OutputConfigView::retranslate() {
    _cancel->setText(StringExt::localString(QStringLiteral("CANCEL")));
    // The switch and the panels read their texts at each rebuild and keep their state.
    rebuild();
    // The rebuild above leaves the add button alone when its live state has not changed, so the
    // new language needs a forced replacement.
    rebuildToolBar(true);
}

OutputConfigController* OutputConfigView::controller() const { return _controller.data(); }
// The button is replaced when its live state or the language changes, so ask for it again instead
// of keeping the pointer. The panel accessors give null while their panel is not on the page.
QPushButton* OutputConfigView::addToTaskButton() const { return _addToTask.data(); }
ToggleSwitchView* OutputConfigView::workModeSwitch() const { return _switch.data(); }
_CuttingLayersWidget* OutputConfigView::cuttingLayers() const { return _parameter ? _parameter->layers() : nullptr; }
_CuttingModeWidget* OutputConfigView::modePanel() const { return _mode.data(); }
_CuttingPrintWidget* OutputConfigView::printPanel() const { return _print.data(); }
_CuttingPadWidget* OutputConfigView::padPanel() const { return _pad.data(); }
_CuttingParameterWidget* OutputConfigView::parameterPanel() const { return _parameter.data(); }
_DeviceCardWidget* OutputConfigView::deviceCard() const { return _card.data(); }

OutputConfigView::~OutputConfigView() {
    // The panels go first: their hub callbacks and the controller's close must not meet half a page.
    delete _parameter.data();
    delete _pad.data();
    delete _print.data();
    delete _mode.data();
    delete _card.data();
    // Closing here takes the controller out of the registry while it is still alive; as a child of
    // the page it would otherwise be destroyed later with its entries in place.
    if (_controller) _controller->close();
}

void OutputConfigView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A page that is hidden and shown again must not get ready twice: the controller would append
    // the colour groups a second time.
    if (_ready) return;
    _ready = true;
    // After the first frame, as a route's ready step.
    QTimer::singleShot(0, _controller.data(), [c = _controller] {
        if (c) c->onReady();
    });
}

// Works with or without a page on screen. With none registered, a temporary controller does the
// job, without onInit or onReady, because onCancel relies on nothing they set up.
void OutputConfigView::cancelOutput() {
    if (auto* c = ControllerRegistry::instance().find<OutputConfigController>()) {
        c->onCancel();
        return;
    }
    OutputConfigController().onCancel();
}

bool OutputConfigView::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the base class result is returned, so the canvas area still gets
    // its resize.
    if (watched == _canvasArea && event->type() == QEvent::Resize) layoutCanvas();
    return QWidget::eventFilter(watched, event);
}

// The board fills the whole area and the bars lie on its edges. In an 800 x 600 area the vertical
// bar takes the full 600, and the horizontal one is 800 less one thickness, so the corner belongs
// to the vertical bar. The width is held at zero or more for an area narrower than a bar.
void OutputConfigView::layoutCanvas() {
    const int w = _canvasArea->width(), h = _canvasArea->height(), t = kScrollBarThickness;
    _board->setGeometry(0, 0, w, h);
    _horizontal->setGeometry(0, h - t, qMax(0, w - t), t);
    _vertical->setGeometry(w - t, 0, t, h);
    _horizontal->raise();
    _vertical->raise();
    // The page step and range come from each bar's own length, so they are set only after the
    // geometry.
    syncScrollBar(_horizontal);
    syncScrollBar(_vertical);
}

// The range is the board's length less the visible part: a space of 10808 with a view of 808 gives
// 0 to 10000 and a page step of 808. When the view is the longer one the range is 0 to 0 and there
// is nothing to scroll.
void OutputConfigView::syncScrollBar(QScrollBar* bar) {
    if (!_controller) return;
    const int view = bar->orientation() == Qt::Horizontal ? bar->width() : bar->height();
    const int space = int(std::lround(_controller->getAxisSpace()));
    // Giving the bar its lengths must not pan the board, even while it is pressed.
    const QSignalBlocker quiet(bar);
    bar->setPageStep(qMax(1, view));
    bar->setSingleStep(20);
    bar->setRange(0, qMax(0, space - view));
    bar->update();
}

// Can be called at any time and any number of times: it compares what should be on the page with
// what is there, and creates, refreshes or removes only the difference. Without a controller it
// leaves the page as it is.
void OutputConfigView::rebuild() {
    OutputConfigController* c = _controller;
    if (!c) return;
    Application* app = Application::instance();
    const OutputProvider* hub = app ? app->outputProvider() : nullptr;
    const bool connected = !DeviceManager::instance().devices.isEmpty();
    const bool cutting = c->isCutting();

    QWidget* content = _sideScroll->widget();
    if (connected) {
        const std::vector<_CuttingTypeEntry> entries = {
            {OutputWorkMode::cutting, StringExt::localString(QStringLiteral("CUT"))},
            {OutputWorkMode::drawing, StringExt::localString(QStringLiteral("DRAW"))}};
        // The callback holds a guarded pointer, so a switch that outlives the controller does
        // nothing.
        const QPointer<OutputConfigController> pc(c);
        const auto onChanged = [pc](const _CuttingTypeEntry& e) {
            if (pc) pc->updateOutputWorkMode(e.value);
        };
        if (_switch) {
            // The labels in the language of the moment; the chosen mode stays.
            static_cast<ToggleSwitchButton<OutputWorkMode>*>(_switch.data())->rebuild(entries, entries.front(), onChanged);
        } else {
            auto* sw = new ToggleSwitchButton<OutputWorkMode>(
                entries, entries.front(), onChanged, ToggleSwitchView::Geometry{kSidePanelWidth - 40, 42, 21, 2}, content);
            sw->setObjectName(QStringLiteral("outputWorkModeSwitch"));
            sw->setFixedHeight(42);
            _switch = sw;
            _panels->insertWidget(_panels->indexOf(_deviceCardSlot) + 1, sw);
            sw->show();
        }
    } else if (!connected && _switch) {
        // The guarded pointer becomes null with the deletion, so the position worked out further
        // down falls back to the device card slot.
        delete _switch.data();
    }
    if (!_card) {
        _card = new _DeviceCardWidget(_deviceCardSlot);
        _deviceCardSlot->layout()->addWidget(_card);
    } else {
        _card->update();
    }
    // Each panel is kept while it stays shown (refreshed in place, so a field keeps its focus) and
    // destroyed with its state when it goes.
    const bool showMode = connected && cutting;
    // The print panel belongs to cutting modes other than the ordinary one, and stays away while
    // there is no output state to ask.
    const bool showPrint = connected && cutting && hub && !hub->isOrdinaryCutting();
    const bool showSteps = c->colorGroupsShown();
    // Generic because the panels are of different types held in guarded pointers; `make` runs only
    // when a panel is wanted and missing, so a kept panel costs one update.
    auto keep = [&](auto& panel, bool show, auto make) {
        if (show && !panel) {
            panel = make();
        } else if (!show && panel) {
            panel->hide();
            _panels->removeWidget(panel);
            // Deletion is deferred because the rebuild can come from a press inside this very
            // panel. It is hidden and taken out of the layout at once, and the pointer is cleared
            // so that the next rebuild makes a fresh one.
            panel->deleteLater();
            panel = nullptr;
        } else if (panel) {
            panel->update();
        }
    };
    keep(_mode, showMode, [&] { return new _CuttingModeWidget(content); });
    keep(_print, showPrint, [&] { return new _CuttingPrintWidget(content); });
    keep(_pad, showSteps, [&] { return new _CuttingPadWidget(content); });
    keep(_parameter, showSteps, [&] { return new _CuttingParameterWidget(content); });
    // Panels follow the switch, or the card slot when there is no switch. With the slot at 0 and
    // the switch at 1, the first panel goes to 2; without a switch it goes to 1.
    int at = _panels->indexOf(_switch ? static_cast<QWidget*>(_switch.data()) : _deviceCardSlot) + 1;
    for (QWidget* w : std::initializer_list<QWidget*>{_mode, _print, _pad, _parameter}) {
        if (!w) continue;
        // Taking each panel out and putting it back keeps the order mode, print, pad, parameter
        // whatever order they were created in. A mode panel that appears when pad and parameter
        // are already there still lands before them.
        _panels->removeWidget(w);
        _panels->insertWidget(at++, w);
        w->show();
    }
    rebuildToolBar();
    syncScrollBar(_horizontal);
    syncScrollBar(_vertical);
    _board->update();
}

// The button is replaced rather than changed, and only when its live state differs from the last
// one or `force` is set, so frequent rebuilds normally leave it alone.
void OutputConfigView::rebuildToolBar(bool force) {
    const bool live = _controller && _controller->addToTaskEnabled();
    if (_addToTask && live == _addToTaskLive && !force) return;
    _addToTaskLive = live;
    const QColor primary = kLightThemeData().primaryColor;
    QColor fill = primary;
    if (!live) fill.setAlphaF(0.4);
    TextStyle text;
    text.color = Qt::white;
    text.fontSize = 14;
    text.fontWeight = 600;
    const QPointer<OutputConfigController> pc(_controller);
    auto* button = new RoundFillButton(
        [pc] {
            // Faded, a press does nothing.
            if (pc && pc->addToTaskEnabled()) pc->addToCutTaskList();
        },
        StringExt::localString(QStringLiteral("ADD_TO_TASK")), text, fill, QSize(10000, 44));
    button->setObjectName(QStringLiteral("outputAddToTask"));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (_addToTask) {
        _toolRow->replaceWidget(_addToTask, button);
        // The old one may be in the middle of its own press.
        _addToTask->hide();
        _addToTask->deleteLater();
    } else {
        // The first button gets the same stretch as the cancel button, so the two share the bar's
        // width equally.
        _toolRow->addWidget(button, 1);
    }
    // The button is created without a parent and gets one from the layout, so it is shown only
    // now; shown earlier it would open as a window of its own.
    button->show();
    _addToTask = button;
}
