/*
 * Carries an SVG from a service endpoint to a render callback through a chain of asynchronous
 * steps. requestSelectedSvg obtains the address, downLoadSvg has fetchBytes collect the bytes and
 * decodes them, and placeSvgText parses the text before rendering it. Outcomes travel back through
 * the nested callbacks as integers and become text codes at the outermost step. The context object
 * is watched along the way, so a caller that has gone hears nothing more.
 */
#include "pages/material/svg_join_road.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <exception>
#include <memory>

#include "core/event/event_dispatcher.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "foundation/log/log.h"
#include "foundation/network/http_client.h"
#include "pages/material/model/material_models.h"
#include "pages/material/model/material_service.h"

namespace SvgJoinRoad {

namespace {
const QString kTag = QStringLiteral("SvgJoinRoad");
}

// An outcome other than the two named ones, kFailed included, falls to "1", so a new outcome needs
// its own case to be told apart.
QString resultCode(int outcome) {
    switch (outcome) {
    case kPlaced: return QStringLiteral("200");
    case kNotSvg: return QStringLiteral("100");
    default: return QStringLiteral("1");
    }
}

Render defaultRender() {
    return [](const QString& svg) { EventDispatcher::dispatch(DownloadSVGRenderCanvasEvent(svg)); };
}

int placeSvgText(const QString& svg, const Render& render) {
    try {
        QFuture<SvgParseResponse> parsed = SvgParse().parseToFlatTree(svg);
        // Blocks the calling thread until the parse ends. An exception carried by the future is
        // rethrown inside this try and ends as kFailed, as does one thrown by render.
        parsed.waitForFinished();
        // A file of nothing readable would be announced as placed and add nothing.
        if (!parsed.result().readable()) return kNotSvg;
        render(svg);
        return kPlaced;
    } catch (const std::exception& e) {
        Log::e(kTag, QString::fromUtf8(e.what()));
    } catch (...) {
        Log::e(kTag, QStringLiteral("the SVG check failed"));
    }
    return kFailed;
}

void requestSelectedSvg(const QString& endpoint, const QString& id, const QObject* context, const Limits& limits,
                        const Render& render, std::function<void(const QString&)> onResult) {
    if (id.isEmpty()) return;
    try {
        HttpRequestOptions o;
        o.method = QStringLiteral("GET");
        o.url = MaterialService::withId(endpoint, id);
        o.data = nlohmann::ordered_json::object();
        // The context may be destroyed between the address answer and the end of the download, so
        // a guarded pointer is captured instead of the raw one.
        QPointer<const QObject> ctx(context);
        HttpClient::instance().request(std::move(o), context, [ctx, limits, render, onResult](HttpResult r) {
            // A failed request, a refused envelope and a missing address all collapse into an
            // empty string, so one test below covers the three.
            const QString address = r.ok && MaterialJson::isSuccess(r.data)
                                        ? MaterialJson::text(r.data, "data").value_or(QString())
                                        : QString();
            if (address.isEmpty()) {
                onResult(QStringLiteral("1"));
                return;
            }
            downLoadSvg(address, ctx, limits, render, [onResult](int outcome) { onResult(resultCode(outcome)); });
        });
    } catch (...) {
        Log::e(kTag, QStringLiteral("下载svg报错！"));
        onResult(QStringLiteral("1"));
    }
}

void fetchBytes(const QString& url, const QObject* context, const Limits& limits, FetchDone done) {
    const QUrl address(url);
    if (!MyHttpOverrides::isWebUrl(address)) {
        done(-1, QByteArray(), QStringLiteral("not a web address"));
        return;
    }
    QPointer<const QObject> ctx(context);
    // A fresh client per file: nothing of the shared client's headers, token or cookies.
    QNetworkAccessManager* client = MyHttpOverrides::createHttpClient();
    QNetworkReply* reply = client->get(QNetworkRequest(address));
    auto body = std::make_shared<QByteArray>();
    auto aborted = std::make_shared<QString>();
    // Being a child of the reply, the timer is deleted with it. The one timer serves both limits:
    // it starts with the connect limit and is restarted with the receive limit.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    // Keeps the first reason and then aborts. The reason must be stored before abort(), because
    // abort() emits finished at once and the handler below reads it there.
    auto stop = [reply, aborted](const QString& why) {
        if (aborted->isEmpty()) *aborted = why;
        reply->abort();
    };
    QObject::connect(timer, &QTimer::timeout, reply, [stop] { stop(QStringLiteral("timed out")); });
    timer->start(limits.connectTimeoutMs);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, timer, limits, stop] {
        timer->start(limits.receiveTimeoutMs);
        // Without a Content-Length header this is 0 and passes, so the size is counted again as
        // the body arrives.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > limits.maxBytes) stop(QStringLiteral("too large"));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, timer, limits, body, stop] {
        timer->start(limits.receiveTimeoutMs);
        body->append(reply->readAll());
        if (body->size() > limits.maxBytes) stop(QStringLiteral("too large"));
    });
    // The client and reply are released before the context is tested, so they are freed even when
    // nobody is left to call.
    QObject::connect(reply, &QNetworkReply::finished, client, [=] {
        timer->stop();
        reply->deleteLater();
        client->deleteLater();
        if (!ctx) return;
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : -1;
        // Tested before reply->error(), since an abort also sets a network error and its general
        // text would hide the real reason.
        if (!aborted->isEmpty()) {
            done(status, QByteArray(), *aborted);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            done(status, QByteArray(), reply->errorString());
            return;
        }
        // Picks up bytes still waiting in the reply that no readyRead has taken.
        body->append(reply->readAll());
        done(status, *body, QString());
    });
}

void downLoadSvg(const QString& url, const QObject* context, const Limits& limits, const Render& render,
                 std::function<void(int)> done) {
    fetchBytes(url, context, limits, [url, render, done](int status, const QByteArray& body, const QString& error) {
        // An answer such as 204 has no transport error, so the status needs its own test; it is
        // logged as "refused".
        if (!error.isEmpty() || status != 200) {
            Log::e(kTag, QStringLiteral("fetch failed (%1, status %2): %3")
                             .arg(error.isEmpty() ? QStringLiteral("refused") : error)
                             .arg(status)
                             .arg(url));
            done(kFailed);
            return;
        }
        // The decoder replaces bad bytes instead of stopping, so hasError() must be asked before
        // the text is used.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(body);
        if (utf8.hasError()) {
            Log::e(kTag, QStringLiteral("the file is not UTF-8 text: ") + url);
            done(kFailed);
            return;
        }
        done(placeSvgText(text, render));
    });
}

}  // namespace SvgJoinRoad
