#pragma once
// The feedback dialog's controller: the reply e-mail, the machine model and program function lists
// (both requested when the dialog opens, shown after both have ended), the description, and the
// submission. While the dialog is open the UI session is the feedback session.
#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "foundation/extensions/text_editing_controller.h"
#include "platform/screen_controller.h"
#include "theme/app_constants.h"

class TickerTimer;

// One choice of a list.
struct FeedbackInfo {
    std::optional<QString> id;
    std::optional<QString> name;
    static FeedbackInfo fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};


class FeedbackController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kFeedbackView = QStringLiteral("FeedbackView");
    static constexpr int kMaxContentLength = 1000;
    static constexpr int kCloseDelayMs = 3000;

    explicit FeedbackController(QObject* parent = nullptr);

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // Loads both lists together; one rebuild when both have ended, then `done`.
    void getFeedbackOptions(std::function<void()> done = {});
    void updateSelectDevice(const QString& name);
    void updateSelectFunction(const QString& name);
    void changeErrorStatus();
    // `done` when the submission has been handled (at once when nothing was sent).
    void onSavePressed(std::function<void()> done = {});
    // Back to the select session, then closed.
    void closeDialog();

    // The reply address rule: name, "@", one domain label, ".", top-level part (ASCII word
    // characters and hyphens).
    static bool isValidEmail(const QString& text);

    TextEditingController emailController;
    QList<FeedbackInfo> deviceList;
    FeedbackInfo currentDevice;
    QList<FeedbackInfo> functionList;
    FeedbackInfo currentFunction;
    TextEditingController contentController;
    FeedbackErrorStatus errorStatus = FeedbackErrorStatus::normal;
    bool isSubmitting = false;

    // Closes the dialog (the view sets it: back one route).
    std::function<void()> closeRoute;

private:
    void getList(const QString& url, QList<FeedbackInfo>& list, FeedbackInfo& current, std::function<void()> done);
    TickerTimer* _closeTimer = nullptr;
};
