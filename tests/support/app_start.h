#pragma once
// The application started as main() starts it, inside the test process: the real start-up steps
// with the platform's own seams, under a fresh home folder (settings, cache and support folders
// where the platform puts them), the current folder holding the driver service's Resources, and a
// config.ini that points the cloud addresses at the test's server. Only the process exit and the
// fatal-error dialog are caught, so that a quit ends the run and not the test.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/app_paths.h"

class AppNavigator;
class AppWidget;
class AppWindow;
class QWidget;
class Startup;
struct UpdateCheckSeams;

struct AppStartPlan {
    QString root;               // the run's own folder: home/, work/ (current folder), bin/config.ini
    QString serverRoot;         // the cloud stand-in's base address
    QString cutterlinkLibrary;  // the driver stand-in of the build tree
    QByteArray scenario;        // the simulated machines: Resources/cutterlink/scenario.json
    // ---- update road ----
    QByteArray moreConfig;      // lines added to config.ini (e.g. the installer's publisher)
};

class AppStart {
public:
    explicit AppStart(AppStartPlan plan);
    ~AppStart();
    AppStart(const AppStart&) = delete;
    AppStart& operator=(const AppStart&) = delete;

    // Lays out the folders (keeping what an earlier run left there), points HOME at them and runs
    // start-up. False when start-up failed (`fatal` then holds what it showed).
    bool run();

    AppWindow* window() const;
    AppWidget* frame() const;
    AppNavigator* navigator() const;
    QString currentRoute() const;
    const AppPaths& paths() const { return _paths; }
    const AppStartPlan& plan() const { return _plan; }
    // The folder the driver stand-in keeps its accepted jobs in.
    QString jobsDir() const;

    std::vector<int> exits;  // process exits start-up or the frame asked for
    QStringList fatal;       // texts of fatal-error dialogs

    // ---- update road ----
    // Before run(): `edit` changes the update check's seams for this run (the installer verifier
    // and launcher, say); the update's process exit goes to `exits`. The platform's seams come
    // back when the run ends.
    void editUpdateSeams(const std::function<void(UpdateCheckSeams&)>& edit);

private:
    std::unique_ptr<UpdateCheckSeams> _savedUpdateSeams;
    AppStartPlan _plan;
    AppPaths _paths;
    std::unique_ptr<Startup> _startup;
    QPointer<AppWindow> _window;
    QString _savedCurrent;
    QByteArray _savedHome;
};

// A numbered picture of what the application shows, saved under `dir` as "NN-name.png".
class StepShots {
public:
    // `fresh`: the folder is emptied first.
    explicit StepShots(QString dir, bool fresh = true);
    void operator()(const QString& name);
    QString dir() const { return _dir; }
    QStringList saved() const { return _saved; }

private:
    QString _dir;
    int _n = 0;
    QStringList _saved;
};
