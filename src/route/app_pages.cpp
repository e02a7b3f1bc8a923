/*
 * Builds the table that AppNavigator looks names up in. Each entry ties a route name to a binding,
 * which supplies the controller, and to a widget built on it; both run when the route opens, not
 * when the table is made.
 */
#include "route/app_pages.h"

#include "pages/device/test/device_test_view.h"
#include "pages/launch/update_check_widget.h"
#include "pages/login_register/login_widget.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/main_window/main_window_widget.h"
#include "pages/material/material_new_widget.h"
#include "pages/space/space_new_widget.h"

namespace {
template <class Widget, class Controller, class Binding>
AppRoute route(const QString& name) {
    // The binding's result travels as a ScreenController; qobject_cast restores its type and hands
    // the widget nullptr if the controller is of another class.
    return AppRoute{name, [] { return Binding::dependencies(); },
                    [](ScreenController* c) -> QWidget* { return new Widget(qobject_cast<Controller*>(c)); }};
}
}  // namespace

const std::vector<AppRoute>& AppPages::routes() {
    static const std::vector<AppRoute> table = {
        route<UpdateCheckWidget, UpdateCheckController, UpdateCheckBindng>(updateCheck),
        route<LoginWidget, LoginController, LoginBinding>(login),
        route<MainWindowWidget, MainWindowController, MainWindowBinding>(mainWindow),
        route<MaterialNewWidget, MaterialNewController, MaterialBinding>(material),
        route<SpaceNewWidget, SpaceNewController, SpaceBinding>(space),
        route<DeviceTestView, DeviceTestController, DeviceTestBinding>(deviceTest),
    };
    return table;
}
