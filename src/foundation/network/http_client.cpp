/*
 * Runs a request through a chain of interceptors, onto the network and back. fetch puts the
 * caller's outcome function and a copy of the interceptor list into a Call; runRequest passes the
 * options from one interceptor to the next and then calls sendNetwork. From there an answer goes
 * through runResponse and a failure through runError, each starting again at the first
 * interceptor, and Call::finish hands the outcome over once. While a reply is in flight, its
 * signal handlers share the abort reason, the byte count and the file through shared pointers.
 */
#include "foundation/network/http_client.h"

#include <QHttpMultiPart>
#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

// With duplicate names the first entry wins. A header that is present but empty gives an empty
// string, not nullopt.
std::optional<QString> httpHeader(const HttpHeaders& h, const QString& name) {
    for (const auto& [k, v] : h)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

void setHttpHeader(HttpHeaders& h, const QString& name, const QString& value) {
    // Drops entries whose name differs only in case, so the list ends up with a single entry for
    // the name, at its end.
    removeHttpHeader(h, name);
    h.append({name, value});
}

void removeHttpHeader(HttpHeaders& h, const QString& name) {
    h.removeIf([&](const QPair<QString, QString>& p) {
        return p.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString quotedFormValue(const QString& value) {
    QString out = value;
    // A '%' already in the value stays as it is: a"b%.txt becomes a%22b%.txt.
    out.replace(QLatin1Char('"'), QLatin1String("%22"));
    out.replace(QLatin1Char('\r'), QLatin1String("%0D"));
    out.replace(QLatin1Char('\n'), QLatin1String("%0A"));
    return out;
}

QByteArray HttpRequestOptions::bodyBytes() const {
    // A multipart body is built in sendNetwork instead. A `data` that holds a JSON null still
    // counts as a body and gives the four bytes null.
    if (form || !data) return {};
    return QByteArray::fromStdString(data->dump());
}

// A result that has already failed keeps its message and code, and fn does not run. When fn
// throws, the whole result is replaced, so the data and the HTTP status are gone too.
bool HttpResult::decode(const std::function<void(const nlohmann::ordered_json&)>& fn) {
    if (!ok) return false;
    try {
        fn(data);
        return true;
    } catch (const std::exception& e) {
        *this = failure(QString::fromUtf8(e.what()), -1);
        return false;
    }
}

QNetworkAccessManager* MyHttpOverrides::createHttpClient(QObject* parent) {
    auto* nam = new QNetworkAccessManager(parent);
    // Follow redirects only to equally safe addresses (never https -> http).
    nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return nam;
}

bool MyHttpOverrides::isWebUrl(const QUrl& url) {
    const QString s = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (s == QLatin1String("http") || s == QLatin1String("https"));
}

// The state of one fetch, kept alive by the handlers that hold it, so an interceptor may complete
// its handler much later. The chain is a copy: changing the client's interceptors meanwhile
// neither shifts the indexes of a running call nor destroys an interceptor it still needs.
struct HttpClient::Call {
    HttpOutcome done;
    std::vector<std::shared_ptr<Interceptor>> chain;
    bool finished = false;
    void finish(std::optional<HttpResponse> r, std::optional<HttpError> e) {
        // Each handler guards only itself, and a call creates several, so this flag guards the
        // call as a whole. It is set before `done` runs, so a finish from inside `done` is
        // ignored.
        if (finished) return;
        finished = true;
        done(std::move(r), std::move(e));
    }
    // A handler that moves on with `next`, and whose resolve or reject ends the call.
    template <class T>
    static InterceptorHandler<T> handler(const std::shared_ptr<Call>& c, std::function<void(T)> next) {
        InterceptorHandler<T> h;
        h.nextFn = std::move(next);
        // Resolve and reject go straight to finish: the interceptors further along do not see the
        // item, and a reject from onRequest or onResponse does not pass through runError.
        h.resolveFn = [c](HttpResponse r) { c->finish(std::move(r), std::nullopt); };
        h.rejectFn = [c](HttpError e) { c->finish(std::nullopt, std::move(e)); };
        return h;
    }
};

HttpClient::HttpClient(QObject* parent) : QObject(parent), _network(MyHttpOverrides::createHttpClient(this)) {}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::instance() {
    // The initialiser runs once, so the post routine is registered once as well. Qt runs it while
    // the application object is being destroyed.
    static HttpClient* shared = [] {
        auto* created = new HttpClient();  // lives until the process ends
        // Its requests do not: one still in flight when the application goes away would go on in
        // the network threads while the process tears their objects down.
        qAddPostRoutine([] { instance().endRequests(); });
        return created;
    }();
    return *shared;
}

void HttpClient::endRequests() {
    if (!_network) return;
    // Deleting the manager also deletes its child replies, which can still emit finished on the
    // way. Disconnecting first keeps that from starting interceptors and callbacks during
    // shutdown; the outcome functions of these requests are not called. The null pointer left
    // behind makes sendNetwork fail later requests as cancelled.
    for (QNetworkReply* reply : _network->findChildren<QNetworkReply*>()) disconnect(reply, nullptr, this, nullptr);
    delete _network;
    _network = nullptr;
}

void HttpClient::fetch(HttpRequestOptions options, HttpOutcome done) {
    auto c = std::make_shared<Call>();
    c->done = std::move(done);
    c->chain = _interceptors;
    runRequest(c, 0, std::move(options));
}

void HttpClient::runRequest(std::shared_ptr<Call> c, size_t i, HttpRequestOptions o) {
    // With two interceptors, i is 0, then 1, and at 2 the request goes out. What an interceptor
    // passes to next is what the following one receives, so changes to the options add up. The
    // continuation holds the client as a plain pointer, so the client must outlive pending
    // handlers.
    if (i >= c->chain.size()) {
        sendNetwork(c, std::move(o));
        return;
    }
    c->chain[i]->onRequest(std::move(o), Call::handler<HttpRequestOptions>(c, [this, c, i](HttpRequestOptions next) {
        runRequest(c, i + 1, std::move(next));
    }));
}

// Answers visit the interceptors in the same order as requests, not in reverse.
void HttpClient::runResponse(std::shared_ptr<Call> c, size_t i, HttpResponse r) {
    if (i >= c->chain.size()) {
        c->finish(std::move(r), std::nullopt);
        return;
    }
    c->chain[i]->onResponse(std::move(r), Call::handler<HttpResponse>(c, [this, c, i](HttpResponse next) {
        runResponse(c, i + 1, std::move(next));
    }));
}

// An interceptor can still turn the failure into a success here by resolving its handler with a
// response.
void HttpClient::runError(std::shared_ptr<Call> c, size_t i, HttpError e) {
    if (i >= c->chain.size()) {
        c->finish(std::nullopt, std::move(e));
        return;
    }
    c->chain[i]->onError(std::move(e), Call::handler<HttpError>(c, [this, c, i](HttpError next) {
        runError(c, i + 1, std::move(next));
    }));
}

namespace {

// Sees only errors that Qt raised itself: the finished handler deals with this client's own
// timeouts, cancellations and size limit before it asks for a mapping.
HttpErrorType mapNetworkError(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::SslHandshakeFailedError:
        return HttpErrorType::badCertificate;
    case QNetworkReply::OperationCanceledError:
        return HttpErrorType::cancel;
    case QNetworkReply::TimeoutError:
        return HttpErrorType::receiveTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownNetworkError:
        return HttpErrorType::connectionError;
    default:
        return HttpErrorType::unknown;
    }
}

}  // namespace

// Failures found before sending take the same way through runError as network failures. They are
// reported synchronously, so with interceptors that answer at once `done` runs before fetch
// returns.
void HttpClient::sendNetwork(std::shared_ptr<Call> c, HttpRequestOptions o) {
    QUrl url(o.url);
    if (!MyHttpOverrides::isWebUrl(url)) {
        HttpError e{o, std::nullopt, HttpErrorType::unknown,
                    QStringLiteral("Unsupported address: ") + url.toDisplayString()};
        runError(c, 0, std::move(e));
        return;
    }
    // Checked only now because an interceptor may have held the request for a while. A token that
    // has been destroyed reads as null and cancels nothing.
    if (o.cancelToken && o.cancelToken->isCancelled()) {
        runError(c, 0, HttpError{o, std::nullopt, HttpErrorType::cancel, QStringLiteral("The request was cancelled.")});
        return;
    }
    if (!_network) {
        runError(c, 0, HttpError{o, std::nullopt, HttpErrorType::cancel, QStringLiteral("The application has ended.")});
        return;
    }
    if (!o.queryParameters.isEmpty()) {
        // Starts from the query already in the address and appends, keeping duplicates: ?a=1 with
        // the pair (b, 2) becomes ?a=1&b=2.
        QUrlQuery q(url);
        for (const auto& [k, v] : o.queryParameters) q.addQueryItem(k, v);
        url.setQuery(q);
    }
    QNetworkRequest req(url);
    // A policy set on the request takes precedence over the one set on the manager.
    if (o.sameOriginRedirectsOnly)
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [k, v] : o.headers) {
        // Qt writes the multipart content type itself, with the boundary that separates the parts.
        // A caller's value would take its place and leave the receiver unable to split the body.
        if (o.form && k.compare(QLatin1String("content-type"), Qt::CaseInsensitive) == 0) continue;
        req.setRawHeader(k.toUtf8(), v.toUtf8());
    }
    // An explicit header wins over `contentType`, and the JSON default applies to requests without
    // a body too.
    if (!o.form && !o.header(QStringLiteral("content-type")))
        req.setRawHeader("content-type", o.contentType.isEmpty() ? QByteArray("application/json") : o.contentType.toUtf8());

    const QByteArray verb = o.methodOrGet().toUtf8();
    QNetworkReply* reply = nullptr;
    if (o.form) {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& p : *o.form) {
            QHttpPart part;
            QString disp = QStringLiteral("form-data; name=\"%1\"").arg(quotedFormValue(p.name));
            if (!p.fileName.isEmpty()) disp += QStringLiteral("; filename=\"%1\"").arg(quotedFormValue(p.fileName));
            part.setRawHeader("Content-Disposition", disp.toUtf8());
            QString ct = p.contentType;
            // A part with a file name needs some type; a plain field without one is sent with no
            // Content-Type line.
            if (ct.isEmpty() && !p.fileName.isEmpty()) ct = QStringLiteral("application/octet-stream");
            if (!ct.isEmpty()) part.setRawHeader("Content-Type", ct.toUtf8());
            part.setBody(p.data);
            multi->append(part);
        }
        reply = _network->sendCustomRequest(req, verb, multi);
        // The reply reads the parts while it sends, so they must live as long as it does; as its
        // child they are deleted with it.
        multi->setParent(reply);
    } else {
        const QByteArray body = o.bodyBytes();
        // get(req) takes no body, so a GET that has one goes through sendCustomRequest, as do the
        // other verbs even when their body is empty.
        reply = body.isEmpty() && verb == "GET" ? _network->get(req) : _network->sendCustomRequest(req, verb, body);
    }

    // Timeouts: connecting (until the response head arrives) and receiving (between data).
    enum class Abort { none, connectTimeout, receiveTimeout, cancelled, tooLarge, writeFailed };
    // Why this client stopped the transfer. It has to be set before reply->abort(), which can emit
    // finished from inside the call, and the finished handler reads it.
    auto abort = std::make_shared<Abort>(Abort::none);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    const int connectMs = o.connectTimeoutMs;
    const int receiveMs = o.receiveTimeoutMs.value_or(0);
    auto headArrived = std::make_shared<bool>(false);
    if (connectMs > 0) timer->start(connectMs);
    connect(timer, &QTimer::timeout, reply, [reply, abort, headArrived] {
        *abort = *headArrived ? Abort::receiveTimeout : Abort::connectTimeout;
        reply->abort();
    });
    // The one timer changes its role when the head arrives. With a connect limit of 30000 and a
    // receive limit of 5000, the head has 30 s to come; after that each sign of progress allows
    // another 5 s, so a long download passes as long as no gap reaches 5 s. Without a receive
    // limit the timer must stop, or the connect limit would cut off a slow body.
    connect(reply, &QNetworkReply::metaDataChanged, timer, [timer, headArrived, receiveMs] {
        *headArrived = true;
        if (receiveMs > 0) timer->start(receiveMs);
        else timer->stop();
    });
    connect(reply, &QNetworkReply::downloadProgress, timer, [timer, headArrived, receiveMs] {
        // Progress before the head must not extend the connect limit.
        if (*headArrived && receiveMs > 0) timer->start(receiveMs);
    });
    if (o.cancelToken) {
        connect(o.cancelToken.data(), &HttpCancelToken::cancelled, reply, [reply, abort] {
            // The first reason stays, so a cancel that comes after another abort does not change
            // the reported error.
            if (*abort == Abort::none) *abort = Abort::cancelled;
            reply->abort();
        });
    }

    std::shared_ptr<QFile> file;
    auto written = std::make_shared<qint64>(0);
    if (!o.savePath.isEmpty()) {
        file = std::make_shared<QFile>(o.savePath);
        // Truncates at once, before any answer has come, so an older file at this path loses its
        // content even if the request then fails.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) *abort = Abort::writeFailed;
        const qint64 limit = o.maxDownloadBytes;
        auto fail = [reply, abort](Abort why) {
            if (*abort == Abort::none) *abort = why;
            reply->abort();
        };
        // The finished handler is connected further down. Aborting directly here could emit
        // finished with nobody listening, and the call would never end; the queued abort runs
        // after the connection is made.
        if (*abort != Abort::none) QMetaObject::invokeMethod(reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, fail] {
            bool ok = false;
            const qint64 length = reply->rawHeader("content-length").toLongLong(&ok);
            // Stops early when the server announces too much. A missing or unreadable length
            // leaves `ok` false, and the count in readyRead enforces the limit instead.
            if (limit >= 0 && ok && length > limit) fail(Abort::tooLarge);
        });
        connect(reply, &QNetworkReply::readyRead, reply, [reply, file, written, limit, fail] {
            // Only a successful answer goes to the file; an error body stays for the error.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status >= 300 || !file->isOpen()) return;
            const QByteArray chunk = reply->readAll();
            *written += chunk.size();
            // Tested before writing: with a limit of 100, chunks of 60 and 50 make 110, and the
            // second one is not written. Exactly 100 is allowed.
            if (limit >= 0 && *written > limit) return fail(Abort::tooLarge);
            if (file->write(chunk) != chunk.size()) fail(Abort::writeFailed);
        });
        if (o.onReceiveProgress) {
            connect(reply, &QNetworkReply::downloadProgress, reply, [cb = o.onReceiveProgress](qint64 r, qint64 t) {
                // Qt's unknown total and a total of 0 both reach the callback as -1.
                cb(r, t > 0 ? t : -1);
            });
        }
    }

    // The order of the checks decides what is reported: first this client's own abort reason, then
    // a transport error, then the status, then the form of the body. `this` is the receiver so
    // that endRequests can cut the connection.
    connect(reply, &QNetworkReply::finished, this, [this, c, o, reply, abort, connectMs, receiveMs, file, written] {
        // Deletion waits for the event loop, so the reply can still be read below, and the early
        // returns need no cleanup of their own.
        reply->deleteLater();
        if (file) {
            // Whatever remains belongs in the file only when the transfer as a whole succeeded.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool good = *abort == Abort::none && reply->error() == QNetworkReply::NoError &&
                              status >= 200 && status < 300 && file->isOpen();
            // Bytes that readyRead has not taken are still in the reply; they count towards the
            // same limit.
            if (good) {
                const QByteArray rest = reply->readAll();
                *written += rest.size();
                if (o.maxDownloadBytes >= 0 && *written > o.maxDownloadBytes) *abort = Abort::tooLarge;
                else if (file->write(rest) != rest.size()) *abort = Abort::writeFailed;
            }
            const bool flushed = file->isOpen() && file->flush();
            file->close();
            if (!good || *abort != Abort::none || !flushed) file->remove();
        }
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An aborted reply may be closed already. After a successful download this is empty, since
        // the content was read above.
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        HttpError err{o, std::nullopt, HttpErrorType::unknown, QString()};
        // Comes before Qt's own error, because abort() shows up there as a plain cancellation
        // whatever the reason was. These errors carry no response, so their code is -1 even if a
        // status had arrived.
        switch (*abort) {
        case Abort::connectTimeout:
            err.type = HttpErrorType::connectionTimeout;
            err.message = QStringLiteral("The request connection took longer than %1 ms.").arg(connectMs);
            runError(c, 0, std::move(err));
            return;
        case Abort::receiveTimeout:
            err.type = HttpErrorType::receiveTimeout;
            err.message = QStringLiteral("The receiving took longer than %1 ms.").arg(receiveMs);
            runError(c, 0, std::move(err));
            return;
        case Abort::cancelled:
            err.type = HttpErrorType::cancel;
            err.message = QStringLiteral("The request was cancelled.");
            runError(c, 0, std::move(err));
            return;
        // This case and writeFailed keep the type `unknown` that err was created with.
        case Abort::tooLarge:
            err.message = QStringLiteral("The download is larger than %1 bytes.").arg(o.maxDownloadBytes);
            runError(c, 0, std::move(err));
            return;
        case Abort::writeFailed:
            err.message = QStringLiteral("Cannot write ") + o.savePath;
            runError(c, 0, std::move(err));
            return;
        case Abort::none:
            break;
        }
        // A download that broke after its head arrived still has a status: it failed all the same.
        if (!statusAttr.isValid() || (file && reply->error() != QNetworkReply::NoError)) {
            err.type = mapNetworkError(reply->error());
            err.message = reply->errorString();
            runError(c, 0, std::move(err));
            return;
        }
        HttpResponse res;
        res.request = o;
        res.statusCode = statusAttr.toInt();
        res.body = body;
        for (const auto& [k, v] : reply->rawHeaderPairs())
            res.headers.append({QString::fromUtf8(k), QString::fromUtf8(v)});
        // Qt reports a 404 as an error too, but a request without a file passes the check above
        // because it has a status. The error made here carries the response, so statusOrMinusOne
        // gives 404.
        if (res.statusCode < 200 || res.statusCode >= 300) {
            err.type = HttpErrorType::badResponse;
            err.message = QStringLiteral("The request returned an invalid status code of %1.").arg(res.statusCode);
            err.response = std::move(res);
            runError(c, 0, std::move(err));
            return;
        }
        if (file) {
            // The content is in the file, so the body becomes the byte count as text: 2048 bytes
            // give "2048", which download turns back into a number.
            res.body = QByteArray::number(*written);
        } else if (!body.trimmed().isEmpty() && !nlohmann::ordered_json::accept(body.constData(), body.constData() + body.size())) {
            err.type = HttpErrorType::unknown;
            err.message = QStringLiteral("FormatException: the answer is not JSON");
            runError(c, 0, std::move(err));
            return;
        }
        runResponse(c, 0, std::move(res));
    });
}

HttpResult HttpClient::toResult(const std::optional<HttpResponse>& r, const std::optional<HttpError>& e) {
    if (r) {
        HttpResult out;
        out.ok = true;
        out.code = r->statusCode;
        out.fromCache = r->fromCache;
        // An empty or blank body is a success with null data. Other bodies are parsed without
        // exceptions and checked again, since an interceptor may have supplied a response that
        // sendNetwork never tested.
        if (!r->body.trimmed().isEmpty()) {
            out.data = nlohmann::ordered_json::parse(r->body.constData(), r->body.constData() + r->body.size(),
                                                     nullptr, false);
            if (out.data.is_discarded()) return HttpResult::failure(QStringLiteral("FormatException: the answer is not JSON"), -1);
        }
        return out;
    }
    return HttpResult::failure(e ? e->message : QString(), e ? e->statusOrMinusOne() : -1);
}

void HttpClient::request(HttpRequestOptions options, const QObject* context,
                         std::function<void(HttpResult)> callback) {
    QPointer<const QObject> ctx(context);
    // A null QPointer cannot tell a context that was destroyed from one that was never given. Only
    // the first case suppresses the callback.
    const bool hasContext = context != nullptr;
    fetch(std::move(options), [ctx, hasContext, callback = std::move(callback)](auto r, auto e) {
        if (hasContext && !ctx) return;
        if (callback) callback(toResult(r, e));
    });
}

void HttpClient::get(const QString& url, const QObject* context, std::function<void(HttpResult)> callback,
                     QList<QPair<QString, QString>> query) {
    HttpRequestOptions o;
    o.method = QStringLiteral("GET");
    o.url = url;
    o.queryParameters = std::move(query);
    request(std::move(o), context, std::move(callback));
}

void HttpClient::post(const QString& url, nlohmann::ordered_json body, const QObject* context,
                      std::function<void(HttpResult)> callback) {
    HttpRequestOptions o;
    o.method = QStringLiteral("POST");
    o.url = url;
    // The content type is left empty, so sendNetwork fills in the JSON one.
    o.data = std::move(body);
    request(std::move(o), context, std::move(callback));
}

// Uses fetch directly because the file has to be removed on failure even when the context is gone.
// Unlike request, it needs a context: with a null one neither progress nor the result is
// delivered.
void HttpClient::download(const QString& url, const QString& savePath, const QObject* context,
                          std::function<void(qint64, qint64)> onProgress, std::function<void(HttpResult)> callback,
                          qint64 maxBytes) {
    HttpRequestOptions o;
    o.method = QStringLiteral("GET");
    o.url = url;
    o.savePath = savePath;
    o.maxDownloadBytes = maxBytes;
    QPointer<const QObject> ctx(context);
    if (onProgress) {
        o.onReceiveProgress = [ctx, onProgress = std::move(onProgress)](qint64 r, qint64 t) {
            if (ctx) onProgress(r, t);
        };
    }
    fetch(std::move(o), [ctx, savePath, callback = std::move(callback)](auto r, auto e) {
        if (!r) QFile::remove(savePath);  // also when no request was sent at all
        if (!ctx || !callback) return;
        if (!r) return callback(HttpResult::failure(e ? e->message : QString(), e ? e->statusOrMinusOne() : -1));
        HttpResult out;
        out.ok = true;
        out.code = r->statusCode;
        out.data = r->body.toLongLong();
        callback(out);
    });
}
