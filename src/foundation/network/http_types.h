#pragma once
// Values that travel through the shared HTTP client and its interceptors.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

using HttpHeaders = QList<QPair<QString, QString>>;

// Header lookups ignore the case of the name.
std::optional<QString> httpHeader(const HttpHeaders& h, const QString& name);
void setHttpHeader(HttpHeaders& h, const QString& name, const QString& value);
void removeHttpHeader(HttpHeaders& h, const QString& name);

// Cancels the requests it was given to; a cancelled request fails with `HttpErrorType::cancel`.
class HttpCancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel() {
        _cancelled = true;
        emit cancelled();
    }
    bool isCancelled() const { return _cancelled; }
signals:
    void cancelled();

private:
    bool _cancelled = false;
};

// A name or file name as it goes between the quotes of a part header: '"', CR and LF written as
// %22, %0D and %0A, as browsers send them, so a typed name cannot break the header.
QString quotedFormValue(const QString& value);

// One part of a multipart body.
struct HttpFormPart {
    QString name;
    QByteArray data;
    QString fileName;     // empty for a plain field
    QString contentType;  // empty: none for fields, "application/octet-stream" for files
};

struct HttpRequestOptions {
    QString method;  // empty: GET on the wire; the response cache keys it as POST
    QString url;     // the full address
    QList<QPair<QString, QString>> queryParameters;
    HttpHeaders headers;
    std::optional<nlohmann::ordered_json> data;  // JSON body
    std::optional<QList<HttpFormPart>> form;     // multipart body (wins over `data`)
    QString contentType;                         // empty: "application/json"
    std::optional<int> receiveTimeoutMs;
    int connectTimeoutMs = 30000;  // the shared value; the interceptor replaces it per request
    bool cache = false;            // opt in to the response cache (try cache, always refresh)
    QPointer<HttpCancelToken> cancelToken;
    bool isRetry = false;  // set on the single re-send after a sign-in recovery
    bool sameOriginRedirectsOnly = false;  // set when the request carries the sign-in token
    // Downloads: the body is streamed into this file instead of being kept (and is not JSON).
    QString savePath;
    qint64 maxDownloadBytes = -1;  // a larger "content-length", or more bytes, aborts; -1: no limit
    std::function<void(qint64 received, qint64 total)> onReceiveProgress;  // total -1: unknown

    QString methodOrGet() const { return method.isEmpty() ? QStringLiteral("GET") : method.toUpper(); }
    std::optional<QString> header(const QString& name) const { return httpHeader(headers, name); }
    void setHeader(const QString& name, const QString& value) { setHttpHeader(headers, name, value); }
    QByteArray bodyBytes() const;  // the JSON body as sent ("" without one; multipart: "")
};

struct HttpResponse {
    HttpRequestOptions request;
    int statusCode = 0;
    QByteArray body;
    HttpHeaders headers;
    bool fromCache = false;

    std::optional<QString> header(const QString& name) const { return httpHeader(headers, name); }
};

enum class HttpErrorType {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,  // a response with a status outside 2xx
    cancel,
    connectionError,
    unknown,  // the catch-all kind (includes an answer that is not JSON)
};

struct HttpError {
    HttpRequestOptions request;
    std::optional<HttpResponse> response;
    HttpErrorType type = HttpErrorType::unknown;
    QString message;

    int statusOrMinusOne() const { return response ? response->statusCode : -1; }
};

// What a caller gets: success carries the decoded JSON; failure a message and a code (the HTTP
// status, or -1 when no response arrived or the body did not fit). Callers check the envelope's
// "code" themselves.
struct HttpResult {
    bool ok = false;
    nlohmann::ordered_json data;
    QString message;
    int code = -1;
    bool fromCache = false;

    static HttpResult failure(QString message, int code) {
        HttpResult r;
        r.message = std::move(message);
        r.code = code;
        return r;
    }
    // Runs `decode` on the data; a decoding error (wrong type, missing member) turns the result
    // into a failure with code -1, as the client does for a body that does not fit the model.
    bool decode(const std::function<void(const nlohmann::ordered_json&)>& decode);
};

using HttpOutcome = std::function<void(std::optional<HttpResponse>, std::optional<HttpError>)>;
