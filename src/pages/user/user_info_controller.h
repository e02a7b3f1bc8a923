#pragma once
// The user menu's controller: the signed-in user's displayed profile (names, e-mail, picture), the
// state of the menu's arrow, the six menu rows and their actions, signing out included. Registered
// while the app bar's user button shows; the account service and the profile dialog reach it by
// type to refresh it.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "platform/screen_controller.h"
#include "theme/app_constants.h"

class QWidget;
struct UserInfo;


// One row of the menu.
struct UserInfoMenuItem {
    int id = 0;
    QString title;
    UserInfoMenuType type = UserInfoMenuType::versionDetails;
};

class UserInfoController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kUserInfoView = QStringLiteral("UserInfoView");
    static inline const QString kUserNameInfoView = QStringLiteral("UserNameInfoView");

    explicit UserInfoController(QObject* parent = nullptr);

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // Refreshes the displayed data from the account service's profile; `done` afterwards.
    void getUserInfo(std::function<void()> done = {});
    // Flips the arrow (the popup opened or closed).
    void updateArrow();
    // The six rows, titles translated now.
    QList<UserInfoMenuItem> dataList() const;
    // Opens the row's dialog, or signs out; `done` when that has been done.
    void onAction(const UserInfoMenuItem& item, std::function<void()> done = {});

    QString firstName;
    QString lastName;
    QString email;
    QString avatarUrl;
    QString fullName;
    std::shared_ptr<const UserInfo> userInfo;
    bool isMenuOpen = false;

    // Seam: shows a dialog body modal, not closed by a click outside, over `context` (null: the
    // application window). Default: the main window's opener, else a kit dialog.
    std::function<void(QWidget* body, QWidget* context)> dialogOpener;

private:
    void logout(std::function<void()> done);
};
