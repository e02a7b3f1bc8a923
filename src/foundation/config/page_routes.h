#pragma once
// The paths of the application's screens, by which screens and dialogs name where they go next
// (through PageNavigator). The route table (route/app_pages.h) builds each screen under its path.
#include <QString>

class PageRoutes {
public:
    static inline const QString updateCheck = QStringLiteral("/pages/launch/update-check");
    static inline const QString login = QStringLiteral("/pages/login-register/login");
    static inline const QString mainWindow = QStringLiteral("/pages/main-window");
    static inline const QString material = QStringLiteral("/pages/material");
    static inline const QString space = QStringLiteral("/pages/space");
    static inline const QString deviceTest = QStringLiteral("/pages/device/test");
};
