/*
 * Runs the real start-up against a folder tree, environment and config.ini prepared for one test,
 * and undoes the main process-wide changes afterwards. run() lays out the files, moves HOME and
 * the current folder, and only then asks for the platform's paths and starts Startup with its
 * exits and fatal errors recorded. The accessors reach the frame through the window, so they give
 * null or empty results once it is gone. StepShots separately composes the visible windows into
 * numbered pictures.
 */
#include "support/app_start.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "cutterlink_plugin_ffi/cutterlink_plugin.h"
#include "pages/launch/update_check_widget.h"
#include "core/device/device_manager.h"
#include "platform/window_manager.h"
#include "route/app_navigator.h"
#include "route/startup.h"

namespace {
bool writeFileOnce(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
}  // namespace

AppStart::AppStart(AppStartPlan plan) : _plan(std::move(plan)) {}

// The window goes first, while _startup still lives, since members are destroyed only after this
// body. A window already closed has left the QPointer null, and deleting null does nothing.
AppStart::~AppStart() {
    delete _window.data();
    if (Cutterlink::isStarted()) Cutterlink::shutdown();
    if (!_savedCurrent.isEmpty()) QDir::setCurrent(_savedCurrent);
    if (!_savedHome.isNull()) qputenv("HOME", _savedHome);
    if (_savedUpdateSeams) UpdateCheckSeams::current() = *_savedUpdateSeams;
}

bool AppStart::run() {
    const QDir root(_plan.root);
    const QString home = root.filePath(QStringLiteral("home"));
    const QString work = root.filePath(QStringLiteral("work"));
    const QString bin = root.filePath(QStringLiteral("bin"));
    for (const QString& d : {home, work + QStringLiteral("/Resources/cutterlink"), bin}) QDir().mkpath(d);
    // With an empty scenario nothing is written, so a file from an earlier run in the same root
    // stays in force.
    if (!_plan.scenario.isEmpty()) writeFileOnce(work + QStringLiteral("/Resources/cutterlink/scenario.json"), _plan.scenario);
    const QByteArray server = _plan.serverRoot.toUtf8();
    const QByteArray ini = "server_api_root=" + server + "\nserver_public_site_root=" + server + "\nserver_content_root=" +
                           server + "\nserver_locale_root=" + server + "\n" + _plan.moreConfig;
    writeFileOnce(bin + QStringLiteral("/config.ini"), ini);

    // The platform's folders of a user whose home is the fresh one.
    _savedHome = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    // These variables would take precedence over HOME and lead the paths out of the fresh folder.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) qunsetenv(v);
    _savedCurrent = QDir::currentPath();
    QDir::setCurrent(work);

    StartupSeams seams = StartupSeams::platform();
    // Has to follow the change of HOME, from which the default folders are derived.
    seams.paths = AppPaths::platformDefaults();
    seams.paths.executableDir = bin;
    // Kept for paths() and jobsDir(), because seams is moved into Startup below.
    _paths = seams.paths;
    seams.quit.exit = [this](int code) { exits.push_back(code); };
    seams.showFatalError = [this](const QString&, const QString& text) { fatal << text; };
    const QString library = _plan.cutterlinkLibrary;
    seams.startDriverService = [library](const QString& resourceDir, const QString& cacheDir) {
        initDriverServer(resourceDir, cacheDir, &DeviceManager::routeMessage, library);
    };
    _startup = std::make_unique<Startup>(std::move(seams));
    const bool ok = _startup->run();
    _window = _startup->window();
    return ok;
}

AppWindow* AppStart::window() const { return _window.data(); }

AppWidget* AppStart::frame() const { return _startup && _window ? _startup->frame() : nullptr; }

AppNavigator* AppStart::navigator() const { return frame() ? frame()->navigator() : nullptr; }

QString AppStart::currentRoute() const { return navigator() ? navigator()->currentRoute() : QString(); }

QString AppStart::jobsDir() const { return _paths.cacheDir + QStringLiteral("/cutterlink_jobs"); }

StepShots::StepShots(QString dir, bool fresh) : _dir(std::move(dir)) {
    if (fresh) QDir(_dir).removeRecursively();
    QDir().mkpath(_dir);
}

void StepShots::operator()(const QString& name) {
    // Counted before the early return, so a step with no visible window still uses up its number.
    ++_n;
    // What the screen shows: the largest window with every other visible window drawn over it
    // where it stands (popovers and dialogs are windows of their own).
    QList<QWidget*> tops;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->size().isEmpty() && w->windowType() != Qt::ToolTip) tops << w;
    if (tops.isEmpty()) return;
    // Opaque windows come before translucent ones whatever their size, then larger before smaller.
    // A 1200x800 opaque window is therefore the base even under a larger translucent overlay; ties
    // keep Qt's order.
    std::stable_sort(tops.begin(), tops.end(), [](QWidget* a, QWidget* b) {
        if (a->testAttribute(Qt::WA_TranslucentBackground) != b->testAttribute(Qt::WA_TranslucentBackground))
            return !a->testAttribute(Qt::WA_TranslucentBackground);
        return a->width() * a->height() > b->width() * b->height();
    });
    QPixmap screen = tops.first()->grab();
    {
        // The inner block ends the painter before the pixmap is saved. With the base at (100, 50),
        // a popover at (400, 300) is drawn at (300, 250).
        QPainter p(&screen);
        const QPoint origin = tops.first()->geometry().topLeft();
        for (int i = 1; i < tops.size(); ++i) p.drawPixmap(tops[i]->geometry().topLeft() - origin, tops[i]->grab());
    }
    const QString file = QStringLiteral("%1/%2-%3.png").arg(_dir).arg(_n, 2, 10, QLatin1Char('0')).arg(name);
    if (screen.save(file)) _saved << file;
}

// ---- update road ----

void AppStart::editUpdateSeams(const std::function<void(UpdateCheckSeams&)>& edit) {
    UpdateCheckSeams& seams = UpdateCheckSeams::current();
    // Saved on the first call only, so a second edit cannot replace the platform's seams with
    // already changed ones.
    if (!_savedUpdateSeams) _savedUpdateSeams = std::make_unique<UpdateCheckSeams>(seams);
    seams.exit = [this](int code) { exits.push_back(code); };
    if (edit) edit(seams);
}
