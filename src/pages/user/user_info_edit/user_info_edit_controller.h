#pragma once
// The profile dialog's controller: first and last name, country and a new picture, the banner, and
// the save (a multipart PUT of the profile, after the daily picture allowance when a new picture
// goes with it). While the dialog is open the UI session is the profile edit session.
#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/extensions/text_editing_controller.h"
#include "foundation/manager/user_info.h"
#include "foundation/network/http_types.h"
#include "platform/screen_controller.h"
#include "theme/app_constants.h"

class TickerTimer;


class UserInfoEditController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kUserEditView = QStringLiteral("UserEditView");
    static constexpr qint64 kMaxPictureBytes = 512000;
    static constexpr int kMessageMs = 3000;
    static constexpr int kCloseDelayMs = 3000;

    explicit UserInfoEditController(QObject* parent = nullptr);

    void onReady() override;
    void onClose() override;

    // Profile, then countries; `done` afterwards.
    void getInfo(std::function<void()> done = {});
    void getUserInfo(std::function<void()> done = {});
    void getCountryList(std::function<void()> done = {});
    // Asks the file picker for a picture; `done` when the pick has been handled.
    void getImage(std::function<void()> done = {});
    // Checks and takes a picked path (what getImage does with the picker's answer).
    void acceptPicture(const QString& path);
    void changeCountryList(const CountryInfo& country);
    void changeErrorStatus();
    // Whether a picture upload is still allowed today.
    void checkUpCount(std::function<void(bool)> done);
    void openMessage(const QString& text, bool success);
    // `done` when the press has been handled.
    void onSavePressed(std::function<void()> done = {});
    void closeDialog();

    // The file name the upload sends: the picked path's last part, never a folder.
    static QString uploadFileName(const QString& path);

    TextEditingController countryController;
    TextEditingController firstNameController;
    TextEditingController lastNameController;
    UserErrorStatus errorStatus = UserErrorStatus::normal;
    std::optional<UserInfo> userInfo;
    QString errorText;
    QList<CountryInfo> countryList;
    std::optional<CountryInfo> selectedCountry;
    QString avatarSource;
    std::optional<QByteArray> imageBytes;
    QString imagePath;
    bool isMessageVisible = false;
    bool isMessageSuccess = true;
    bool canSave = true;
    QString message;
    SubmitStatus submitStatus = SubmitStatus::normal;

    // Seams. The open-file dialog for one picture (default: the application's file picker).
    std::function<QFuture<std::optional<QString>>(const QStringList& extensions)> filePicker;
    // Closes the dialog (the view sets it: back one route).
    std::function<void()> closeRoute;

private:
    void send(QList<HttpFormPart> parts, std::function<void()> done);
    TickerTimer* _closeTimer = nullptr;
};
