#pragma once
// Start-up's configuration of the shared client: the interceptor, then the response cache, then
// the console logger, in that order.
#include <memory>

#include "foundation/network/custom_interceptors.h"
#include "foundation/network/response_cache.h"

class HttpClient;

struct SharedHttpClientParts {
    std::shared_ptr<CustomInterceptors> interceptors;
    std::shared_ptr<CacheInterceptor> cache;
};

// `cacheDir` is the application cache folder (the store goes to "<cacheDir>/store"); an empty
// folder keeps cached answers in memory only. `consoleLog` turns the request logger on.
SharedHttpClientParts configureSharedHttpClient(HttpClient& client, CustomInterceptors::Environment env,
                                                const QString& cacheDir, bool consoleLog = true,
                                                Clock cacheClock = systemClock());
