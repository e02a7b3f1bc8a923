#pragma once
// The application's cloud pointed at a local devcloud server, and a sign-in stored as a previous
// session leaves it. Header-only: only targets that link devcloud include it.
#include <QString>
#include <string>

#include <functional>

#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"

namespace testcloud {

// With an e-mail, the token the server issued for that account is stored under the server's token
// name, as a remembered sign-in; answers it (empty without an e-mail).
inline std::string useDevcloud(devcloud::Server& server, const std::string& email = {}) {
    Preferences& prefs = *GlobalInstance::instance().preferences();
    prefs.setString(QString::fromLatin1(HttpApi::kApiRootKey), QString::fromStdString(server.baseUrl()));
    std::string token;
    if (!email.empty()) {
        token = server.issueToken(email);
        prefs.setString(QStringLiteral("user_token"), QString::fromStdString(token));
        prefs.setString(QStringLiteral("user_tokenName"), QString::fromStdString(server.tokenName()));
    }
    HttpApi::reload();
    return token;
}

// The shared HTTP client with the application's interceptors, answers cached in memory only and no
// console log; its toasts go to `toast`.
inline SharedHttpClientParts shareClient(std::function<void(const QString&)> toast,
                                         QString version = QStringLiteral("1.0.0")) {
    CustomInterceptors::Environment env;
    env.toast = std::move(toast);
    env.appVersion = [version] { return version; };
    return configureSharedHttpClient(HttpClient::instance(), env, QString(), false);
}

}  // namespace testcloud
