/*
 * Brings the application up as a chain of named steps that stops at the first failure. run() goes
 * through _setup() and then the version, database, HTTP and root window steps, each wrapped by
 * step(), which turns an exception into a call to fail() and a false result. The work that touches
 * the outside comes from StartupSeams, and platform() fills these with the real actions. The order
 * matters: later steps use the paths, preferences, cache folder and settings that earlier ones
 * prepare.
 */
#include "route/startup.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <sqlite3.h>
#include <stdexcept>

#include "core/device/device_manager.h"
#include "cutterlink_plugin_ffi/cutterlink_plugin.h"
#include "foundation/config/global_instance.h"
#include "foundation/config/ini_helper.h"
#include "foundation/log/logger_manager.h"
#include "foundation/network/http_api.h"
#include "theme/theme_data.h"
#include "foundation/manager/ai_info_manager.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "foundation/network/sign_in_dialogs.h"
#include "foundation/utils/app_utils.h"
#include "localization/locale_manager.h"
#include "localization/string_ext.h"
#include "pages/guide/app_guide.h"
#include "pages/guide/show_case_widget.h"
#include "pages/login_register/login_controller.h"
#include "platform/hardware_keyboard.h"
#include "platform/window_manager.h"
#include "widgets/color_picker/root_key.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/login_dialog/login_dialog_widget.h"
#include "widgets/modal_route/modal_route.h"

namespace {
// The translated text, or `fallback` while the translations do not know the key (start-up
// failures can happen before they are loaded).
QString textOr(const char* key, const QString& fallback) {
    const QString k = QString::fromLatin1(key);
    try {
        const QString t = StringExt::localString(k);
        // A result equal to the key counts as untranslated: if "STARTUP_FAILED" comes back as
        // "STARTUP_FAILED", the user sees the fallback sentence instead.
        return t.isEmpty() || t == k ? fallback : t;
    } catch (...) {
        return fallback;  // the failing step may be the translations themselves
    }
}

// Locates the SQLite library and proves it works with an in-memory database.
void initSqlite() {
    // SQLite normally hands back a handle even when opening fails, and it must be closed all the
    // same; the handle stays null when memory for it ran out. The error text belongs to the
    // connection, so it is copied before the close, and the throw comes last so that the handle is
    // not leaked.
    sqlite3* db = nullptr;
    const int rc = sqlite3_open(":memory:", &db);
    const QString error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    if (db) sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("SQLite cannot open an in-memory database: " + error.toStdString());
}
}  // namespace

// Mostly stores callbacks: the HTTP, translation, device and database work happens later, when a
// step calls them, so an exception from it ends up in step().
StartupSeams StartupSeams::platform() {
    StartupSeams s;
    s.paths = AppPaths::platformDefaults();
    s.quit = QuitSeams::platform();
    // exec() runs its own event loop and returns when the box is closed, so fail() does not reach
    // the process exit before the user has read the message.
    s.showFatalError = [](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
        box.exec();
    };
    s.configureHttpClient = [](const AppPaths& paths) {
        CustomInterceptors::Environment env;
        env.toast = [](const QString& text) { EasyLoading::showToast(text); };
        // Passed as a function because the "http client" step runs before the "version" step; a
        // value copied here would stay empty.
        env.appVersion = [] { return appVersion(); };  // as start-up keeps it; empty until read
        configureSharedHttpClient(HttpClient::instance(), std::move(env), paths.cacheDir);
        DefaultSignInDialogPresenter::setLoginDialogOpener(
            [](bool fillPassword, std::function<void()> signedIn, std::function<void()> abandoned) {
                LoginDialogWidget::open(fillPassword, std::move(signedIn), std::move(abandoned));
            });
        UserInfoManager::instance().hooks.toastError = [](const QString& text) { EasyLoading::showError(text); };
        AIInfoManager::instance().toastError = [](const QString& text) { EasyLoading::showError(text); };
        LoginController::installAccountHooks();
        // A full profile refresh may start the tour (first sign-in, or never shown here).
        UserInfoManager::instance().hooks.startGuideCheck = [] { AppGuide::autoStart(); };
        // Where the remembered password is kept (the probe is bounded by a short timeout).
        UserInfoManager::instance().setSecretStore(SecretStore::platformDefault());
    };
    s.initLocale = [] { LocaleManager::instance(); };  // loads the twelve tables, starts the download
    s.startDriverService = [](const QString& resourceDir, const QString& cacheDir) {
        initDriverServer(resourceDir, cacheDir, &DeviceManager::routeMessage);
    };
    s.initDatabase = initSqlite;
    // Nothing to do on this platform, yet the step still runs and is listed as completed.
    s.installHttpOverrides = [] {};
    s.readAppVersion = [] { return AppUtils::getAppVersion(); };
    return s;
}

Startup::Startup(StartupSeams seams) : _seams(std::move(seams)) {}

Startup::~Startup() = default;

// Runs one step and reports whether start-up may go on. An empty function counts as success, so a
// test can leave a seam unset. The name is recorded after the function returns, so if "database"
// throws, the last completed step is "version". No exception thrown by a step's function leaves
// this method.
bool Startup::step(const QString& name, const std::function<void()>& fn) {
    try {
        if (fn) fn();
    } catch (const std::exception& e) {
        fail(name, QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        fail(name, QStringLiteral("unknown error"));
        return false;
    }
    _completed << name;
    return true;
}

// The order is deliberate: the log entry is written and flushed before the dialog, which may stay
// open for a long time, and the exit comes last because the real one ends the process. With a
// test's exit seam that returns, control goes back to step(), which then returns false.
void Startup::fail(const QString& name, const QString& error) {
    // The failure must reach the day's file even when it happened before the logger step.
    LoggerManager& log = LoggerManager::instance();
    if (log.cacheDir().isEmpty() && !_seams.paths.cacheDir.isEmpty()) log.setCacheDir(_seams.paths.cacheDir);
    log.error(QStringLiteral("start-up step \"") + name + QStringLiteral("\" failed: ") + error);
    log.flush();
    // Native separators are for display: on Windows "C:/data/log" is shown as "C:\data\log".
    const QString logDir = QDir::toNativeSeparators(_seams.paths.cacheDir + QStringLiteral("/log"));
    const QString text = textOr("STARTUP_FAILED", QStringLiteral("Penwick could not start.")) + QStringLiteral("\n\n") +
                         name + QStringLiteral(": ") + error + QStringLiteral("\n\n") +
                         textOr("SEE_LOG_FOLDER", QStringLiteral("Details are in the log folder:")) +
                         QStringLiteral("\n") + logDir;
    if (_seams.showFatalError) _seams.showFatalError(QStringLiteral("Penwick"), text);
    // The pointer is null if the failure came before the preferences were opened. Otherwise
    // pending changes are written now, ahead of the exit.
    if (Preferences* p = GlobalInstance::instance().preferences()) p->flush();
    if (_seams.quit.exit) _seams.quit.exit(1);
}

// The && chain runs the steps from top to bottom and skips the rest after a failure. When adding a
// step, place it after those it relies on: the cache folder has to exist before the HTTP client
// puts its response cache there. The lambdas may capture by reference because step() calls them
// before it returns.
bool Startup::_setup() {
    const AppPaths& paths = _seams.paths;
    return step(QStringLiteral("window manager"),
                [] {
                    WindowManager::instance().ensureInitialized();
                    WindowManager::instance().setPreventClose(true);
                }) &&
           step(QStringLiteral("preferences"),
                [&] {
                    GlobalInstance& g = GlobalInstance::instance();
                    g.paths = paths;
                    // A reader that ran earlier may have opened it already: keep that store.
                    Preferences& prefs = g.ensurePreferences();
                    // The store is both sender and context, so the connection lasts as long as the
                    // store does. A failed save is logged and does not stop the application.
                    QObject::connect(&prefs, &Preferences::saveFailed, &prefs, [](const QString& message) {
                        LoggerManager::instance().error(QStringLiteral("preferences could not be saved: ") + message);
                    });
                }) &&
           step(QStringLiteral("cache folder"),
                [&] {
                    // mkpath() also succeeds when the folder already exists, so an ordinary second
                    // launch passes. An empty path is refused, and the throw becomes the text of
                    // the error dialog.
                    if (paths.cacheDir.isEmpty() || !QDir().mkpath(paths.cacheDir)) {
                        throw std::runtime_error("the cache folder cannot be created: " + paths.cacheDir.toStdString());
                    }
                }) &&
           step(QStringLiteral("http client"), [&] { if (_seams.configureHttpClient) _seams.configureHttpClient(paths); }) &&
           step(QStringLiteral("config.ini"),
                [] {
                    IniHelper::syncIniToSp();
                    HttpApi::reload();  // config.ini may have just set the server roots
                }) &&
           step(QStringLiteral("logger"), [&] { LoggerManager::instance().setCacheDir(paths.cacheDir); }) &&
           step(QStringLiteral("translations"), _seams.initLocale) &&
           step(QStringLiteral("device link"), [&] {
               if (_seams.startDriverService) {
                   _seams.startDriverService(getResourcePath(), paths.cacheDir);
               }
           });
}

// Call it once: each successful run builds a new window and adds its step names to the same list.
bool Startup::run() {
    if (!_setup()) return false;
    if (!step(QStringLiteral("version"), [&] { appVersion() = _seams.readAppVersion ? _seams.readAppVersion() : QString(); }))
        return false;
    if (!step(QStringLiteral("database"), _seams.initDatabase)) return false;
    if (!step(QStringLiteral("http overrides"), _seams.installHttpOverrides)) return false;
    return step(QStringLiteral("root"), [&] {
        AppFonts::registerApplicationFonts();
        // kLightThemeData() is built on its first call and keeps the text style of the language
        // stored at that moment, so it is asked for here, after the preferences and translations
        // steps. The cast gives null, and the theme is skipped, when there is no QApplication.
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) kLightThemeData().applyTo(*app);
        _window = new AppWindow(WindowManager::instance(), HardwareKeyboard::instance());
        // Closing must not destroy the window, since window(), ModalRoute and this object keep
        // plain pointers to it.
        _window->setAttribute(Qt::WA_DeleteOnClose, false);
        _window->setWindowTitle(QStringLiteral("Penwick"));
        _frame = new AppWidget(_seams.quit);
        // The guided-tour engine wraps the frame; its overlay lies above every page.
        _window->setCentralWidget(AppGuide::wrapRoot(_frame, _frame->seams().dismissGuide, AppGuide::Seams::platform(), _window));
        // The eyedropper pictures the whole application through this window.
        RootKey::set(_frame->window());
        // Dialogs opened without a widget of their own (from a controller) cover this window.
        ModalRoute::setMainWindow(_window);
        // Sized before it is centred and shown last, so the window first appears at its final size
        // and place.
        _window->resize(1280, 800);
        WindowManager::instance().center();
        _window->show();
    });
}
