/*
 * Clears the client's interceptors and installs a fresh set, so a second call replaces the first
 * one's set instead of doubling it. The returned parts share ownership of two of the installed
 * objects.
 */
#include "foundation/network/http_client_setup.h"

#include "foundation/network/http_client.h"
#include "foundation/network/log_interceptor.h"

SharedHttpClientParts configureSharedHttpClient(HttpClient& client, CustomInterceptors::Environment env,
                                                const QString& cacheDir, bool consoleLog, Clock cacheClock) {
    SharedHttpClientParts parts;
    client.clearInterceptors();
    // Has to happen before env is moved; a client already set by the caller is kept.
    if (!env.client) env.client = &client;
    parts.interceptors = std::make_shared<CustomInterceptors>(std::move(env));
    client.addInterceptor(parts.interceptors);
    auto store = std::make_shared<ResponseCacheStore>(
        cacheDir.isEmpty() ? QString() : cacheDir + QStringLiteral("/store"), std::move(cacheClock));
    parts.cache = std::make_shared<CacheInterceptor>(store);
    client.addInterceptor(parts.cache);
    if (consoleLog) client.addInterceptor(std::make_shared<LogInterceptor>());
    return parts;
}
