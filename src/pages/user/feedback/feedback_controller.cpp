/*
 * Fills the two feedback dropdowns and submits the form, publishing each visible change through
 * update() on one view id. onInit selects the placeholders and starts both list requests, and
 * onReady dispatches the feedback session. onSavePressed validates, posts and, on success, closes
 * after a delay through closeDialog. The current choices are copies of list entries: picks are
 * looked up by name, while the submission sends their ids. isSubmitting blocks a second post from
 * the moment one is sent until it fails or the delayed close runs.
 */
#include "pages/user/feedback/feedback_controller.h"

#include <QRegularExpression>
#include <memory>
#include <stdexcept>

#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "core/event/event_dispatcher.h"
#include "core/event/user_interface_event.h"
#include "foundation/log/log.h"
#include "foundation/manager/user_info.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "localization/string_ext.h"
#include "platform/ticker.h"
#include "widgets/easy_loading/easy_loading.h"

FeedbackInfo FeedbackInfo::fromJson(const nlohmann::ordered_json& j) {
    FeedbackInfo f;
    f.id = json_read::text(j, "id");
    f.name = json_read::text(j, "name");
    return f;
}

// An absent field is written as an explicit null, so both keys are present whatever the struct
// holds.
nlohmann::ordered_json FeedbackInfo::toJson() const {
    nlohmann::ordered_json j;
    j["id"] = id ? nlohmann::ordered_json(id->toStdString()) : nlohmann::ordered_json();
    j["name"] = name ? nlohmann::ordered_json(name->toStdString()) : nlohmann::ordered_json();
    return j;
}

namespace {
// The id is present but empty, so submitting an untouched dropdown sends an empty string, whereas
// an entry without an id sends null.
FeedbackInfo feedbackPlaceholder() {
    return FeedbackInfo{QString(), StringExt::localString(QStringLiteral("PLEASE_SELECT"))};
}
}  // namespace

FeedbackController::FeedbackController(QObject* parent) : ScreenController(parent) {
    deviceList = {feedbackPlaceholder()};
    functionList = {feedbackPlaceholder()};
}

// first() needs a non-empty list; the constructor has already put the placeholder into both.
void FeedbackController::onInit() {
    currentDevice = deviceList.first();
    currentFunction = functionList.first();
    getFeedbackOptions();
}

void FeedbackController::onReady() { EventDispatcher::dispatch(UserSessionEvent(std::make_shared<FeedBackSession>())); }

void FeedbackController::onClose() {
    // Stops a pending delayed close, so it can't run closeDialog once the controller has been
    // closed.
    if (_closeTimer) _closeTimer->stop();
}

bool FeedbackController::isValidEmail(const QString& text) {
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+@[A-Za-z0-9_-]+\\.[A-Za-z0-9_]+")));
    return rule.match(text).hasMatch();
}

void FeedbackController::getFeedbackOptions(std::function<void()> done) {
    // Shared by both callbacks, since the closure is copied into each request. The first to end
    // takes it from 2 to 1 and returns; the second reaches 0 and refreshes. getList calls back
    // after a failure too, so one failed request doesn't hold up the other list.
    auto pending = std::make_shared<int>(2);
    auto ended = [this, pending, done = std::move(done)] {
        if (--*pending > 0) return;
        Log::d(this, QStringLiteral("feedback lists loaded"));
        update({kFeedbackView});
        if (done) done();
    };
    getList(HttpApi::feedback_device_list(), deviceList, currentDevice, ended);
    getList(HttpApi::feedback_function_list(), functionList, currentFunction, ended);
}

void FeedbackController::getList(const QString& url, QList<FeedbackInfo>& list, FeedbackInfo& current,
                                 std::function<void()> done) {
    // The captured references are members of this controller, so the callback needs the controller
    // alive; it is also the request's context.
    HttpClient::instance().get(url, this, [this, &list, &current, done = std::move(done)](HttpResult r) {
        QString code;
        std::optional<QString> message;
        std::optional<QList<FeedbackInfo>> data;
        r.decode([&](const auto& j) {
            code = json_read::alwaysText(j, "code");
            message = json_read::text(j, "message");
            if (j.contains("data") && !j["data"].is_null()) {
                if (!j["data"].is_array()) throw std::runtime_error("data is not a list");
                QList<FeedbackInfo> entries;
                for (const auto& e : j["data"]) entries << FeedbackInfo::fromJson(e);
                // Assigned only after every entry has been parsed, so an error halfway leaves no
                // partial list.
                data = entries;
            }
        });
        if (!r.ok) {
            Log::e(this, r.message);
        } else if (code == QLatin1String("200")) {
            // An answer without entries keeps the placeholder, so the dropdown always has one.
            if (data && !data->isEmpty()) {
                list = *data;
                // The selection moves with the list, so it can't keep an entry of the replaced
                // one.
                current = list.first();
            }
        } else {
            EasyLoading::showError(message.value_or(QString()));
        }
        done();
    });
}

// An unknown name leaves the selection alone, and among equal names the first entry wins.
void FeedbackController::updateSelectDevice(const QString& name) {
    if (currentDevice.name.value_or(QString()) == name) return;
    for (const FeedbackInfo& f : deviceList) {
        if (f.name.value_or(QString()) == name) {
            currentDevice = f;
            update({kFeedbackView});
            return;
        }
    }
}

void FeedbackController::updateSelectFunction(const QString& name) {
    if (currentFunction.name.value_or(QString()) == name) return;
    for (const FeedbackInfo& f : functionList) {
        if (f.name.value_or(QString()) == name) {
            currentFunction = f;
            update({kFeedbackView});
            return;
        }
    }
}

void FeedbackController::changeErrorStatus() {
    // Clears the error of whichever field had it, since one status serves both.
    errorStatus = FeedbackErrorStatus::normal;
    update({kFeedbackView});
}

void FeedbackController::onSavePressed(std::function<void()> done) {
    // Holds `done` by reference, so it is usable only before `done` is moved into the request
    // below.
    const auto finish = [&done] {
        if (done) done();
    };
    if (isSubmitting) return finish();
    // The address is checked before the description, so with both wrong only the address is
    // marked.
    if (!isValidEmail(emailController.text())) {
        errorStatus = FeedbackErrorStatus::emailError;
        update({kFeedbackView});
        return finish();
    }
    if (contentController.text().isEmpty()) {
        errorStatus = FeedbackErrorStatus::feedbackContentError;
        update({kFeedbackView});
        return finish();
    }
    isSubmitting = true;
    const auto idOf = [](const FeedbackInfo& f) {
        return f.id ? nlohmann::ordered_json(f.id->toStdString()) : nlohmann::ordered_json();
    };
    nlohmann::ordered_json body;
    body["mailbox"] = emailController.text().toStdString();
    body["feedbackContent"] = contentController.text().toStdString();
    body["deviceId"] = idOf(currentDevice);
    body["functionId"] = idOf(currentFunction);
    HttpClient::instance().post(HttpApi::feedback_submit(), body, this, [this, done = std::move(done)](HttpResult r) {
        QString code;
        std::optional<QString> msg;
        r.decode([&](const auto& j) {
            code = json_read::alwaysText(j, "code");
            msg = json_read::text(j, "msg");
        });
        if (!r.ok) {
            isSubmitting = false;
            Log::e(this, r.message);
        } else if (code == QLatin1String("200")) {
            EasyLoading::showSuccess(StringExt::localString(QStringLiteral("SUCCESSFULLY_SUBMITTED")));
            if (!_closeTimer) _closeTimer = new TickerTimer(this);
            // isSubmitting stays true for these 3000 ms, so SUBMIT can't post again while the
            // dialog waits to close. `done` runs as soon as the timer has started, not after the
            // closing.
            _closeTimer->start(kCloseDelayMs, [this] {
                isSubmitting = false;
                closeDialog();
            });
        } else {
            isSubmitting = false;
            EasyLoading::showError(msg.value_or(StringExt::localString(QStringLiteral("SUBMISSION_FAILED"))));
        }
        if (done) done();
    });
}

void FeedbackController::closeDialog() {
    Application* app = Application::instance();
    // The session is switched back only while it is still the feedback one; a session that has
    // replaced it is left alone.
    if (app && app->currentSessionType<FeedBackSession>())
        EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    if (closeRoute) closeRoute();
}
