#pragma once
// The user menu popup, 240 wide on white: a 240 x 88 header (the user's picture, full name and
// e-mail with the edit glyph that opens the profile dialog; a placeholder picture while there is no
// name), a 20-px gap and the six menu rows. UserPopupMenuItemState is the part rebuilt from the
// controller under "UserNameInfoView".
#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "pages/user/user_info_controller.h"

class QLabel;
class UserAvatar;

// One menu row: 14-px text, left-aligned and elided; grey, dark with a light rounded background
// while hovered.
class UserMenuRowButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 39;
    UserMenuRowButton(const UserInfoMenuItem& item, QWidget* parent = nullptr);
    const UserInfoMenuItem& item() const { return _item; }
    bool isHovered() const { return _hovered; }
    QColor textColor() const;
    QSize sizeHint() const override { return {240, kHeight}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    UserInfoMenuItem _item;
    bool _hovered = false;
};

// The 240 x 88 header's background: the placeholder picture (no name) or the header picture.
class UserPopupHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 88;
    static constexpr const char* kWaitPicture = ":/assets/images/bg/user_wait.jpg";
    static constexpr const char* kBackgroundPicture = ":/assets/images/bg/user_bg.png";
    explicit UserPopupHeader(bool placeholder, QWidget* parent = nullptr);
    bool showsPlaceholder() const { return _placeholder; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool _placeholder;
};

class UserPopupMenuItemState : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTextWidth = 110;
    UserPopupMenuItemState(UserInfoController* controller, QWidget* parent = nullptr);
    // Builds the content again from the controller.
    void rebuild();

    UserPopupHeader* header() const { return _header; }
    UserAvatar* avatar() const { return _avatar; }
    QLabel* nameLabel() const { return _name; }
    QLabel* emailLabel() const { return _email; }
    QAbstractButton* editButton() const { return _edit; }
    QList<UserMenuRowButton*> rows() const { return _rows; }

private:
    void clear();
    void openProfile();

    QPointer<UserInfoController> _controller;
    UserPopupHeader* _header = nullptr;
    UserAvatar* _avatar = nullptr;
    QLabel* _name = nullptr;
    QLabel* _email = nullptr;
    QAbstractButton* _edit = nullptr;
    QList<UserMenuRowButton*> _rows;
};

class UserPopupMenuItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    // `context`: the button the popup belongs to.
    UserPopupMenuItem(QWidget* context, UserInfoController* controller, QWidget* parent = nullptr);
    UserPopupMenuItemState* state() const { return _state; }
    QWidget* context() const { return _context; }

private:
    QPointer<QWidget> _context;
    UserPopupMenuItemState* _state;
};
