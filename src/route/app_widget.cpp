/*
 * Builds the application frame and controls how the process ends. Construction sets the locale,
 * creates the Application if there is none, and opens the initial route inside the loading host. A
 * close request arrives as the windowClose signal and leads to showQuitDialog, which exits
 * directly without a stored token and otherwise waits for the dialog's answer. A session end
 * requested by the system only lifts the close prevention and flushes. Exit and dialog go through
 * QuitSeams, so they can be replaced.
 */
#include "route/app_widget.h"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "core/application/application.h"
#include "core/device/device_manager.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/utils/language_utils.h"
#include "platform/screen_util.h"
#include "platform/window_manager.h"
#include "route/app_navigator.h"
#include "route/app_pages.h"
#include "route/quit_dialog.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {
// Saves what the process would otherwise lose when it ends.
void flushAll() {
    if (Preferences* p = GlobalInstance::instance().preferences()) p->flush();
    LoggerManager::instance().flush();
    std::fflush(nullptr);
}
}  // namespace

QuitSeams QuitSeams::platform() {
    QuitSeams s;
    // _Exit runs no destructors or exit handlers, flushes no streams and emits no aboutToQuit,
    // which is why exitApp flushes first.
    s.exit = [](int code) { std::_Exit(code); };
    s.openQuitDialog = [](QWidget* parent, std::function<void(bool)> answer) {
        auto* d = new QuitDialog(std::move(answer), parent ? parent->window() : nullptr);
        // open() returns at once, so the dialog has to delete itself when closed.
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->open();
    };
    return s;
}

const QStringList& AppWidget::supportedLocales() {
    static const QStringList list = {"de-CH", "en-US", "es-MX", "fr-BE", "it-IT", "ja-JP",
                                     "ko-KR", "zh-CN", "pt-PT", "nl-NL", "tr-TR", "ru-RU"};
    return list;
}

QLocale AppWidget::frameLocale() {
    const Locale l = LanguageUtils::getLocalLocale();
    // QLocale expects the "de_CH" form, with an underscore.
    return QLocale(l.languageCode + u'_' + l.countryCode);
}

AppWidget::AppWidget(QuitSeams seams, QWidget* parent) : QWidget(parent), _seams(std::move(seams)) {
    setObjectName(QStringLiteral("AppWidget"));
    connect(&WindowManager::instance(), &WindowManager::windowClose, this, &AppWidget::onWindowClose);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { _handleExitRequest(); });
        // Covers an ordinary end of the event loop, which does not pass through exitApp.
        connect(app, &QCoreApplication::aboutToQuit, this, [] { flushAll(); });
    }

    const QLocale locale = frameLocale();
    QLocale::setDefault(locale);
    setLocale(locale);

    // The first build creates the one Application; later frames keep it.
    if (!Application::instance()) {
        // Registered before onInit, so Application::instance() already answers there, and before
        // the first route opens below.
        Application::registerInstance(std::make_unique<Application>(this));
        Application::instance()->onInit();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _navigator = new AppNavigator(AppPages::routes());
    layout->addWidget(new EasyLoadingRoot(_navigator, this));
    EasyLoading::presentUserNotices();
    _navigator->toNamed(AppPages::initial());
}

AppWidget::~AppWidget() = default;

AppNavigator* AppWidget::navigator() const { return _navigator.data(); }

void AppWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ScreenUtil::instance().setScreenSize(size());
}

void AppWidget::onWindowClose() {
    // Without close prevention the window closes by itself and no question is asked.
    if (!WindowManager::instance().isPreventClose()) return;
    if (_quitDialogOpen) return;
    showQuitDialog();
}

void AppWidget::showQuitDialog() {
    // Checked again because this method is public and can be called without onWindowClose.
    if (_quitDialogOpen) return;
    _quitDialogOpen = true;
    if (_seams.dismissGuide) _seams.dismissGuide();

    QString token;
    try {
        Preferences& prefs = GlobalInstance::instance().ensurePreferences();
        token = prefs.getString(QStringLiteral("user_token")).value_or(QString());
    } catch (const std::exception& e) {
        // After a failed read the token stays empty, so the application exits as if nobody were
        // signed in, without a dialog.
        LoggerManager::instance().error(QStringLiteral("user_token unreadable: ") + QString::fromUtf8(e.what()));
    }
    if (token.isEmpty()) {
        DeviceManager::instance().disconnectedDevices();
        exitApp(0);
        return;
    }
    // The answer comes later, when the frame may already be gone; the guarded pointer then makes
    // it a no-op.
    QPointer<AppWidget> self(this);
    _seams.openQuitDialog(this, [self](bool exit) {
        if (!self) return;
        // Reset on CANCEL too, or later close requests would be ignored.
        self->_quitDialogOpen = false;
        if (!exit) return;
        LoggerManager::instance().error(QStringLiteral("退出关闭窗口了..."));
        DeviceManager::instance().disconnectedDevices();
        self->exitApp(0);
    });
}

void AppWidget::_handleExitRequest() {
    LoggerManager::instance().info(QStringLiteral("应用请求退出...."));
    WindowManager::instance().allowCloseForSystemExit();
    flushAll();
}

void AppWidget::exitApp(int code) {
    flushAll();
    if (_seams.exit) _seams.exit(code);
}
