#include "foundation/utils/app_utils.h"

#include <QCoreApplication>

QString AppUtils::getAppVersion() { return QCoreApplication::applicationVersion(); }

QString& appVersion() {
    static QString v;
    return v;
}
