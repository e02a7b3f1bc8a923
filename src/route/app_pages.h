#pragma once
// The route table of the application frame.
#include <QString>
#include <vector>

#include "route/app_navigator.h"

class AppPages {
public:
    static inline const QString updateCheck = QStringLiteral("/pages/launch/update-check");
    static inline const QString login = QStringLiteral("/pages/login-register/login");
    static inline const QString mainWindow = QStringLiteral("/pages/main-window");
    static inline const QString material = QStringLiteral("/pages/material");
    static inline const QString space = QStringLiteral("/pages/space");
    static inline const QString deviceTest = QStringLiteral("/pages/device/test");

    static const QString& initial() { return updateCheck; }
    // The six routes, in order; built once on first use.
    static const std::vector<AppRoute>& routes();
};
