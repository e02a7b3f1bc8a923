/*
 * Points the global paths, preferences and log into a temporary directory for the length of one
 * test. SetUp saves the previous paths before replacing them; TearDown puts them back and drops
 * the preferences. A derived fixture that overrides either must call it.
 */
#pragma once
// Shared set-up of the start-up and frame tests: a temporary root for every folder, a fresh store,
// the log in that root with a fixed clock, and no registered Application afterwards.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/application/application.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "platform/window_manager.h"
#include "widgets/easy_loading/easy_loading.h"

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& g = GlobalInstance::instance();
        savedPaths = g.paths;
        paths = AppPaths::under(dir.path());
        g.paths = paths;
        g.setPreferences(std::make_unique<Preferences>(paths.preferencesFile()));
        auto& log = LoggerManager::instance();
        log.setConsoleEnabled(false);
        // The fixed date decides the name of the log file that logText() opens, so the two must
        // change together.
        log.setClock([] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0)); });
        log.setCacheDir(paths.cacheDir);
        Application::registerInstance(nullptr);
        WindowManager::instance().setPreventClose(true);
    }
    void TearDown() override {
        EasyLoading::dismiss(false);
        Application::registerInstance(nullptr);
        auto& g = GlobalInstance::instance();
        g.setPreferences(nullptr);
        g.paths = savedPaths;
        auto& log = LoggerManager::instance();
        log.setClock(systemClock());
        log.setCacheDir(QString());
    }
    Preferences& prefs() { return *GlobalInstance::instance().preferences(); }
    QString logText() {
        // A log that cannot be opened reads as empty, just like one with no lines.
        QFile f(paths.cacheDir + "/log/2024_5_1.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Deleted with the fixture, so after TearDown has moved the paths and the log elsewhere.
    QTemporaryDir dir;
    AppPaths paths;
    AppPaths savedPaths;
};
