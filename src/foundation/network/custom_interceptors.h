#pragma once
// The interceptor of the shared client: client headers on every request, error toasts, and the
// recovery from an expired sign-in (re-send, silent re-login, the expiry and sign-in dialogs).
//
// Errors are handled one at a time: while a sign-in recovery is open, later failures wait behind
// it. Every recovery path completes (a failed re-send, an abandoned dialog, missing stored
// credentials), so later failures are never held for ever. The single re-send after a recovery
// is marked and handled outside the queue, so it cannot wait for itself.
#include <QUrl>
#include <memory>

#include "foundation/network/http_interceptor.h"
#include "platform/clock.h"
#include "platform/rx.h"

class HttpClient;
class SignInDialogPresenter;

enum class ShowDialogType { loginDialog, reLoginDialog };

class CustomInterceptors : public QueuedInterceptor {
public:
    struct Environment {
        Clock clock = systemClock();
        // Shows a short transient message (the toast overlay); the default logs it.
        std::function<void(const QString& text)> toast;
        // The application's version as start-up keeps it; empty while unknown.
        std::function<QString()> appVersion;
        // The current language's locale text, "en-US" style.
        std::function<QString()> localeText;
        // Whether the token header may go to this address (the configured API server only).
        std::function<bool(const QUrl&)> isApiHost;
        std::shared_ptr<SignInDialogPresenter> dialogs;
        HttpClient* client = nullptr;  // for re-sends; the shared client when null
    };

    CustomInterceptors();
    explicit CustomInterceptors(Environment env);
    ~CustomInterceptors() override;

    // Addresses whose failures never raise a toast (the usage records).
    static QStringList filters();
    static constexpr int kDefaultTimeoutMs = 10000;

    void onError(HttpError error, ErrorInterceptorHandler handler) override;

    void refreshLogin(HttpError error, ErrorInterceptorHandler handler);
    void blockRequests(HttpError error, ErrorInterceptorHandler handler, ShowDialogType type);
    void reRequest(const HttpError& error, std::optional<QString> token, std::optional<QString> tokenName,
                   HttpOutcome done);
    // Answers false (and opens nothing) when the expiry dialog is already open.
    bool showReLoginDialog(std::function<void()> action, std::function<void()> closed);
    void showLoginDialog(std::function<void()> action, bool fillPassword, std::function<void()> abandoned);

    Rx<bool>& isLogin() { return _isLogin; }  // a re-login from the expiry dialog is running
    bool expiryDialogOpen() const { return _expiryDialogOpen; }
    Environment& environment() { return _env; }

protected:
    void handleRequest(HttpRequestOptions options, RequestInterceptorHandler handler) override;
    void handleError(HttpError error, ErrorInterceptorHandler handler) override;

private:
    struct Recovery;
    void logAndToast(const HttpError& error);
    void afterSignIn(std::shared_ptr<Recovery> rec);
    void reLogin(std::shared_ptr<Recovery> rec);
    HttpClient& client();

    Environment _env;
    Rx<bool> _isLogin{false};
    bool _expiryDialogOpen = false;
};
