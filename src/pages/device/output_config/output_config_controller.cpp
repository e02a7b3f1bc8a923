/*
 * Drives one visit to the output page between the shared output state, the output board and the
 * widgets on screen. State changes end in pageStateChanged, which clears the selection if the
 * colour groups have just left the page and then refreshes the view by id. Pointer and gesture
 * input is passed on to the current tool handler, while dirty events from the bus come back as
 * repaints or scroll bar moves. onInit has to run before the panels are built, onReady once the
 * page is shown, and onClose undoes both.
 */
#include "pages/device/output_config/output_config_controller.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <typeinfo>

#include "core/application/application.h"
#include "core/device/device_manager.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/event_translate.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/painting_board/output_board.h"
#include "core/provider/output_provider.h"
#include "core/tool_handler/layer_handler.h"
#include "foundation/log/log.h"
#include "pages/device/cut_task/cut_task_list_view.h"
#include "pages/device/output_config/output_layer_handler.h"
#include "pages/device/output_config/widgets/cutting_mode/cutting_mode_widget.h"
#include "platform/pointer_event.h"
#include "widgets/modal_route/modal_route.h"

// Both seams get working defaults that can be replaced after construction. The dialog context is
// read when the task list is opened, not here, so the page can set it later.
OutputConfigController::OutputConfigController(QObject* parent) : OutputPageController(parent) {
    layerHandler = []() -> LayerHandler* {
        Application* app = Application::instance();
        return app ? &app->getLayerHandler() : nullptr;
    };
    showTaskList = [this](const std::optional<QString>& deviceId) {
        ModalRouteOptions o = kitDialogOptions();
        o.barrierDismissible = false;
        showKitDialog(dialogContext.data(), new CutTaskListView(deviceId), o);
    };
}

// Gives null when there is no application, so each caller tests the result before use.
OutputProvider* OutputConfigController::hub() const {
    Application* app = Application::instance();
    return app ? app->outputProvider() : nullptr;
}

OutputBoard* OutputConfigController::outputBoard() {
    Application* app = Application::instance();
    return app ? app->getTypeBoard<OutputBoard>() : nullptr;
}

// ---- lifecycle

void OutputConfigController::onInit() {
    OutputProvider* h = hub();
    if (!h) return;
    h->initParameter();
    h->outputPageClosed = false;
    Application* app = Application::instance();
    PaintingBoard* board = app ? app->boardCenter().getCurrentBoard(app->sessionCategory()) : nullptr;
    // Without a current board the lock is left unset rather than false. The channel follows the
    // work mode, "2" for cutting and "1" for drawing, and updateOutputWorkMode has to keep the
    // same mapping.
    h->cutArgs->scaleLocked = board ? std::optional<bool>(board->ratioLocked) : std::nullopt;
    h->cutArgs->channel = isCutting() ? QStringLiteral("2") : QStringLiteral("1");
}

// The subscription is made at once, but the heavier readyStep waits for the next pass of the event
// loop. The controller is the timer's context, so the step is dropped if the controller is
// destroyed first.
void OutputConfigController::onReady() {
    subscription = eventBus().on<DirtyEvent>([this](const std::shared_ptr<const DirtyEvent>& e) { onDirty(e); });
    QTimer::singleShot(0, this, [this] { readyStep(); });
}

// Does nothing unless the current session's board is an output board: no groups are collected, no
// machine is chosen and none of the cut pad or material calls are made.
void OutputConfigController::readyStep() {
    Application* app = Application::instance();
    OutputProvider* h = hub();
    if (!app || !h) return;
    auto* board = dynamic_cast<OutputBoard*>(app->boardCenter().getCurrentBoard(app->sessionCategory()));
    if (!board) return;
    if (board->outputFolder) board->outputFolder->boundingBox();
    // The groups are appended, not replaced, so this step must run once per visit; a second run
    // would list each colour twice.
    colorGroups.append(OutputLayerHandler::groupByLayerColor(board->outputFolder));
    Log::d(this, QStringLiteral("可切割的颜色图层有  ") + QString::number(colorGroups.size()) + QStringLiteral(" 个"));
    h->updateOutputWidget(OutputType::cutLayers);
    const QList<DeviceInfoModel>& devices = DeviceManager::instance().devices;
    // A machine chosen earlier is kept. Otherwise the first connected one is taken, and its id
    // goes into the cut arguments in the same step so that the two agree.
    if (!h->selectedDevice && !devices.isEmpty()) {
        h->selectedDevice = devices.first();
        h->cutArgs->deviceId = devices.first().deviceId;
    }
    h->getCutPadSize();
    h->getMaterialPattern();
    h->getMaterialBrands();
    h->getMaterialSize();
    pageStateChanged();
}

// The subscription is cancelled first, so no dirty event arrives while the rest is taken down. The
// closed flag is the counterpart of the one onInit clears, and it is set after the data is reset.
void OutputConfigController::onClose() {
    subscription.cancel();
    horizontalScrollController = nullptr;
    verticalScrollController = nullptr;
    if (OutputProvider* h = hub()) {
        h->resetData();
        h->outputPageClosed = true;
    }
    colorGroups.clear();
    hasSelectedLayer = false;
}

// ---- page state

void OutputConfigController::getHasSelectedLayer(bool value) {
    // The value is stored before the notifications, because the refresh they lead to reads it
    // through addToTaskEnabled to decide whether the add button is live.
    hasSelectedLayer = value;
    if (OutputProvider* h = hub()) h->updateOutputWidget(OutputType::cutParameter);
    pageStateChanged();
}

void OutputConfigController::onChangeCutMatSize() { pageStateChanged(); }

void OutputConfigController::updateOutputWorkMode(OutputWorkMode mode) {
    // Choosing the current mode again must stop here, or it would drop the user's selection.
    if (mode == workMode) return;
    // The mode is set before the selection is cleared, since getHasSelectedLayer already refreshes
    // the page and colorGroupsShown depends on the mode. The page is refreshed again at the end,
    // when the output state has caught up.
    workMode = mode;
    getHasSelectedLayer(false);
    if (OutputProvider* h = hub()) {
        h->cutArgs->channel = mode == OutputWorkMode::cutting ? QStringLiteral("2") : QStringLiteral("1");
        h->updateCutWorkMode();
        h->updateCutParameterType(CutParameterType::normal, false);
    }
    pageStateChanged();
}

bool OutputConfigController::addToTaskEnabled() const {
    const OutputProvider* h = hub();
    return hasSelectedLayer && h && h->selectedDevice.has_value();
}

// The cut mode counts only while cutting: in drawing mode a connected machine satisfies the first
// two terms even with no cut mode chosen.
bool OutputConfigController::colorGroupsShown() const {
    const OutputProvider* h = hub();
    const bool connected = !DeviceManager::instance().devices.isEmpty();
    return connected && (!isCutting() || (h && h->cutMode)) && OutputPanels::showPadAndParameter();
}

// Acts on the change from shown to hidden only. If the last machine disconnects, the stored flag
// is true and the new value false, so the selection is cleared once, before the view rebuilds;
// later calls while hidden just refresh. The flag starts false, so a page that opens without the
// list clears nothing.
void OutputConfigController::pageStateChanged() {
    const bool shown = colorGroupsShown();
    if (_colorGroupsShown && !shown) colorGroupsHidden();
    _colorGroupsShown = shown;
    update({kOutputViewId});
}

// The field is written directly on purpose: getHasSelectedLayer would call pageStateChanged while
// the stored flag is still true, and the two would call each other without end.
void OutputConfigController::colorGroupsHidden() {
    hasSelectedLayer = false;
    OutputBoard* board = outputBoard();
    if (!board) return;
    board->selectProvider->resetAll();
    board->redrawOverLayer({});
    eventBus().fireNew<CanvasDirtyEvent>();
}

// No task is built here; the request goes out as an output widget update of the handleSelectLayer
// type.
void OutputConfigController::addToCutTaskList() {
    if (OutputProvider* h = hub()) h->updateOutputWidget(OutputType::handleSelectLayer);
}

// Uses the application, the output state and the event bus but no member of the controller, so it
// also works on a temporary one that never had a page, as OutputConfigView::cancelOutput needs.
void OutputConfigController::onCancel() {
    Application* app = Application::instance();
    // The output board by its kind, never the current session's board: a trip to another tab
    // leaves a design session current while this page still shows.
    if (OutputBoard* board = outputBoard()) app->deleteCanvasBoardById(board->id);
    if (OutputProvider* h = hub()) h->printComplete = false;
    if (app) EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    eventBus().fireNew<DesignEditLayerOutputDirtyEvent>();
    eventBus().fireNew<CanvasDirtyEvent>();
}

// ---- the board

double OutputConfigController::getAxisSpace() const {
    // With no board, or a board without layer bounds, the default length stands in, so the scroll
    // bars have a range from the start.
    const OutputBoard* board = outputBoard();
    const std::optional<QRectF> bounds = board ? board->boardLayerBounds() : std::nullopt;
    return bounds ? bounds->width() : kDefaultAxisSpace;
}

void OutputConfigController::paint(QPainter& canvas, const QSizeF& size) const {
    if (OutputBoard* board = outputBoard()) board->paint(canvas, size);
}

std::optional<QCursor> OutputConfigController::getMouseHoverCursor() const {
    Application* app = Application::instance();
    return app ? app->getMouseHoverCursor() : std::nullopt;
}

// ---- routing

void OutputConfigController::onPointerDown(const PointerEvent& event) {
    // With no handler the event is dropped, here and in the other routing methods.
    if (LayerHandler* h = layerHandler()) h->onPointerDown(event);
}

void OutputConfigController::onPointerMove(const PointerEvent& event) {
    if (LayerHandler* h = layerHandler()) h->onPointerMove(event);
}

void OutputConfigController::onPointerUp(const PointerEvent& event) {
    if (LayerHandler* h = layerHandler()) h->onPointerUp(event);
}

void OutputConfigController::onPointerHover(const PointerEvent& event) {
    if (LayerHandler* h = layerHandler()) h->onPointerHover(event);
}

void OutputConfigController::onPointerPanZoomStart(const PointerPanZoomStartEvent& event) {
    if (LayerHandler* h = layerHandler()) h->onPointerPanZoomStart(event);
}

void OutputConfigController::onPointerPanZoomUpdate(const PointerPanZoomUpdateEvent& event) {
    if (LayerHandler* h = layerHandler()) h->onPointerPanZoomUpdate(event);
}

// Signals are the exception in the routing: they go through EventTranslate and not to the tool
// handler.
void OutputConfigController::onPointerSignal(const PointerEvent& event) { EventTranslate::translate(event); }

void OutputConfigController::onScaleStart(const ScaleStartDetails& details) {
    if (LayerHandler* h = layerHandler()) h->onScaleStart(details);
}

void OutputConfigController::onScaleUpdate(const ScaleUpdateDetails& details) {
    if (LayerHandler* h = layerHandler()) h->onScaleUpdate(details);
}

void OutputConfigController::onDoubleTapDown() {
    if (LayerHandler* h = layerHandler()) h->onDoubleTapDown();
}

// ---- notifications

void OutputConfigController::onDirty(const EventBus::Event& event) {
    // Compares the exact dynamic type, so an event class derived from one of these does not match
    // and needs its own test. Pan and zoom events refresh only the scroll bars here, not the board
    // painter.
    const std::type_info& type = typeid(*event);
    if (type == typeid(DesignEditDirtyEvent) || type == typeid(CanvasDirtyEvent)) {
        update({kMainPainter});
    } else if (type == typeid(CanvasPanZoomDirtyEvent)) {
        _updateScrollController();
        update({kAxisHorizontal, kAxisVertical});
    }
}

// ---- scroll bars

void OutputConfigController::attachScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
    horizontalScrollController = horizontal;
    verticalScrollController = vertical;
    // The dragging flag decides which side leads: while a bar is held it pans the board, and
    // otherwise the board moves the bars.
    BoardScrollBars::attach(
        this, horizontal, vertical, [this](bool on) { setScrollBarDragging(on); },
        [this](Qt::Orientation axis, int offset) { onScrolled(axis, offset); });
}

void OutputConfigController::onScrolled(Qt::Orientation axis, int offset) {
    // A bar also changes value when it is moved to follow the board; letting that through would
    // pan the board a second time.
    if (!isScrollBarDragging) return;
    if (LayerHandler* h = layerHandler()) h->panUpdate(axis, offset);
}

void OutputConfigController::_updateScrollController() {
    // While a bar is held, the pan it causes comes back as a dirty event; jumping then would pull
    // the bar from under the pointer.
    if (isScrollBarDragging) return;
    const OutputBoard* board = outputBoard();
    const std::optional<QRectF> bounds = board ? board->boardLayerBounds() : std::nullopt;
    if (!bounds) return;
    BoardScrollBars::jump(horizontalScrollController, verticalScrollController, *bounds, getAxisSpace());
}
