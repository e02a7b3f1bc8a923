#pragma once
// The shared HTTP client: every cloud call goes through it and its interceptors, in the order
// they were added. Requests are asynchronous over QNetworkAccessManager on the main thread.
#include <QObject>
#include <QUrl>
#include <memory>
#include <vector>

#include "foundation/network/http_interceptor.h"
#include "foundation/network/http_types.h"

class QNetworkAccessManager;

// The one factory of the process's network clients (the shared one and the plain download
// clients). Certificates are always validated in the standard way; nothing here can turn it off.
class MyHttpOverrides {
public:
    static QNetworkAccessManager* createHttpClient(QObject* parent = nullptr);
    // Addresses the client may fetch (also addresses named by the server for downloads).
    static bool isWebUrl(const QUrl& url);
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // The process-wide client that start-up configures (`configureSharedHttpClient`).
    static HttpClient& instance();

    void addInterceptor(std::shared_ptr<Interceptor> i) { _interceptors.push_back(std::move(i)); }
    void clearInterceptors() { _interceptors.clear(); }
    const std::vector<std::shared_ptr<Interceptor>>& interceptors() const { return _interceptors; }

    // Sends through every interceptor; exactly one of response / error reaches `done`.
    void fetch(HttpRequestOptions options, HttpOutcome done);

    // The callers' form: the result reaches `callback` unless `context` is gone by then.
    void request(HttpRequestOptions options, const QObject* context,
                 std::function<void(HttpResult)> callback);
    void get(const QString& url, const QObject* context, std::function<void(HttpResult)> callback,
             QList<QPair<QString, QString>> query = {});
    void post(const QString& url, nlohmann::ordered_json body, const QObject* context,
              std::function<void(HttpResult)> callback);

    // Streams `url` into `savePath` (through the interceptors, as every request); the partial file
    // is deleted on failure. Progress gets (received, total or -1). The result's code is the status;
    // its data the byte count written.
    void download(const QString& url, const QString& savePath, const QObject* context,
                  std::function<void(qint64 received, qint64 total)> onProgress,
                  std::function<void(HttpResult)> callback, qint64 maxBytes = -1);

    static HttpResult toResult(const std::optional<HttpResponse>& r, const std::optional<HttpError>& e);

private:
    struct Call;
    void runRequest(std::shared_ptr<Call> c, size_t i, HttpRequestOptions o);
    void runResponse(std::shared_ptr<Call> c, size_t i, HttpResponse r);
    void runError(std::shared_ptr<Call> c, size_t i, HttpError e);
    void sendNetwork(std::shared_ptr<Call> c, HttpRequestOptions o);

    // Aborts the requests in flight, unheard, and lets their network threads go.
    void endRequests();

    QNetworkAccessManager* _network;
    std::vector<std::shared_ptr<Interceptor>> _interceptors;
};
