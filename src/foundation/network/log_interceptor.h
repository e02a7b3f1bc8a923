#pragma once
// The console request logger: each request, response and error on standard output, wrapped at
// 90 columns. The token header's value and password fields of bodies are never printed.
#include "foundation/network/http_interceptor.h"

class LogInterceptor : public Interceptor {
public:
    using Sink = std::function<void(const QString& line)>;
    explicit LogInterceptor(Sink sink = {});

    void onRequest(HttpRequestOptions options, RequestInterceptorHandler handler) override;
    void onResponse(HttpResponse response, ResponseInterceptorHandler handler) override;
    void onError(HttpError error, ErrorInterceptorHandler handler) override;

    static constexpr int kWidth = 90;
    // The body text with password members replaced by "***".
    static QString maskedBody(const QByteArray& body);
    static bool isSecretHeader(const QString& name);

private:
    void print(const QString& text);
    Sink _sink;
};
