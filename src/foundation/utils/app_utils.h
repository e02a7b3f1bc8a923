#pragma once
// The application's version.
#include <QString>

class AppUtils {
public:
    // The version of the running executable as the platform reports it.
    static QString getAppVersion();
};

// The application's version text, empty until start-up sets it (the HTTP client sends it).
QString& appVersion();
