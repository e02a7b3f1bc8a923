/*
 * Turns operations of the material library into requests for the shared HTTP client. The functions
 * that take a reply pick an HTTP method and an endpoint, then go through the file-local send,
 * which fills the request options and moves the callback on. No state is kept between calls, so
 * several requests may be under way at once.
 */
#include "pages/material/model/material_service.h"

#include <QUrl>

#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "pages/material/model/material_models.h"

namespace MaterialService {

QString withId(const QString& endpoint, const QString& id) {
    // Percent-encoding leaves pure ASCII, so the Latin-1 conversion loses nothing. The id "a/b" on
    // the endpoint "x" gives "x/a%2Fb".
    return endpoint + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

Query homeRowQuery(int recommendType) {
    return {{QStringLiteral("current"), QStringLiteral("1")},
            {QStringLiteral("sort"), QStringLiteral("create")},
            {QStringLiteral("size"), QStringLiteral("21")},
            {QStringLiteral("recommendType"), QString::number(recommendType)}};
}

namespace {
void send(const QString& method, const QString& url, const Query& query, const QObject* context, Reply reply) {
    HttpRequestOptions o;
    o.method = method;
    o.url = url;
    o.queryParameters = query;
    HttpClient::instance().request(std::move(o), context, std::move(reply));
}
}  // namespace

void getMaterialList(const Query& query, const QObject* context, Reply reply) {
    send(QStringLiteral("GET"), HttpApi::getMaterialList(), query, context, std::move(reply));
}

void getMaterialFilters(const QObject* context, Reply reply) {
    send(QStringLiteral("GET"), HttpApi::getMaterialFilters(), {}, context, std::move(reply));
}

void getMaterialHotSubjectList(const QObject* context, Reply reply) {
    send(QStringLiteral("GET"), HttpApi::getMaterialHotSubjectList(), {}, context, std::move(reply));
}

void getMaterialBannerList(const QObject* context, Reply reply) {
    send(QStringLiteral("GET"), HttpApi::getMaterialBannerList(), {}, context, std::move(reply));
}

void getMaterialDetail(const QString& id, const QObject* context, Reply reply) {
    send(QStringLiteral("GET"), withId(HttpApi::getMaterialDetail(), id), {}, context, std::move(reply));
}

void collectMaterial(const MaterialListRecords& record, const QObject* context, Reply reply) {
    // A record without an id gives an empty string, and the address then ends in "/".
    const QString id = record.id.value_or(QString());
    // The flag is read from the record as passed in; it is not changed here, so updating it after
    // a good answer is up to the caller.
    if (record.isCollected()) {
        send(QStringLiteral("DELETE"), withId(HttpApi::collectCancelMaterial(), id), {}, context, std::move(reply));
    } else {
        send(QStringLiteral("POST"), withId(HttpApi::collectMaterial(), id), {}, context, std::move(reply));
    }
}

}  // namespace MaterialService
