#pragma once
// The start-up sequence, in a fixed order on the main thread, with every outside effect injected
// so that tests can run it. A step that fails is logged, shown in an error dialog, and the process
// exits with status 1: never a process without a window.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/app_paths.h"
#include "route/app_widget.h"

class AppWindow;

struct StartupSeams {
    AppPaths paths;
    QuitSeams quit;
    // Shows a start-up failure and returns when the user has closed it.
    std::function<void(const QString& title, const QString& text)> showFatalError;

    // The steps that belong to other areas plug in here. Each may throw to stop start-up.
    // Shared HTTP client: interceptor, response cache in "<cache>/store", timeouts, request log.
    std::function<void(const AppPaths&)> configureHttpClient;
    // Translations: the twelve files and the download of the current language's newer file.
    std::function<void()> initLocale;
    // Device link: the driver service with "<current dir>/Resources" and the cache folder.
    std::function<void(const QString& resourceDir, const QString& cacheDir)> startDriverService;
    // The database behind the HTTP response cache.
    std::function<void()> initDatabase;
    // The process-wide HTTP client factory (standard certificate checks).
    std::function<void()> installHttpOverrides;
    std::function<QString()> readAppVersion;

    // The platform's folders, process exit, dialogs and the real steps.
    static StartupSeams platform();
};

class Startup {
public:
    explicit Startup(StartupSeams seams);
    ~Startup();

    // The set-up steps, then the version, the database, the HTTP factory and the root window.
    // False when a step failed (reported, and the exit seam called with 1).
    bool run();
    // Set-up steps 1 to 8 (window manager ... device link).
    bool _setup();

    // Names of the steps that completed, in order.
    const QStringList& completedSteps() const { return _completed; }
    AppWindow* window() const { return _window; }
    AppWidget* frame() const { return _frame; }

private:
    bool step(const QString& name, const std::function<void()>& fn);
    void fail(const QString& name, const QString& error);

    StartupSeams _seams;
    QStringList _completed;
    AppWindow* _window = nullptr;
    AppWidget* _frame = nullptr;
};
