/*
 * Turns the requests, responses and errors that pass through the interceptor chain into text for a
 * line sink, then hands them on unchanged. Each hook builds one multi-line text, in which secret
 * headers and listed JSON members show as "***", and print() cuts it into pieces for the sink.
 * Printing comes before handler.next() because the object is moved away there.
 */
#include "foundation/network/log_interceptor.h"

#include <cstdio>

#include "foundation/config/global_instance.h"

namespace {

// Walks objects and arrays at any depth and changes the tree in place. Names match exactly, case
// included, and a matching member is replaced whole, even when its value is itself an object or
// array.
void maskJson(nlohmann::ordered_json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "pwd" || k == "password" || k == "oldPassword" || k == "passwordSalt" || k == "tokenValue")
                it.value() = "***";
            else maskJson(it.value());
        }
    } else if (j.is_array()) {
        for (auto& e : j) maskJson(e);
    }
}

QString headerLines(const HttpHeaders& headers) {
    QString out;
    for (const auto& [k, v] : headers)
        out += QStringLiteral(" %1: %2\n").arg(k, LogInterceptor::isSecretHeader(k) ? QStringLiteral("***") : v);
    return out;
}

}  // namespace

LogInterceptor::LogInterceptor(Sink sink) : _sink(std::move(sink)) {
    if (!_sink) {
        _sink = [](const QString& line) {
            std::fputs(line.toUtf8().constData(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
    }
}

bool LogInterceptor::isSecretHeader(const QString& name) {
    if (name.compare(QLatin1String("authorization"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("cookie"), Qt::CaseInsensitive) == 0)
        return true;
    // The token header's name is configurable, so it is looked up on each call. An unset or empty
    // name matches nothing, and a PreferenceKindError leaves just the two fixed names as secret.
    if (auto* prefs = GlobalInstance::instance().preferences()) {
        try {
            auto tokenName = prefs->getString(QStringLiteral("user_tokenName"));
            if (tokenName && !tokenName->isEmpty() && name.compare(*tokenName, Qt::CaseInsensitive) == 0) return true;
        } catch (const PreferenceKindError&) {
        }
    }
    return false;
}

QString LogInterceptor::maskedBody(const QByteArray& body) {
    if (body.isEmpty()) return {};
    // The last argument turns exceptions off: bad JSON gives a discarded value instead of a throw.
    auto j = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (j.is_discarded()) return QString::fromUtf8(body);
    maskJson(j);
    return QString::fromStdString(j.dump());
}

void LogInterceptor::print(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty()) continue;
        // A line of 200 characters reaches the sink as pieces of 90, 90 and 20.
        for (qsizetype i = 0; i < line.size(); i += kWidth) _sink(line.mid(i, kWidth));
    }
}

void LogInterceptor::onRequest(HttpRequestOptions o, RequestInterceptorHandler handler) {
    QString t = QStringLiteral("*** Request ***\nuri: %1\nmethod: %2\nheaders:\n").arg(o.url, o.methodOrGet());
    t += headerLines(o.headers);
    // A form takes precedence over data, and is shown by its number of parts alone.
    if (o.form) t += QStringLiteral("data: <multipart, %1 parts>\n").arg(o.form->size());
    else if (o.data) t += QStringLiteral("data: ") + maskedBody(o.bodyBytes()) + QLatin1Char('\n');
    print(t);
    handler.next(std::move(o));
}

void LogInterceptor::onResponse(HttpResponse r, ResponseInterceptorHandler handler) {
    print(QStringLiteral("*** Response ***\nuri: %1\nstatusCode: %2\nResponse Text:\n%3")
              .arg(r.request.url)
              .arg(r.statusCode)
              .arg(maskedBody(r.body)));
    handler.next(std::move(r));
}

void LogInterceptor::onError(HttpError e, ErrorInterceptorHandler handler) {
    QString t = QStringLiteral("*** Error ***:\nuri: %1\n%2\n").arg(e.request.url, e.message);
    if (e.response) t += QStringLiteral("statusCode: %1\n%2").arg(e.response->statusCode).arg(maskedBody(e.response->body));
    print(t);
    handler.next(std::move(e));
}
