#pragma once
// The user button of the main window's app bar: the signed-in user's picture and a small arrow.
// Its menu is the account area's work; for now the button only shows the picture, refreshed when
// the account service asks for the user menu.
#include <QWidget>

class UserAvatar;

class UserInfoView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAvatarSize = 32;
    explicit UserInfoView(QWidget* parent = nullptr);
    ~UserInfoView() override;

    // Reads the cached profile again.
    void refresh();
    UserAvatar* avatar() const { return _avatar; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    UserAvatar* _avatar;
};
