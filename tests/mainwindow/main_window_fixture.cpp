/*
 * Builds a running application around each test and takes it apart again. The managers it uses are
 * process-wide singletons, so SetUp points them at the test's own directory and server, and
 * TearDown empties them for the next test. What the controller would show or launch is recorded or
 * swallowed by replaced functions, while keys and mouse input go through real widgets. Tests that
 * need the screen call buildView() first; drawing, canvas() and the focus target depend on it.
 */
#include "main_window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPromise>
#include <QTest>
#include <algorithm>

#include "core/device/device_manager.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "core/event/event_dispatcher.h"
#include "core/event/user_interface_event.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/main_window/main_window_widget.h"
#include "support/test_util.h"
#include "widgets/modal_route/modal_route.h"
#include "support/cloud_session.h"

// Works from the outside in: directory and server, then the settings that refer to them, then the
// application, the window and last the controller. The server must be running before the client is
// directed to it.
void MainWindowTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    server = std::make_unique<devcloud::Server>();
    ASSERT_GT(server->start(), 0);
    auto& g = GlobalInstance::instance();
    g.paths = AppPaths::under(dir.path());
    g.setPreferences(std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json"))));
    testcloud::useDevcloud(*server);
    HttpClient::instance().clearInterceptors();
    LoggerManager::instance().setCacheDir(dir.path());
    LoggerManager::instance().setConsoleEnabled(false);
    UserInfoManager::instance().reset();
    DeviceManager::instance().deviceTypes.clear();
    DeviceManager::instance().devices.clear();

    auto a = std::make_unique<Application>(&context, &keys);
    // The plain pointer is taken before the move, since registerInstance() receives the ownership.
    app = a.get();
    Application::registerInstance(std::move(a));
    app->onInit();

    WindowManager::instance().setPreventClose(true);
    window = std::make_unique<AppWindow>(WindowManager::instance(), keys);
    ModalRoute::setMainWindow(window.get());
    // The window is the context object, so the connection ends when the window is destroyed.
    QObject::connect(&WindowManager::instance(), &WindowManager::windowClose, window.get(), [this] { ++quitRequests; });

    controller = new MainWindowController();
    // Records the request instead of showing a dialog. An open route whose barrier is fully
    // transparent counts as a popover. The class name is read before the body is deleted, as
    // nobody else takes it over.
    controller->dialogOpener = [this](QWidget* ctx, QWidget* body) {
        bool popover = false;
        for (ModalRoute* r : ModalRoute::openRoutes()) popover = popover || !r->options().barrierColor.alpha();
        dialogs.append({QString::fromLatin1(body->metaObject()->className()), ctx, popover});
        delete body;
    };
    controller->urlLauncher = [](const QString&) { return true; };
    // Runs after the opener and the launcher have been replaced, so the controller never
    // initialises with the real ones.
    controller->onInit();
}

// Undoes SetUp roughly in reverse. Routes are popped while their window still exists, and the
// events are drained so that pending deletions finish first. The controller is closed before it is
// deleted; the screen belongs to the window and goes with it. The log is flushed before the
// preferences are dropped.
void MainWindowTest::TearDown() {
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    testutil::drainEvents();
    controller->onClose();
    delete controller;
    window.reset();
    ModalRoute::setMainWindow(nullptr);
    testutil::drainEvents();
    WindowManager::instance().setPreventClose(false);
    Application::registerInstance(nullptr);
    server->stop();
    UserInfoManager::instance().reset();
    DeviceManager::instance().deviceTypes.clear();
    DeviceManager::instance().devices.clear();
    LoggerManager::instance().flush();
    GlobalInstance::instance().setPreferences(nullptr);
}

// Activation and focus may arrive later, so both are awaited, activation first because a widget
// gets the application's focus only in the active window. A failed assertion leaves just this
// function; a caller that must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
void MainWindowTest::buildView(QSize size) {
    view = new MainWindowWidget(controller);
    window->setCentralWidget(view);
    window->resize(size);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(testutil::waitUntil([&] { return window->isActiveWindow(); }));
    controller->focusNode->setFocus();
    ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == controller->focusNode; }));
}

void MainWindowTest::setSession(std::shared_ptr<UserInterfaceSession> session) {
    EventDispatcher::dispatch(UserSessionEvent(std::move(session)));
}

QString MainWindowTest::logText() {
    // Flushed first so that lines still waiting to be written are in the file. A file that cannot
    // be opened reads as an empty log.
    LoggerManager::instance().flush();
    QFile f(LoggerManager::instance().currentFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QWidget* MainWindowTest::keyTarget(QWidget* w) {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == w->window() ? focus : w->window();
}

QWidget* MainWindowTest::canvas() const {
    auto* shell = view ? view->designPage()->findChild<DesignShellWidget*>() : nullptr;
    return shell ? shell->board()->canvas()->canvas() : nullptr;
}

std::size_t MainWindowTest::designLayerCount() {
    const LayerList& layers = Application::currentBoard()->layerProvider->layers;
    return std::size_t(std::count_if(layers.begin(), layers.end(), [](const LayerPtr& l) { return !isFeature(l); }));
}

void MainWindowTest::drawRectangle() {
    QWidget* surface = canvas();
    ASSERT_NE(surface, nullptr);
    const std::size_t before = designLayerCount();
    QTest::keyClick(controller->focusNode, Qt::Key_R);
    const QPoint from = surface->rect().center(), to = from + QPoint(120, 80);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    // Multiplies before dividing, so rounding does not add up: step 1 lies (20, 13) from the start
    // and step 6 exactly (120, 80). The rectangle is therefore about one and a half times as wide
    // as high.
    for (int i = 1; i <= 6; ++i) QTest::mouseMove(surface, from + (to - from) * i / 6);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayerCount() == before + 1; }));
}

QFuture<std::optional<QString>> openNoFileDialog(QWidget* parent, const QString& folder, QPointer<QFileDialog>& dialog) {
    // Shared with the connection's lambda, which keeps the promise alive after this function has
    // returned, until the dialog finishes.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto* d = new QFileDialog(parent, QString(), folder);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for accepting and for rejecting alike, which is why the answer is no file in
    // both cases.
    QObject::connect(d, &QFileDialog::finished, d, [promise] {
        promise->addResult(std::nullopt);
        promise->finish();
    });
    d->open();
    dialog = d;
    return promise->future();
}
