/*
 * Loads the user's profile into editable fields, accepts a new picture and country, and saves them
 * with a multipart PUT. The profile is loaded before the country list, because matching the user's
 * country needs both. onSavePressed checks the names, asks whether an upload is allowed only when
 * a picture was picked, and hands the form parts to send(). canSave and submitStatus hold off
 * further saves, and a successful one closes the dialog after a delay. Changes are shown through
 * update() on a single view id.
 */
#include "pages/user/user_info_edit/user_info_edit_controller.h"

#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QPointer>

#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "core/event/event_dispatcher.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "foundation/log/log.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "localization/string_ext.h"
#include "pages/user/user_info_controller.h"
#include "platform/ticker.h"

UserInfoEditController::UserInfoEditController(QObject* parent) : ScreenController(parent) {
    filePicker = [](const QStringList& extensions) { return LayerCommonOperation::pickFile(extensions); };
}

void UserInfoEditController::onReady() {
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<EditUserInfoSession>()));
    getInfo();
}

void UserInfoEditController::onClose() {
    isMessageVisible = false;
    // Cancels the delayed close left by a successful save, so it can't fire after the dialog was
    // closed by other means.
    if (_closeTimer) _closeTimer->stop();
}

void UserInfoEditController::getInfo(std::function<void()> done) {
    QPointer<UserInfoEditController> self(this);
    // The lambda is mutable so that `done` can be moved on to the second request. If the
    // controller has gone, the country list is skipped and `done` runs right away.
    getUserInfo([self, done = std::move(done)]() mutable {
        if (self) self->getCountryList(std::move(done));
        else if (done) done();
    });
}

void UserInfoEditController::getUserInfo(std::function<void()> done) {
    QPointer<UserInfoEditController> self(this);
    UserInfoManager::instance().getUserInfo([self, done = std::move(done)](UserInfo* info) {
        if (self) {
            self->userInfo = info ? std::optional<UserInfo>(*info) : std::nullopt;
            // avatarSource holds the profile's picture address here and a local file path after
            // acceptPicture.
            self->avatarSource = info ? info->avatarUrl.value_or(QString()) : QString();
            self->firstNameController.setText(info ? info->name.value_or(QString()) : QString());
            self->lastNameController.setText(info ? info->surname.value_or(QString()) : QString());
            // Shows the name stored in the profile for now; getCountryList replaces it with the
            // list's name for the same code.
            self->countryController.setText(info ? info->countryName.value_or(QString()) : QString());
            self->update({kUserEditView});
        }
        if (done) done();
    });
}

void UserInfoEditController::getCountryList(std::function<void()> done) {
    QPointer<UserInfoEditController> self(this);
    UserInfoManager::instance().getCountryList([self, done = std::move(done)](const QList<CountryInfo>& list) {
        if (self) {
            // An empty answer keeps the list already held.
            if (!list.isEmpty()) {
                self->countryList = list;
                if (self->userInfo) {
                    const QString code = self->userInfo->country.value_or(QString());
                    for (const CountryInfo& c : list) {
                        // Matched by code, not by name, and the first match wins. With no match
                        // selectedCountry is left as it was; while it is unset, saving leaves the
                        // country out.
                        if (c.code == code) {
                            self->selectedCountry = c;
                            self->countryController.setText(c.name.value_or(QString()));
                            break;
                        }
                    }
                }
            }
            self->update({kUserEditView});
        }
        if (done) done();
    });
}

void UserInfoEditController::getImage(std::function<void()> done) {
    const QStringList extensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp")};
    QPointer<UserInfoEditController> self(this);
    filePicker(extensions).then(this, [self, done = std::move(done)](const std::optional<QString>& path) {
        // A cancelled pick gives no path: nothing changes, and `done` still runs.
        if (self && path && !path->isEmpty()) self->acceptPicture(*path);
        if (done) done();
    });
}

// Checks the ending, then the size, then reads the file. The picture fields change only after all
// three, so a refused file leaves the earlier picture in place.
void UserInfoEditController::acceptPicture(const QString& path) {
    // Compared as written: an upper-case extension is refused although the dialog offers it.
    static const QStringList kEndings{QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                      QStringLiteral(".webp")};
    const bool known = std::any_of(kEndings.begin(), kEndings.end(),
                                   [&](const QString& e) { return path.endsWith(e, Qt::CaseSensitive); });
    if (!known) {
        openMessage(StringExt::localString(QStringLiteral("pc.tips.Onlysupportsjpegpngjpgwebfiles")), false);
        return;
    }
    QFile f(path);
    // A file of exactly kMaxPictureBytes is accepted. A missing file has size 0, passes here and
    // stops at the open below.
    if (QFileInfo(path).size() > kMaxPictureBytes) {
        openMessage(StringExt::localString(QStringLiteral("PLEASE_UPLOAD_FILES_LESS_THAN_500KB")), false);
        return;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        Log::e(this, QStringLiteral("cannot read ") + path);
        return;
    }
    // The bytes are kept, so saving sends the picture as it was when picked. Their presence is
    // also what makes onSavePressed ask for the upload allowance.
    imageBytes = f.readAll();
    imagePath = path;
    avatarSource = path;
    // An accepted picture takes down the banner of an earlier refusal.
    isMessageVisible = false;
    message.clear();
    update({kUserEditView});
}

void UserInfoEditController::changeCountryList(const CountryInfo& country) {
    // Selection and text are set together: the field shows the name, while saving sends the
    // selection's code.
    selectedCountry = country;
    countryController.setText(country.name.value_or(QString()));
    update({kUserEditView});
}

void UserInfoEditController::changeErrorStatus() {
    // Only the status is reset; errorText is cleared by the next onSavePressed.
    errorStatus = UserErrorStatus::normal;
    update({kUserEditView});
}

// Reports whether another picture may be uploaded. `done` is called without a null check, so it
// must be set, and a failed request counts as not allowed.
void UserInfoEditController::checkUpCount(std::function<void(bool)> done) {
    const QString tag = Log::tagOf(this);
    HttpClient::instance().get(HttpApi::avatar_upload_url(), this, [tag, done = std::move(done)](HttpResult r) {
        if (!r.ok) {
            Log::e(tag, r.message);
            done(false);
            return;
        }
        const auto& j = r.data;
        // A false `data` means allowed: code "200" with data false gives true, with data true
        // gives false. A missing or non-boolean `data` is a refusal too, and each test guards the
        // access after it.
        const bool allowed = j.is_object() && json_read::alwaysText(j, "code") == QLatin1String("200") &&
                             j.contains("data") && j["data"].is_boolean() && !j["data"].get<bool>();
        done(allowed);
    });
}

void UserInfoEditController::openMessage(const QString& text, bool success) {
    isMessageVisible = true;
    message = text;
    isMessageSuccess = success;
    update({kUserEditView});
    // Each banner has its own timer: the first one hides a banner that replaced it.
    auto* timer = new TickerTimer(this);
    timer->start(kMessageMs, [this, timer] {
        isMessageVisible = false;
        message.clear();
        update({kUserEditView});
        // Deleted later and not at once, because this code runs inside the timer's own callback.
        timer->deleteLater();
    });
}

QString UserInfoEditController::uploadFileName(const QString& path) {
    // Both separators count: a Windows path must not send its folders (the user's name among them).
    QString name = QFileInfo(path).fileName();
    // Where the backslash is not a separator, QFileInfo returns C:\pics\me.png whole; the last
    // backslash is at index 7, so the name from index 8, me.png, is kept. With neither separator
    // the result is -1 and the name stays as it is.
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return slash >= 0 ? name.mid(slash + 1) : name;
}

void UserInfoEditController::onSavePressed(std::function<void()> done) {
    // Holds `done` by reference, so it serves only the early exits, before `done` is moved away.
    const auto finish = [this, &done] {
        update({kUserEditView});
        if (done) done();
    };
    if (!canSave) {
        if (done) done();
        return;
    }
    errorText.clear();
    // Trimmed before the check, so a name of spaces counts as empty, and the trimmed text is what
    // gets sent.
    const QString first = firstNameController.text().trimmed();
    const QString last = lastNameController.text().trimmed();
    // The first name is checked first, so with both names empty only that error is reported.
    if (first.isEmpty()) {
        errorStatus = UserErrorStatus::firstNameError;
        errorText = StringExt::localString(QStringLiteral("PLEASE_ENTER_YOUR_FIRST_NAME"));
        return finish();
    }
    if (last.isEmpty()) {
        errorStatus = UserErrorStatus::lastNameError;
        errorText = StringExt::localString(QStringLiteral("PLEASE_ENTER_YOUR_LAST_NAME"));
        return finish();
    }
    QList<HttpFormPart> parts;
    if (selectedCountry) parts.append(HttpFormPart{QStringLiteral("country"), selectedCountry->code.toUtf8(), {}, {}});
    parts.append(HttpFormPart{QStringLiteral("name"), first.toUtf8(), {}, {}});
    parts.append(HttpFormPart{QStringLiteral("surname"), last.toUtf8(), {}, {}});
    // Without a new picture the form goes out directly, with no file part and no allowance
    // request.
    if (!imageBytes) return send(std::move(parts), std::move(done));
    QPointer<UserInfoEditController> self(this);
    checkUpCount([self, parts, done = std::move(done)](bool allowed) mutable {
        // The controller may have gone while the allowance was being asked for; nothing is sent
        // then, but the caller is still told.
        if (!self) {
            if (done) done();
            return;
        }
        if (!allowed) {
            self->openMessage(
                StringExt::localString(QStringLiteral("THE_AVATAR_UPLOAD_LIMIT_WAS_REACHED_FOR_TODAY_PLEASE_RETRY_IN_24_HOURS")),
                false);
            self->update({kUserEditView});
            if (done) done();
            return;
        }
        // Read when the answer arrives, so a picture picked during the wait is the one sent.
        parts.append(HttpFormPart{QStringLiteral("multipartFile"), *self->imageBytes, uploadFileName(self->imagePath), {}});
        self->send(std::move(parts), std::move(done));
    });
}

void UserInfoEditController::send(QList<HttpFormPart> parts, std::function<void()> done) {
    // Two presses can both pass onSavePressed while the allowance is being asked for. The second
    // to arrive here finds the status at wait and is dropped, though its `done` still runs.
    if (submitStatus == SubmitStatus::wait) {
        update({kUserEditView});
        if (done) done();
        return;
    }
    submitStatus = SubmitStatus::wait;
    HttpRequestOptions o;
    o.method = QStringLiteral("PUT");
    o.url = HttpApi::user_modification_url();
    o.form = std::move(parts);
    o.contentType = QStringLiteral("multipart/form-data");
    HttpClient::instance().request(std::move(o), this, [this, done = std::move(done)](HttpResult r) {
        QString code;
        std::optional<QString> msg;
        r.decode([&](const auto& j) {
            code = json_read::alwaysText(j, "code");
            msg = json_read::text(j, "msg");
        });
        if (!r.ok) {
            submitStatus = SubmitStatus::normal;
            Log::e(this, r.message);
        } else if (code == QLatin1String("200")) {
            // The held profile is cleared before the menu reloads, so that the menu asks for the
            // saved data and not the earlier copy. The menu may not be registered, in which case
            // there is nothing to refresh.
            UserInfoManager::instance().clearCurrentUserInfo();
            if (auto* menu = ControllerRegistry::instance().find<UserInfoController>()) menu->getUserInfo();
            openMessage(StringExt::localString(QStringLiteral("SAVED_SUCCESSFULLY")), true);
            // With canSave off and the status still at wait, no further save can start during the
            // delay before closing.
            canSave = false;
            if (!_closeTimer) _closeTimer = new TickerTimer(this);
            _closeTimer->start(kCloseDelayMs, [this] {
                closeDialog();
                submitStatus = SubmitStatus::normal;
            });
        } else {
            // Back to normal, so the user can correct the input and save again. The server's own
            // message is preferred to the translated general one.
            submitStatus = SubmitStatus::normal;
            openMessage(msg.value_or(StringExt::localString(QStringLiteral("SUBMISSION_FAILED"))), false);
        }
        update({kUserEditView});
        if (done) done();
    });
}

void UserInfoEditController::closeDialog() {
    Application* app = Application::instance();
    // Returns to the select session only while the edit session is still current, so a session
    // that replaced it is not disturbed. The route is closed in either case, provided closeRoute
    // has been set.
    if (app && app->currentSessionType<EditUserInfoSession>())
        EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    if (closeRoute) closeRoute();
}
