#pragma once
// What the platform reports about the running application.
#include <QString>

namespace AppUtils {
// The version text of the running executable ("1.2.3").
QString getAppVersion();

struct PackageInfo {
    QString appName;
    QString version;
    QString buildNumber;
};
PackageInfo getPackageInfo();
}  // namespace AppUtils

// The application's version text, process-wide; empty until start-up sets it (the HTTP client
// sends it).
QString& appVersion();
