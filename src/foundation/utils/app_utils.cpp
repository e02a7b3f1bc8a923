#include "foundation/utils/app_utils.h"

#include <QCoreApplication>

QString AppUtils::getAppVersion() { return QCoreApplication::applicationVersion(); }

AppUtils::PackageInfo AppUtils::getPackageInfo() {
    const QString version = getAppVersion();
    // The build number is the last dotted part of a four-part version, else empty.
    const QStringList parts = version.split(u'.');
    return {QCoreApplication::applicationName(), version, parts.size() >= 4 ? parts.last() : QString()};
}

QString& appVersion() {
    static QString v;
    return v;
}
