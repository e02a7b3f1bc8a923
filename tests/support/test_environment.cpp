#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <ctime>

TestEnvironment::TestEnvironment() : _home(QDir::tempPath() + QStringLiteral("/penwick-test-home-XXXXXX")) {
    const QStringList inherited = QProcessEnvironment::systemEnvironment().keys();
    for (const QString& name : inherited) {
        // The C library's locale and Qt's system locale, whatever the caller's language: the C one.
        const bool locale = name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANG") ||
                            name == QLatin1String("LANGUAGE") || name == QLatin1String("LOCPATH");
        // Scale factors, font resolution, styles and logging rules change what a test draws and hears;
        // the platform stays the caller's, so that a run can be watched on a screen.
        const bool qt = name.startsWith(QLatin1String("QT_")) && name != QLatin1String("QT_QPA_PLATFORM");
        if (locale || qt) qunsetenv(name.toLocal8Bit().constData());
    }
    qputenv("LANG", "C.UTF-8");
    qputenv("TZ", "UTC");
    tzset();

    // Settings, caches, user fonts and the runtime folder where the platform looks for them, in a
    // home of this process: nothing of the caller's is read or written. Without a session bus the
    // secret store keeps nothing, as on a build machine, and never reaches a developer's keyring.
    qputenv("HOME", QFile::encodeName(_home.path()));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "DBUS_SESSION_BUS_ADDRESS"})
        qunsetenv(name);
    const QString runtime = _home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    // The fonts a test sees are the machine's, found where the system looks by default (the
    // configuration fontconfig was built with, the XDG default folders): the caller's font
    // configuration, language for font choice and data folders never add, hide or reorder one (the
    // fallback for letters a font lacks takes the first font that has them). Only the tests' own
    // PENWICK_TEST_FONTCONFIG_FILE, set by a label's ctest properties, names another configuration.
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG"}) qunsetenv(name);
    if (const QByteArray own = qgetenv("PENWICK_TEST_FONTCONFIG_FILE"); !own.isEmpty()) qputenv("FONTCONFIG_FILE", own);
    qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    qputenv("XDG_CONFIG_DIRS", "/etc/xdg");

    // Offscreen, nothing a test starts finds a screen.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty() || qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) {
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

    // The stand-ins' own overrides: the driver library, its machines, the cloud's catalogue.
    for (const char* name : {"PENWICK_CUTTERLINK_LIBRARY", "CUTTERLINK_SCENARIO", "DEVCLOUD_CATALOGUE"}) qunsetenv(name);
}

namespace {

class PointerAtRest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        QCursor::setPos(_start);
        QCoreApplication::processEvents();
    }
    const QPoint _start = QCursor::pos();
};

}  // namespace

void startEachTestWithThePointerAtRest() { ::testing::UnitTest::GetInstance()->listeners().Append(new PointerAtRest); }
