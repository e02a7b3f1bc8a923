#pragma once
// The folders the application reads and writes. Start-up fills them from the platform; tests and
// offline runs give their own (all of them are plain values, set once before use).
#include <QString>

struct AppPaths {
    QString cacheDir;       // the application cache folder (logs, response cache, translations, svg)
    QString supportDir;     // the application support folder (downloaded fonts)
    QString settingsDir;    // where the preferences file lives
    QString executableDir;  // the folder of the running executable (config.ini)

    // The platform's folders for this user and this executable.
    static AppPaths platformDefaults();
    // Every folder under one root, for tests.
    static AppPaths under(const QString& root);

    QString preferencesFile() const { return settingsDir + QStringLiteral("/preferences.json"); }
};
