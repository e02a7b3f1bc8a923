/*
 * Prepares every outgoing request with the client headers and the sign-in token, and turns a 401
 * answer into a recovery that ends in the failed request's own handler. Failures reach handleError
 * one at a time through the queue, except marked re-sends, which onError passes straight on. From
 * handleError a request is re-sent with a newer token, signed in again silently, or handed to a
 * dialog. A successful sign-in leads through afterSignIn, which asks for the profile and then
 * calls reRequest. The paths share the stored user_token, the _isLogin flag and the
 * _expiryDialogOpen flag.
 */
#include "foundation/network/custom_interceptors.h"

#include <QCoreApplication>

#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/sign_in_dialogs.h"
#include "foundation/utils/aes_cipher.h"
#include "foundation/utils/language_utils.h"
#include "localization/string_ext.h"

namespace {

const QString kInterceptorsTag = QStringLiteral("CustomInterceptors");

Preferences& interceptorPrefs() { return GlobalInstance::instance().ensurePreferences(); }

std::optional<QString> prefString(const char* key) {
    return GlobalInstance::instance().textPreference(QString::fromLatin1(key));
}

// A missing port counts as 443 for https and as 80 otherwise. So https on host h equals https on
// h:443, while http on h differs already by its scheme. Path and query play no part.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

}  // namespace

// One sign-in recovery: the failed request and its open handler.
struct CustomInterceptors::Recovery {
    HttpError error;
    ErrorInterceptorHandler handler;
    // Keeps the handler from being completed twice: once set, the closing of the expiry dialog no
    // longer gives up the request.
    bool handedOver = false;  // the expiry dialog's re-login took charge of the handler

    // Completes with the new response, or with the new failure on the original request.
    HttpOutcome completer() const {
        // The handler and the request are copied into the callback, so it does not depend on the
        // Recovery staying alive. When there is no response, the error must be set, because it is
        // dereferenced.
        auto h = handler;
        auto original = error.request;
        return [h, original](std::optional<HttpResponse> r, std::optional<HttpError> e) {
            if (r) {
                h.resolve(std::move(*r));
                return;
            }
            HttpError err = std::move(*e);
            // The caller gets its own request back, without the retry mark and the exchanged token
            // of the re-send.
            err.request = original;
            h.next(std::move(err));
        };
    }
    void giveUp() const { handler.next(error); }
};

// Fills each empty slot with a default, so the methods below can call them without null checks.
CustomInterceptors::CustomInterceptors(Environment env) : _env(std::move(env)) {
    if (!_env.clock) _env.clock = systemClock();
    if (!_env.toast) _env.toast = [](const QString& t) { Log::d(QStringLiteral("Toast"), t); };
    if (!_env.appVersion) _env.appVersion = [] { return QCoreApplication::applicationVersion(); };
    if (!_env.localeText) _env.localeText = [] { return LanguageUtils::getLocalLocale().tag(); };
    // The base address is read on each call, so a later HttpApi::reload() takes effect here too.
    if (!_env.isApiHost) _env.isApiHost = [](const QUrl& u) { return sameOrigin(u, QUrl(HttpApi::baseUrl())); };
    if (!_env.dialogs) _env.dialogs = std::make_shared<DefaultSignInDialogPresenter>();
}

CustomInterceptors::CustomInterceptors() : CustomInterceptors(Environment{}) {}

CustomInterceptors::~CustomInterceptors() = default;

QStringList CustomInterceptors::filters() {
    return {HttpApi::user_recording(), HttpApi::device_recording(), HttpApi::device_connect_init()};
}

HttpClient& CustomInterceptors::client() { return _env.client ? *_env.client : HttpClient::instance(); }

void CustomInterceptors::handleRequest(HttpRequestOptions o, RequestInterceptorHandler handler) {
    // The receive timeout governs both phases and replaces a connect timeout set by the caller:
    // 30000 gives 30000 for both, and an unset value gives 10000 for both.
    const int timeout = o.receiveTimeoutMs.value_or(kDefaultTimeoutMs);
    o.connectTimeoutMs = timeout;
    o.receiveTimeoutMs = timeout;

    const auto token = prefString("user_token");
    const auto tokenName = prefString("user_tokenName");
    if (tokenName && !tokenName->isEmpty()) {
        // The token goes to the API server alone, and not with the sign-in request itself. For
        // another host the header is taken out, even if the caller put it there.
        const bool apiHost = _env.isApiHost(QUrl(o.url));
        if (token && apiHost && o.url != HttpApi::login_url()) {
            o.setHeader(*tokenName, *token);
            o.sameOriginRedirectsOnly = true;  // a redirect must not carry the token elsewhere
        } else if (!apiHost) {
            removeHttpHeader(o.headers, *tokenName);
        }
    }

    o.setHeader(QStringLiteral("Accept-Language"), _env.localeText());
    o.setHeader(QStringLiteral("content-type"), QStringLiteral("application/json"));
    o.setHeader(QStringLiteral("operating-system"), QStringLiteral("windows"));
    const QString version = _env.appVersion();
    // While the version is unknown, the header is left out rather than sent empty.
    if (version.isEmpty()) removeHttpHeader(o.headers, QStringLiteral("version-number"));
    else o.setHeader(QStringLiteral("version-number"), version);
    o.setHeader(QStringLiteral("user-source"), QStringLiteral("PC"));
    handler.next(std::move(o));
}

void CustomInterceptors::onError(HttpError error, ErrorInterceptorHandler handler) {
    if (error.request.isRetry) {
        // The re-send of a recovery: its recovery is waiting for it in the queue.
        logAndToast(error);
        handler.next(std::move(error));
        return;
    }
    QueuedInterceptor::onError(std::move(error), std::move(handler));
}

void CustomInterceptors::logAndToast(const HttpError& error) {
    Log::e(kInterceptorsTag, error.request.url);
    Log::e(kInterceptorsTag, error.message);
    Log::e(kInterceptorsTag, error.response ? QString::fromUtf8(error.response->body) : QString());
    // A 401 raises no toast because handleError answers it with a recovery. The 401 of a re-send
    // stays quiet here as well.
    if (error.response && error.response->statusCode == 401) return;
    // The whole address must match: one with an added identifier or query is not covered by the
    // list.
    if (filters().contains(error.request.url)) return;
    Log::d(kInterceptorsTag, QStringLiteral("状态码:") + (error.response ? QString::number(error.response->statusCode) : QStringLiteral("null")));
    // Without a response the status is -1, which falls to the default branch and leaves the
    // decision to the error type below.
    const int status = error.response ? error.response->statusCode : -1;
    switch (status) {
    case 400:
    case 404:
    case 500:
    case 502:
    case 504:
        _env.toast(StringExt::localString(QStringLiteral("SERVER_EXCEPTION")));
        return;
    default:
        break;
    }
    // Cancelled and unclassified failures without a response stay silent. Others, such as a 403
    // answer, get the general network message.
    if (!error.response && (error.type == HttpErrorType::cancel || error.type == HttpErrorType::unknown)) return;
    _env.toast(StringExt::localString(QStringLiteral("NETWORK_ERROR_PLEASE_TRY_IT_LATER")));
}

void CustomInterceptors::handleError(HttpError error, ErrorInterceptorHandler handler) {
    logAndToast(error);
    if (!error.response || error.response->statusCode != 401) {
        handler.next(std::move(error));
        return;
    }
    const auto tokenName = prefString("user_tokenName");
    const auto token = prefString("user_token");
    const auto loginTime = prefString("login-time");
    const auto sentToken = tokenName ? error.request.header(*tokenName) : std::nullopt;
    // The stored token has changed since this request went out, usually because an earlier
    // recovery in the queue renewed it. If A and B both left with "t1" and A's recovery stored
    // "t2", B is simply re-sent with "t2" and no second sign-in starts. If the token was removed
    // meanwhile, B goes out without one.
    if (sentToken != token) {
        auto rec = std::make_shared<Recovery>(Recovery{error, handler});
        reRequest(error, token, tokenName, rec->completer());
        return;
    }
    bool ok = false;
    // "login-time" is read as a limit in milliseconds since the epoch. If it is missing,
    // unreadable or already past, the user is asked through the expiry dialog; if it still lies
    // ahead, the sign-in is renewed silently.
    const qint64 until = loginTime ? loginTime->toLongLong(&ok) : 0;
    if (!loginTime || !ok || until < _env.clock().toMSecsSinceEpoch()) {
        blockRequests(std::move(error), std::move(handler), ShowDialogType::reLoginDialog);
        return;
    }
    refreshLogin(std::move(error), std::move(handler));
}

void CustomInterceptors::refreshLogin(HttpError error, ErrorInterceptorHandler handler) {
    // The rejected token is dropped first, so requests made during the sign-in do not carry it.
    interceptorPrefs().remove(QStringLiteral("user_token"));
    const QString email = prefString("login-email").value_or(QString());
    const QString password = UserInfoManager::instance().storedPassword();
    if (email.isEmpty() || password.isEmpty()) {
        // Without stored credentials the account service would never report back: ask the user.
        blockRequests(std::move(error), std::move(handler), ShowDialogType::loginDialog);
        return;
    }
    auto rec = std::make_shared<Recovery>(Recovery{std::move(error), std::move(handler)});
    // The stored password is in Base64 form, whose "+", "/" and "=" need escaping, and userLogin
    // expects it URI-component encoded.
    UserInfoManager::instance().userLogin(
        email, AesCipher::encodeURIComponent(password), QStringLiteral("1"),
        [this, rec](bool success, std::optional<QString>, std::optional<QString> tag) {
            // Success alone is not enough: a tag of "1" also leads to the sign-in dialog. An
            // absent tag compares as different from "1" and counts as signed in.
            if (success && tag != QStringLiteral("1")) afterSignIn(rec);
            else blockRequests(rec->error, rec->handler, ShowDialogType::loginDialog);
        });
}

void CustomInterceptors::afterSignIn(std::shared_ptr<Recovery> rec) {
    // The profile pointer is ignored, so the request is re-sent even when no profile arrives.
    // Token and header name are read inside the callback to pick up what the sign-in stored.
    UserInfoManager::instance().getUserInfo([this, rec](UserInfo*) {
        reRequest(rec->error, prefString("user_token"), prefString("user_tokenName"), rec->completer());
    });
}

void CustomInterceptors::blockRequests(HttpError error, ErrorInterceptorHandler handler, ShowDialogType type) {
    interceptorPrefs().remove(QStringLiteral("user_token"));
    // The dialog callbacks share this record, so the failed request lives until one of them
    // completes it.
    auto rec = std::make_shared<Recovery>(Recovery{std::move(error), std::move(handler)});
    if (type == ShowDialogType::loginDialog) {
        showLoginDialog([this, rec] { afterSignIn(rec); }, true, [rec] { rec->giveUp(); });
        return;
    }
    const bool opened = showReLoginDialog([this, rec] { reLogin(rec); },
                                          [rec] {
                                              // Closing the dialog ends the request with its
                                              // original error, unless reLogin has taken it over.
                                              if (!rec->handedOver) rec->giveUp();
                                          });
    // With an expiry dialog already open, none of the callbacks above will run for this request,
    // so it is completed here.
    if (!opened) rec->giveUp();
}

void CustomInterceptors::reLogin(std::shared_ptr<Recovery> rec) {
    const QString email = prefString("login-email").value_or(QString());
    const QString password = UserInfoManager::instance().storedPassword();
    // A second press while a sign-in is running does nothing; the first one carries on.
    if (_isLogin.value()) return;
    // Must be set before the dialog is closed below, or its closing callback would give up a
    // request that is still being recovered.
    rec->handedOver = true;
    auto failed = [this, rec] {
        // The password field is not prefilled here, as the stored password is missing or has just
        // failed.
        showLoginDialog([this, rec] { afterSignIn(rec); }, false, [rec] { rec->giveUp(); });
    };
    if (email.isEmpty() || password.isEmpty()) {
        // Nothing to sign in with: the account service would never report back.
        _env.dialogs->closeExpiryDialog();
        failed();
        return;
    }
    _isLogin.set(true);
    _env.dialogs->setExpiryBusy(true);
    UserInfoManager::instance().userLogin(
        email, AesCipher::encodeURIComponent(password), QStringLiteral("1"),
        [this, rec, failed](bool success, std::optional<QString>, std::optional<QString> tag) {
            // The running state is cleared before the outcome is acted on, so a later expiry
            // dialog can start a new sign-in.
            _isLogin.set(false);
            _env.dialogs->setExpiryBusy(false);
            _env.dialogs->closeExpiryDialog();
            if (success && tag != QStringLiteral("1")) afterSignIn(rec);
            else failed();
        });
}

void CustomInterceptors::reRequest(const HttpError& error, std::optional<QString> token,
                                   std::optional<QString> tokenName, HttpOutcome done) {
    HttpRequestOptions o = error.request;
    if (token && tokenName && !tokenName->isEmpty() && o.url != HttpApi::login_url()) o.setHeader(*tokenName, *token);
    else if (tokenName && !tokenName->isEmpty()) removeHttpHeader(o.headers, *tokenName);  // never resend a stale token
    if (auto ct = o.header(QStringLiteral("content-type"))) o.contentType = *ct;
    // The re-send must reach the server instead of the cache, and without the old cancel token it
    // no longer ends when the original caller cancels.
    o.cache = false;
    o.cancelToken = nullptr;
    // The mark makes onError pass a failure of this re-send around the queue, which its own
    // recovery still occupies.
    o.isRetry = true;
    client().fetch(std::move(o), std::move(done));
}

bool CustomInterceptors::showReLoginDialog(std::function<void()> action, std::function<void()> closed) {
    if (_expiryDialogOpen) return false;
    _expiryDialogOpen = true;
    _env.dialogs->showExpiryDialog(
        [this, action] {
            // The flag is cleared before the callback in both cases, so the callback may itself
            // lead to a new expiry dialog.
            _expiryDialogOpen = false;
            action();
        },
        [this, closed] {
            _expiryDialogOpen = false;
            closed();
        });
    return true;
}

void CustomInterceptors::showLoginDialog(std::function<void()> action, bool fillPassword,
                                         std::function<void()> abandoned) {
    _env.dialogs->showLoginDialog(
        fillPassword,
        [action] {
            // Drops the cached profile, which may belong to another account, so that getUserInfo
            // in afterSignIn does not answer with it.
            UserInfoManager::instance().clearCurrentUserInfo();
            action();
        },
        std::move(abandoned));
}
