/*
 * Builds the folder set as plain path strings, from Qt's standard locations or below one given
 * root; no folder is created on disk.
 */
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QStandardPaths>

AppPaths AppPaths::platformDefaults() {
    AppPaths p;
    p.cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    p.supportDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    p.settingsDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Needs a constructed QCoreApplication, so this runs only after the application object exists.
    p.executableDir = QCoreApplication::applicationDirPath();
    return p;
}

AppPaths AppPaths::under(const QString& root) {
    AppPaths p;
    p.cacheDir = root + QStringLiteral("/cache");
    p.supportDir = root + QStringLiteral("/support");
    p.settingsDir = root + QStringLiteral("/settings");
    p.executableDir = root + QStringLiteral("/bin");
    return p;
}
