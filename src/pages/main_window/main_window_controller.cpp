#include "pages/main_window/main_window_controller.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "core/device/device_event.h"
#include "core/device/device_manager.h"
#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/event_translate.h"
#include "core/event/hardware_event.h"
#include "core/event/layer_tool_event.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/painting_board/output_board.h"
#include "core/provider/font_provider.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/manager/user_info.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/utils/public_util.h"
#include "localization/i18n_event.h"
#include "localization/string_ext.h"
#include "pages/guide/app_guide.h"
#include "pages/guide/guide_video_view.h"
#include "platform/mpv_video_player.h"
#include "pages/device/calibration/calibration_view.h"
#include "pages/device/connect/device_connect_widget.h"
#include "pages/device/cut_task/cut_task_list_view.h"
#include "pages/device/firmware/firmware_update_widget.h"
#include "pages/device/reset/reset_parameters.h"
#include "pages/device/testing/device_testing_view.h"
#include "pages/setting/about/about_view.h"
#include "pages/shortcut/shortcut_view.h"
#include "platform/page_navigator.h"
#include "platform/window_manager.h"
#include "widgets/modal_route/modal_route.h"

MainWindowController::MainWindowController(QObject* parent)
    : ScreenController(parent), tabHoverColors(QList<QColor>(kTabCount, QColor(Qt::transparent))) {
    dialogOpener = [](QWidget* context, QWidget* body) {
        ModalRouteOptions o = kitDialogOptions();
        o.barrierDismissible = false;
        showKitDialog(context, body, o);
    };
    commandPoster = [](const UserInterfaceEvent& e) { EventDispatcher::dispatch(e); };
    keyTranslator = [](const QKeyEvent* e, ShortcutReach reach) { return EventTranslate::translateKey(e, reach); };
    urlLauncher = [](const QString& url) { return PublicUtil::launchURL(url); };
    videoPlayers = MpvVideoPlayer::factory();
}

MainWindowController::~MainWindowController() {
    if (_filterInstalled) qApp->removeEventFilter(this);
    if (focusNode && !focusNode->parent()) delete focusNode.data();  // never adopted by a view
}

void MainWindowController::onInit() {
    if (_filterInstalled) return;  // a view built without a route initialised it already
    auto* node = new QWidget();
    node->setObjectName(QStringLiteral("mainWindowFocusNode"));
    node->setFocusPolicy(Qt::ClickFocus);
    focusNode = node;
    // Other screens reach the focus target through the registry (the canvas gives it the keys back).
    ControllerRegistry::instance().put<MainWindowController>(this);
    subscription = EventBus::instance().on<CommonToolBarEvent>(
        [this](const std::shared_ptr<const CommonToolBarEvent>& e) { onItemSelected(e->action); });
    _deviceSubscription = EventBus::instance().on<DeviceEvent>([this](const std::shared_ptr<const DeviceEvent>& e) {
        if (dynamic_cast<const DeviceConnectEvent*>(e.get()) || dynamic_cast<const DeviceDisConnectEvent*>(e.get())) {
            update({kMainWindowView});
        }
    });
    _localeSubscription = EventBus::instance().on<LocaleChangeEvent>(
        [this](const std::shared_ptr<const LocaleChangeEvent>&) { update({kMainWindowView, kNavigatorMenus, kTabItem}); });
    qApp->installEventFilter(this);
    _filterInstalled = true;
    ControllerRegistry::instance().put<MainWindowController>(this);
    QPointer<MainWindowController> self(this);
    DeviceManager::setMainWindowRefresh([self] {
        if (self) self->update({kMainWindowView});
    });
    UserInfoManager::instance().hooks.refreshMainWindow = [self](std::function<void()> done) {
        if (self) self->getUserInfo(std::move(done));
        else if (done) done();
    };
}

void MainWindowController::onReady() {
    setWindowMaxSize();
    fetchOnlineFonts();
    fetchDeviceList();
    getUserInfo();
    _tabConnection = connect(&tabIndex, &RxBase::changed, this, [this] { _onChangeTabViewListener(); });
    if (Application* app = Application::instance()) {
        _sessionListenerId = app->addSessionListener([this] { _onInterfaceSessionListener(); });
    }
}

void MainWindowController::onClose() {
    if (focusNode && !focusNode->parent()) delete focusNode.data();
    focusNode = nullptr;
    _release = {};  // a release still waiting for its pair goes nowhere
    subscription.cancel();
    _deviceSubscription.cancel();
    _localeSubscription.cancel();
    if (_filterInstalled) qApp->removeEventFilter(this);
    _filterInstalled = false;
    disconnect(_tabConnection);
    if (Application* app = Application::instance(); app && _sessionListenerId) {
        app->removeSessionListener(_sessionListenerId);
    }
    _sessionListenerId = 0;
    UserInfoManager::instance().hooks.refreshMainWindow = nullptr;
    DeviceManager::setMainWindowRefresh(nullptr);
}

// --- menus -------------------------------------------------------------------------------------

void MainWindowController::onItemSelected(int index, QWidget* ctx) {
    if (index < int(CommonToolAction::fileNew) || index > int(CommonToolAction::helpAbout)) return;
    switch (CommonToolAction(index)) {
    case CommonToolAction::fileNew: commandPoster(CreateCanvasBoardEvent()); break;
    case CommonToolAction::fileImport: commandPoster(UploadFileEvent()); break;
    case CommonToolAction::fileSave: commandPoster(LayerToolBarActionEvent(LayerToolBarAction::save)); break;
    case CommonToolAction::fileQuit: closeWindow(); break;
    case CommonToolAction::deviceConnect: openDialog(new DeviceConnectWidget(), ctx); break;
    case CommonToolAction::deviceOta: openDialog(new FirmwareUpdateWidget(), ctx); break;
    case CommonToolAction::deviceCalibration: openDialog(new CalibrationView(videoPlayers), ctx); break;
    case CommonToolAction::deviceReset: openDialog(new ResetParameters(), ctx); break;
    case CommonToolAction::deviceNewProductTest: openDialog(new DeviceTestingView(), ctx); break;
    case CommonToolAction::helpGuideDoc: AppGuide::startFromMenu(ctx ? ctx : context.data()); break;
    case CommonToolAction::helpGuideVideo: openDialog(GuideVideoView::dialog(videoPlayers), ctx); break;
    case CommonToolAction::helpGuideFunction: {
        const QString url = GlobalInstance::instance().textPreference(QString::fromLatin1(kHelpPageKey))
                                .value_or(QString::fromLatin1(kDefaultHelpPage));
        urlLauncher(url);
        break;
    }
    case CommonToolAction::helpShotCut: openDialog(new ShortcutView(), ctx); break;
    case CommonToolAction::helpAbout: openDialog(new AboutView(), ctx); break;
    }
}

void MainWindowController::openDialog(QWidget* body, QWidget* ctx) {
    QWidget* over = ctx ? ctx : context.data();
    if (!over && PageNavigator::current()) over = PageNavigator::current()->view();
    dialogOpener(over, body);
}

void MainWindowController::closeWindow() { WindowManager::instance().close(); }

void MainWindowController::_onMakingTaskPress(QWidget* ctx) {
    // No machine given: the dialog picks one (its controller marks the task list open).
    openDialog(new CutTaskListView(), ctx);
}

bool MainWindowController::isDesignSession() const {
    Application* app = Application::instance();
    if (!app) return true;
    return !(app->currentSessionType<MaterialLibraySession>() || app->currentSessionType<MySpaceSession>() ||
             app->currentSessionType<CanvasOutputSession>());
}

namespace {
ItemModel menuItem(CommonToolAction a, const char* key, std::optional<QString> shortcut = std::nullopt, bool enabled = true) {
    return {a, StringExt::localString(QString::fromLatin1(key)), std::move(shortcut), enabled};
}
}  // namespace

QList<ItemModel> MainWindowController::fileItems() const {
    const bool design = isDesignSession();
    return {menuItem(CommonToolAction::fileNew, "NEW", QStringLiteral("Ctrl + N"), design),
            menuItem(CommonToolAction::fileImport, "UPLOAD", QStringLiteral("Ctrl + I"), design),
            menuItem(CommonToolAction::fileSave, "SAVE", QStringLiteral("Ctrl + S"), design),
            menuItem(CommonToolAction::fileQuit, "EXIT", QStringLiteral("Ctrl + Q"))};
}

QList<ItemModel> MainWindowController::deviceItems() const {
    return {menuItem(CommonToolAction::deviceConnect, "DEVICE_CONNECTION"),
            menuItem(CommonToolAction::deviceNewProductTest, "NEW_DEVICE_TEST"),
            menuItem(CommonToolAction::deviceOta, "FIRMWARE_UPDATE"),
            menuItem(CommonToolAction::deviceCalibration, "MACHINE_CALIBRATION"),
            menuItem(CommonToolAction::deviceReset, "RESET_MACHINE_PARAMETERS")};
}

QList<ItemModel> MainWindowController::helpItems() const {
    return {menuItem(CommonToolAction::helpGuideDoc, "BEGINNER_GUIDE", std::nullopt, isDesignSession()),
            menuItem(CommonToolAction::helpGuideVideo, "QUICK_STARTER_VIDEO"),
            menuItem(CommonToolAction::helpGuideFunction, "APP_TUTORIAL_HELP"),
            menuItem(CommonToolAction::helpShotCut, "SHORTCUT_KEY")};
}

// --- fetches and the first show -----------------------------------------------------------------

void MainWindowController::getUserInfo(std::function<void()> done) {
    QPointer<MainWindowController> self(this);
    UserInfoManager::instance().getUserInfo(
        [self, done = std::move(done)](UserInfo* info) {
            if (self) {
                self->userInfo = info ? std::make_shared<const UserInfo>(*info) : nullptr;
                self->update({kMainWindowView});
            }
            if (done) done();
        },
        UserInfoUpadteType::meum);
}

void MainWindowController::fetchDeviceList(std::function<void()> done) {
    HttpClient::instance().get(HttpApi::get_device_info(), this, [done = std::move(done)](HttpResult r) {
        std::optional<DeviceTypeResponseModel> answer;
        r.decode([&](const auto& j) { answer = DeviceTypeResponseModel{}.fromJson(j); });
        if (r.ok && answer && answer->code == QLatin1String("200") && answer->data) {
            DeviceManager::instance().deviceTypes = *answer->data;
        }
        if (done) done();
    });
}

void MainWindowController::fetchOnlineFonts(std::function<void()> done) {
    Application* app = Application::instance();
    if (app && app->fontProvider()) app->fontProvider()->fetchOnlineFonts(std::move(done));
    else if (done) done();
}

void MainWindowController::setWindowMaxSize() {
    WindowManager& wm = WindowManager::instance();
    wm.setMinimumSize(QSize(kMinWidth, kMinHeight));
    wm.setNormalTitleBar();
    wm.show();
    wm.focus();
    wm.setResizable(true);
    wm.center();
    if (!wm.isMaximized()) wm.maximize();
}

// --- tabs and sessions ---------------------------------------------------------------------------

void MainWindowController::selectTab(int index) {
    if (index < 0 || index >= kTabCount) return;
    tabIndex.set(index);
    update({kTabItem});
}

void MainWindowController::setTabHover(int index, bool hovered) {
    if (index < 0 || index >= kTabCount) return;
    const QColor c = hovered ? QColor::fromRgba(kTabHoverColor) : QColor(Qt::transparent);
    if (tabHoverColors.value()[index] == c) return;
    tabHoverColors.update([&](QList<QColor>& l) { l[index] = c; });
    update({kTabItem});
}

std::shared_ptr<UserInterfaceSession> MainWindowController::designTabSession() {
    // The output page stays over the design page until its CANCEL removes the output board: back
    // on this tab, its pointer and keys must reach the output board, not the design under it.
    Application* app = Application::instance();
    if (app && app->getTypeBoard<OutputBoard>()) return std::make_shared<CanvasOutputSession>();
    return std::make_shared<SelectToolSession>(SelectorTarget::folder);
}

void MainWindowController::_onChangeTabViewListener() {
    const int index = tabIndex.value();
    Log::d(this, QStringLiteral("onReady() index:") + QString::number(index));
    std::shared_ptr<UserInterfaceSession> session;
    switch (index) {
    case 0: session = designTabSession(); break;
    case 1: session = std::make_shared<MaterialLibraySession>(); break;
    case 2: session = std::make_shared<MySpaceSession>(); break;
    default: break;
    }
    if (session) commandPoster(UserSessionEvent(session));
    update({kTabItem});
}

void MainWindowController::_onInterfaceSessionListener() {
    QTimer::singleShot(kMenuRefreshDelayMs, this, [this] { update({kNavigatorMenus}); });
}

// --- the keyboard route --------------------------------------------------------------------------

bool MainWindowController::keysBlockedBySession() const {
    Application* app = Application::instance();
    if (!app) return false;
    return app->currentSessionType<CanvasOutputSession>() || app->currentSessionType<LayerSaveSession>() ||
           app->currentSessionType<ContourOffsetSession>() || app->currentSessionType<AiDrawingSession>() ||
           app->currentSessionType<LayerChangeColorSession>() || app->currentSessionType<TextFontSelectSession>() ||
           app->currentSessionType<FeedBackSession>() || app->currentSessionType<EditUserInfoSession>();
}

ShortcutReach MainWindowController::shortcutReach() const {
    if (LayerCommonOperation::isPicking()) return ShortcutReach::none;
    return designInView() ? ShortcutReach::all : ShortcutReach::window;
}

bool MainWindowController::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Input from the window system reaches the window before its focused widget, and the
        // window's set of held keys takes it in there: a release still waiting for its pair goes
        // to the shortcuts first, with the keys held as it left them.
        if (watched->isWindowType()) {
            if (!completesRepeat(*key)) settleRelease();
            return false;
        }
        return routeKey(watched, key);
    }
    case QEvent::MouseButtonPress: routePress(watched); break;
    default: break;
    }
    return false;
}

namespace {

// An item view tells whether it has an editor open only to its subclasses: the protected getter is
// reached through this one, of which no object is ever made.
class ItemViewState : public QAbstractItemView {
public:
    static bool editing(const QAbstractItemView* view) {
        return (view->*(&ItemViewState::state))() == QAbstractItemView::EditingState;
    }
};

// Whether the focused widget is one the user types into, judged by what kind of widget it is, so
// that any field keeps its keys whoever made it. A button, a list or a scroll area keeps none.
bool takesTyping(const QWidget* w) {
    // An editor an item view opened, whatever widget its delegate made (a combo box to pick from
    // too): it lies in the view's viewport.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        const auto* view = qobject_cast<const QAbstractItemView*>(p->parentWidget());
        if (view && view->viewport() == p && ItemViewState::editing(view)) return true;
    }
    // A view with an editor open, or one that opens an editor on its current cell at any key.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        return ItemViewState::editing(view) || (view->editTriggers().testFlag(QAbstractItemView::AnyKeyPressed) &&
                                                view->currentIndex().flags().testFlag(Qt::ItemIsEditable));
    }
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (const auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
    return false;
}

// Whether a focused control that takes no typing uses `key` itself: a drop-down, a slider, a list
// or a spin box moves through its values with the arrows, the Page keys, Home and End, and opens
// or picks with Space and Return. Any other key (Delete, a tool letter, Ctrl+Z) it leaves to the
// shortcuts; a button or a scroll area uses none of them.
bool usesKey(const QWidget* w, int key) {
    const bool picksValues = qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
                             qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
    if (!picksValues) return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    default: return false;
    }
}

// Whether `event` is of the key `key` with `scanCode`: the physical key when both know it (Shift
// let go mid-hold turns a held } into ]).
bool sameKey(int key, quint32 scanCode, const QKeyEvent& event) {
    if (scanCode != 0 && event.nativeScanCode() != 0) return scanCode == event.nativeScanCode();
    return key == event.key();
}

}  // namespace

// The one place that decides where a key of the main window goes: to the focused control, or to
// the shortcuts, never to both.
bool MainWindowController::routeKey(QObject* watched, QKeyEvent* event) {
    if (!focusNode || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // The window's own focused widget: the window hands it the keys also while the application
    // has no focus, as after a dialog closed with no window manager handing the keyboard back.
    QWidget* focus = w->window()->focusWidget();
    // An application filter sees a key event again for every parent it propagates to: only its
    // first receiver counts, the focused widget (the window when nothing has the focus).
    if (focus ? w != focus : !w->isWindow()) return false;
    // A held key acts once. The repeats of a key whose press ran a command go to nobody until the
    // key comes up, wherever the focus went meanwhile; those of any other key go where the keyboard
    // sends them (a held Down goes on scrolling a list), never to the shortcuts. On X11 a repeat
    // the toolkit did not mark is a release and a press with one time stamp.
    if (takesBackRelease(*event)) return isSpent(*event);
    settleRelease();
    _release = {};
    if (event->isAutoRepeat()) return isSpent(*event);
    // A dialog is a window of its own: its keys are its own, even with nothing focused in it. A
    // field keeps its keys; a control that picks among values keeps those it moves and picks
    // with. Any other key of a control that took the focus with a click or Tab goes to the
    // shortcuts.
    const bool toShortcuts = w->window() == focusNode->window() &&
                             !(focus && focus != focusNode && (takesTyping(focus) || usesKey(focus, event->key()))) &&
                             !keysBlockedBySession();
    const ShortcutReach reach = shortcutReach();
    if (event->type() == QEvent::KeyRelease) {
        // The release reaches the control at once (a button clicks when Space comes up); the
        // shortcuts wait to know that it was one, unless it carries no time to pair by.
        _release = {std::unique_ptr<QKeyEvent>(event->clone()), toShortcuts, reach, heldAs(*event), false, {}, {},
                    ++_releaseSerial};
        if (event->timestamp() == 0) {
            settleRelease();
        } else {
            // A turn of the event loop after the wait, so that input queued meanwhile comes first.
            QTimer::singleShot(kReleaseSettleMs, this, [this, serial = _releaseSerial] {
                QTimer::singleShot(0, this, [this, serial] {
                    if (_release.serial == serial) settleRelease();
                });
            });
        }
        return false;
    }
    letGo(*event);
    // A command that ran on a press is the key's one action: the control does not act on it as
    // well (a list's search by letter, a button's focus move with the arrows).
    const bool ran = toShortcuts && keyTranslator(event, reach);
    _heldKeys.append({event->key(), event->nativeScanCode(), toShortcuts, ran});
    return ran;
}

bool MainWindowController::completesRepeat(const QKeyEvent& press) const {
    const QKeyEvent* up = _release.event.get();
    return up && press.type() == QEvent::KeyPress && !press.isAutoRepeat() && press.timestamp() != 0 &&
           press.timestamp() == up->timestamp() && sameKey(up->key(), up->nativeScanCode(), press);
}

bool MainWindowController::takesBackRelease(const QKeyEvent& press) {
    if (!completesRepeat(press)) return false;
    Release release = std::move(_release);
    _release = {};
    // The press came after its release went through: the key is held again as it was.
    if (release.settled) {
        _heldKeys.append({press.key(), press.nativeScanCode(), release.held.toShortcuts, release.held.spent});
    }
    // The window's key set let the key go at the release; the shortcuts take it in again without
    // acting (a spent key's press reaches nothing else).
    if (release.toShortcuts) keyTranslator(&press, ShortcutReach::none);
    // The key was never let go: the tool it held keeps on, unless something else has replaced the
    // reset's meanwhile.
    Application* app = Application::instance();
    if (app && release.endedTool && app->sessionPtr() == release.resetTool.lock()) {
        app->setSessionCategory(release.endedTool);
    }
    return true;
}

void MainWindowController::settleRelease() {
    if (!_release.event || _release.settled) return;
    _release.settled = true;
    const QKeyEvent& up = *_release.event;
    letGo(up);
    if (!_release.toShortcuts) return;
    Application* app = Application::instance();
    const std::shared_ptr<UserInterfaceSession> before = app ? app->sessionPtr() : nullptr;
    const ModifiersDispatcher::EventPtr ran = keyTranslator(&up, _release.reach);
    if (!ran) return;
    if (dynamic_cast<const KeyboardResetEvent*>(ran.get())) {
        // No key is held any more: that is no key's action. It may have ended the hand tool of a
        // key held on, whose press comes after this release.
        if (app && app->sessionPtr() != before) {
            _release.endedTool = before;
            _release.resetTool = app->sessionPtr();
        }
        return;
    }
    // A command that ran on a release (R let go from R+T gives T) is the action of the keys still
    // held at the shortcuts: their repeats reach nobody either. A key a control kept goes on
    // acting there (a list scrolled with Shift+Down goes on with Down).
    for (HeldKey& k : _heldKeys) k.spent = k.spent || k.toShortcuts;
}

MainWindowController::HeldKey MainWindowController::heldAs(const QKeyEvent& event) const {
    for (const HeldKey& k : _heldKeys) {
        if (sameKey(k.key, k.scanCode, event)) return k;
    }
    return {event.key(), event.nativeScanCode(), false, false};
}

bool MainWindowController::isSpent(const QKeyEvent& event) const {
    return std::any_of(_heldKeys.begin(), _heldKeys.end(),
                       [&](const HeldKey& k) { return k.spent && sameKey(k.key, k.scanCode, event); });
}

void MainWindowController::letGo(const QKeyEvent& event) {
    _heldKeys.removeIf([&](const HeldKey& k) { return sameKey(k.key, k.scanCode, event); });
}

void MainWindowController::routePress(QObject* watched) {
    if (!focusNode || !watched->isWidgetType()) return;
    auto* w = static_cast<QWidget*>(watched);
    if (w != focusNode && !focusNode->isAncestorOf(w)) return;
    for (QWidget* p = w; p && p != focusNode; p = p->parentWidget()) {
        if (p->isEnabled() && (p->focusPolicy() & Qt::ClickFocus)) return;  // it takes the focus itself
    }
    focusNode->setFocus(Qt::MouseFocusReason);
}
