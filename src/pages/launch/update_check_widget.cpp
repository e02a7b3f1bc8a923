#include "pages/launch/update_check_widget.h"

#include <QDateTime>

#include "foundation/config/global_instance.h"
#include "foundation/config/page_routes.h"
#include "pages/page_placeholder.h"
#include "platform/page_navigator.h"

QString UpdateCheckController::nextRoute(const Preferences* prefs, qint64 nowMs) {
    if (!prefs) return PageRoutes::login;
    try {
        const auto token = prefs->getString(QStringLiteral("user_token"));
        const auto loginTime = prefs->getString(QStringLiteral("login-time"));
        bool ok = false;
        const qint64 until = loginTime ? loginTime->toLongLong(&ok) : 0;
        if (token && loginTime && ok && nowMs < until) return PageRoutes::mainWindow;
    } catch (const std::exception&) {
        // A key of another kind is no valid sign-in.
    }
    return PageRoutes::login;
}

void UpdateCheckController::onReady() {
    const QString next = nextRoute(GlobalInstance::instance().preferences(), QDateTime::currentMSecsSinceEpoch());
    if (PageNavigator* nav = PageNavigator::current()) nav->offNamed(next);
}

UpdateCheckWidget::UpdateCheckWidget(UpdateCheckController*, QWidget* parent) : QWidget(parent) {
    buildPagePlaceholder(this, QStringLiteral("CHECK_FOR_UPDATES"));
}
