/*
 * Copies the signed-in user's profile into display fields, supplies the menu rows and carries out
 * the chosen one. onInit installs a refresh hook in the shared UserInfoManager and onClose removes
 * it, so the menu can be reloaded from elsewhere in between. Rows that open a dialog build a view
 * and pass it to dialogOpener; the sign-out row calls the server, clears the local data and goes
 * back to the sign-in page.
 */
#include "pages/user/user_info_controller.h"

#include <QWidget>

#include "core/application/application.h"
#include "foundation/log/log.h"
#include "foundation/manager/user_info.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/sign_in_dialogs.h"
#include "localization/string_ext.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/setting/about/about_view.h"
#include "pages/setting/set/set_view.h"
#include "pages/setting/terms/terms_view.h"
#include "pages/setting/version_details/version_details_view.h"
#include "pages/user/feedback/feedback_view.h"
#include "platform/page_navigator.h"
#include "widgets/modal_route/modal_route.h"

UserInfoController::UserInfoController(QObject* parent) : ScreenController(parent) {
    dialogOpener = [](QWidget* body, QWidget* context) {
        if (auto* main = ControllerRegistry::instance().find<MainWindowController>()) {
            main->showDialog(body, context);
            return;
        }
        // Without a main window the dialog goes over `context`, else over the current page's view,
        // else over nothing in particular (null).
        QWidget* over = context ? context : PageNavigator::current() ? PageNavigator::current()->view() : nullptr;
        ModalRouteOptions o = kitDialogOptions();
        o.barrierDismissible = false;
        showKitDialog(over, body, o);
    };
}

void UserInfoController::onInit() {
    // The hook sits in a shared object that can outlive this controller, hence the guarded
    // pointer. `done` is called even when the controller is gone, so a waiting caller still
    // continues.
    QPointer<UserInfoController> self(this);
    UserInfoManager::instance().hooks.refreshUserMenu = [self](std::function<void()> done) {
        if (self) self->getUserInfo(std::move(done));
        else if (done) done();
    };
}

void UserInfoController::onReady() {
    getUserInfo();
    Log::d(this, QStringLiteral("onReadyonReady"));
}

void UserInfoController::onClose() { UserInfoManager::instance().hooks.refreshUserMenu = nullptr; }

void UserInfoController::getUserInfo(std::function<void()> done) {
    QPointer<UserInfoController> self(this);
    UserInfoManager::instance().getUserInfo([self, done = std::move(done)](UserInfo* info) {
        if (self) {
            // The profile is copied, so the menu doesn't depend on how long the passed pointer
            // stays valid. A null profile empties all the fields.
            self->userInfo = info ? std::make_shared<const UserInfo>(*info) : nullptr;
            self->firstName = info ? info->name.value_or(QString()) : QString();
            self->lastName = info ? info->surname.value_or(QString()) : QString();
            self->email = info ? info->email.value_or(QString()) : QString();
            self->avatarUrl = info ? info->avatarUrl.value_or(QString()) : QString();
            // Joined without a separator: "Ab" and "Cd" give "AbCd".
            self->fullName = self->firstName + self->lastName;
            self->update({kUserInfoView, kUserNameInfoView});
        }
        if (done) done();
    });
}

void UserInfoController::updateArrow() {
    isMenuOpen = !isMenuOpen;
    update({kUserInfoView});
}

// Rows are built afresh on each call, so a language change shows the next time the menu asks.
// onAction goes by the type; the id plays no part there.
QList<UserInfoMenuItem> UserInfoController::dataList() const {
    const auto row = [](int id, const char* key, UserInfoMenuType type) {
        return UserInfoMenuItem{id, StringExt::localString(QString::fromLatin1(key)), type};
    };
    return {row(1, "NEW_FEATURES", UserInfoMenuType::versionDetails),
            row(2, "ABOUT_NORVEL_PENWICK", UserInfoMenuType::about),
            row(3, "TERMS", UserInfoMenuType::terms),
            row(4, "FEEDBACK", UserInfoMenuType::feedback),
            row(5, "SET_UP", UserInfoMenuType::set),
            row(6, "SIGN_OUT", UserInfoMenuType::logout)};
}

void UserInfoController::onAction(const UserInfoMenuItem& item, std::function<void()> done) {
    QWidget* body = nullptr;
    switch (item.type) {
    case UserInfoMenuType::versionDetails: body = new VersionDetailsView(); break;
    case UserInfoMenuType::about: body = new AboutView(); break;
    // A new one each time: it is written for the language of the moment.
    case UserInfoMenuType::terms: body = new TermsView(); break;
    case UserInfoMenuType::set: body = new SetView(); break;
    // Signing out has no dialog body, so it leaves here and passes `done` on, to run after the
    // server's answer instead of at once.
    case UserInfoMenuType::logout: logout(std::move(done)); return;
    case UserInfoMenuType::feedback: body = new FeedbackView(); break;
    }
    // The view was created without a parent, so the opener has to take charge of it.
    dialogOpener(body, nullptr);
    if (done) done();
}

void UserInfoController::logout(std::function<void()> done) {
    // Taken now, because the callback may run after this controller is gone and so must not use
    // `this`.
    const QString tag = Log::tagOf(this);
    // The answer changes nothing: signing out goes on whatever it is. The client's own context keeps
    // the request alive should this controller go with the main window meanwhile.
    HttpClient::instance().get(HttpApi::user_logout_url(), &HttpClient::instance(), [tag, done](HttpResult r) {
        if (!r.ok) Log::e(tag, r.message);
        // Without an application object only the user's profile data is cleared. Either way the
        // clearing comes before the sign-in page is shown.
        if (Application* app = Application::instance()) app->clearDataOnLogout();
        else UserInfoManager::instance().clearCurrentUserInfo();
        backToSignInPage();
        if (done) done();
    });
}
