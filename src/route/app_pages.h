#pragma once
// The route table of the application frame.
#include <QString>
#include <vector>

#include "foundation/config/page_routes.h"
#include "route/app_navigator.h"

class AppPages {
public:
    static inline const QString& updateCheck = PageRoutes::updateCheck;
    static inline const QString& login = PageRoutes::login;
    static inline const QString& mainWindow = PageRoutes::mainWindow;
    static inline const QString& material = PageRoutes::material;
    static inline const QString& space = PageRoutes::space;
    static inline const QString& deviceTest = PageRoutes::deviceTest;

    static const QString& initial() { return updateCheck; }
    // The six routes, in order; built once on first use.
    static const std::vector<AppRoute>& routes();
};
