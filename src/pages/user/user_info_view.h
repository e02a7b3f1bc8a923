#pragma once
// The user button at the right end of the main window's app bar: the signed-in user's picture
// (40 x 40) and a small arrow glyph, open or closed with the user menu. A click opens the menu
// popup (UserPopupMenuItem) under the button. The button registers the menu's controller while it
// shows (the one already registered, if any, is used instead) and removes it when it goes.
#include <QPointer>
#include <QWidget>

class QLabel;
class UserAvatar;
class UserInfoController;
class UserPopupMenuItem;

class UserInfoView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAvatarSize = 40;
    static constexpr int kArrowSize = 10;
    static constexpr int kGap = 2;
    static constexpr int kPopupWidth = 240;
    static constexpr int kPopupHeight = 342;
    static constexpr const char* kDefaultAvatar = "assets/images/user/user_avatar.png";

    explicit UserInfoView(QWidget* parent = nullptr);
    ~UserInfoView() override;

    // Shows the controller's data again.
    void refresh();
    // Opens the popup, as a click does.
    void openMenu();

    UserInfoController* controller() const { return _controller; }
    UserAvatar* avatar() const { return _avatar; }
    QLabel* arrow() const { return _arrow; }
    // The popup's content while it is open, else nullptr.
    UserPopupMenuItem* popup() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    UserInfoController* _controller = nullptr;
    bool _ownsController = false;
    UserAvatar* _avatar = nullptr;
    QLabel* _arrow = nullptr;
    QPointer<UserPopupMenuItem> _popup;
};
