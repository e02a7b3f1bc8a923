/*
 * Declares the profile dialog as a thin view: it owns the widgets, while the data and the actions
 * belong to its controller. Changes reach the screen through refresh(), and the accessors give out
 * the widgets without passing ownership.
 */
#pragma once
// The profile dialog (640 x 494, "ACCOUNT", scrollable): the picture with the "CHANGE_AVATAR"
// link, first and last name, the country, SAVE, and a banner across the top for messages.
#include "widgets/dialog_content/dialog_common_content_widget.h"

class CountriesField;
class QAbstractButton;
class QLabel;
class QLineEdit;
class RoundFillButton;
class UserAvatar;
class UserInfoEditController;

class UserInfoEditView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 494;
    // The dialog's 640 px less the 100-px margins the constructor sets left and right: 640 - 200 =
    // 440.
    static constexpr int kInputWidth = 440;
    // Applies to the first and the last name separately.
    static constexpr int kMaxNameLength = 30;
    static constexpr const char* kDefaultAvatar = "assets/images/user/user_avatar.png";

    explicit UserInfoEditView(QWidget* parent = nullptr);
    ~UserInfoEditView() override;

    UserInfoEditController* controller() const { return _controller; }
    UserAvatar* avatar() const { return _avatar; }
    QAbstractButton* changeAvatarLink() const { return _change; }
    QLineEdit* firstNameField() const { return _first; }
    QLineEdit* lastNameField() const { return _last; }
    QLabel* firstNameError() const { return _firstError; }
    QLabel* lastNameError() const { return _lastError; }
    CountriesField* countryField() const { return _country; }
    RoundFillButton* saveButton() const { return _save; }
    QLabel* banner() const { return _banner; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // Copies the controller's state into the widgets; it needs them all built, so the constructor
    // calls it last.
    void refresh();

    // Created by the constructor as a child of this view, even when another controller is already
    // registered.
    UserInfoEditController* _controller;
    UserAvatar* _avatar = nullptr;
    QAbstractButton* _change = nullptr;
    QLineEdit* _first = nullptr;
    QLineEdit* _last = nullptr;
    QLabel* _firstError = nullptr;
    QLabel* _lastError = nullptr;
    CountriesField* _country = nullptr;
    RoundFillButton* _save = nullptr;
    QLabel* _banner = nullptr;
};
