/*
 * Keeps successful responses so that a later failure of the same request can be answered from
 * them. On a response, the interceptor has the store compute a key and an absolute expiry time and
 * write the entry to memory and then to SQLite; on an error it computes the same key and asks for
 * an unexpired entry. Memory is a most-recent-first list plus a hash from key to list position,
 * and the two must change together. A null database handle means memory-only operation, so the
 * disk steps test it first.
 */
#include "foundation/network/response_cache.h"

#include <sqlite3.h>

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "foundation/log/log.h"

namespace {

// Headers are written as an array of pairs, such as [["a","1"],["a","2"]], since an object would
// lose repeated names.
QByteArray headersToText(const HttpHeaders& h) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const auto& [k, v] : h) j.push_back({k.toStdString(), v.toStdString()});
    return QByteArray::fromStdString(j.dump());
}

// Text that does not parse, or is not an array, gives an empty list, and a malformed pair is
// skipped, so a damaged row cannot throw from here.
HttpHeaders headersFromText(const QByteArray& t) {
    HttpHeaders h;
    auto j = nlohmann::ordered_json::parse(t.constData(), t.constData() + t.size(), nullptr, false);
    if (!j.is_array()) return h;
    for (const auto& p : j)
        if (p.is_array() && p.size() == 2 && p[0].is_string() && p[1].is_string())
            h.append({QString::fromStdString(p[0].get<std::string>()), QString::fromStdString(p[1].get<std::string>())});
    return h;
}

}  // namespace

ResponseCacheStore::ResponseCacheStore(QString folder, Clock clock) : _clock(std::move(clock)) {
    // Leaves _db null, which is the memory-only mode; a failed mkpath, open or table creation ends
    // in the same state.
    if (folder.isEmpty()) return;
    if (!QDir().mkpath(folder)) {
        Log::e(QStringLiteral("ResponseCache"), QStringLiteral("cannot create ") + folder);
        return;
    }
    _path = QDir(folder).filePath(QStringLiteral("http_cache.sqlite"));
    if (sqlite3_open_v2(_path.toUtf8().constData(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 normally hands back a handle even when it fails. The message is read
        // from that handle, so it must come before the close, and the close is still needed to
        // release it.
        Log::e(QStringLiteral("ResponseCache"), QString::fromUtf8(sqlite3_errmsg(_db)));
        sqlite3_close(_db);
        _db = nullptr;
        return;
    }
    const char* ddl =
        "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY, status INTEGER NOT NULL, "
        "headers BLOB NOT NULL, body BLOB NOT NULL, stored_at INTEGER NOT NULL, expires_at INTEGER NOT NULL)";
    char* msg = nullptr;
    if (sqlite3_exec(_db, ddl, nullptr, nullptr, &msg) != SQLITE_OK) {
        Log::e(QStringLiteral("ResponseCache"), QString::fromUtf8(msg ? msg : "create failed"));
        // The message was allocated by SQLite and has to be released with its own function; a null
        // pointer is accepted.
        sqlite3_free(msg);
        sqlite3_close(_db);
        _db = nullptr;
    }
}

ResponseCacheStore::~ResponseCacheStore() {
    if (_db) sqlite3_close(_db);
}

// The parts are joined without separators: GET on host h, path /a, with no body and x=1 gives
// "GETh/ax=1". Parameters already in the URL come first, then queryParameters in their own order,
// so the same parameters in another order make a different key.
QString ResponseCacheStore::keyFor(const HttpRequestOptions& o) {
    const QUrl url(o.url);
    QString method = o.method.isEmpty() ? QStringLiteral("POST") : o.method.toUpper();
    QUrlQuery q(url);
    for (const auto& [k, v] : o.queryParameters) q.addQueryItem(k, v);
    return method + url.host() + url.path() + QString::fromUtf8(o.bodyBytes()) + q.toString(QUrl::FullyEncoded);
}

// A max-age wins over "expires", and a header that does not parse falls through to the next
// choice. "max-age=60" gives 60; digits too large for a qint64 give 0, because toLongLong returns
// 0 on overflow.
qint64 ResponseCacheStore::maxAgeSeconds(const HttpHeaders& headers, const QDateTime& now) {
    if (auto cc = httpHeader(headers, QStringLiteral("cache-control"))) {
        static const QRegularExpression re(QStringLiteral("max-age\\s*=\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        auto m = re.match(*cc);
        if (m.hasMatch()) return m.captured(1).toLongLong();
    }
    if (auto ex = httpHeader(headers, QStringLiteral("expires"))) {
        QDateTime t = QDateTime::fromString(ex->trimmed(), Qt::RFC2822Date);
        // A date already past counts as 0 seconds, which get() treats as expired at once.
        if (t.isValid()) return std::max<qint64>(0, now.secsTo(t));
    }
    return kDefaultMaxAgeSeconds;
}

// Puts the entry at the front, dropping an older one with the same key first so that list and
// index hold one entry per key. The index can store list iterators because std::list keeps them
// valid while other elements come and go.
void ResponseCacheStore::remember(const CacheEntry& e) {
    if (auto it = _index.find(e.key); it != _index.end()) {
        _lru.erase(it.value());
        _index.erase(it);
    }
    _lru.push_front(e);
    _index.insert(e.key, _lru.begin());
    while (static_cast<int>(_lru.size()) > kMemoryEntries) {
        // The key is read from the last node, so the index entry has to go before the node does.
        // Adding a 101st entry drops the least recently used one from memory, while its row on
        // disk stays.
        _index.remove(_lru.back().key);
        _lru.pop_back();
    }
}

void ResponseCacheStore::put(const HttpRequestOptions& request, const HttpResponse& response) {
    const QDateTime now = _clock();
    CacheEntry e;
    e.key = keyFor(request);
    e.statusCode = response.statusCode;
    e.headers = response.headers;
    e.body = response.body;
    e.storedAtMs = now.toMSecsSinceEpoch();
    // The lifetime becomes an absolute time in milliseconds: stored at 1000000 with max-age=60,
    // the entry expires at 1060000.
    e.expiresAtMs = e.storedAtMs + maxAgeSeconds(response.headers, now) * 1000;
    // Memory is filled before the disk is tried, so a failing database still leaves the entry
    // usable in this run.
    remember(e);
    if (!_db) return;
    sqlite3_stmt* st = nullptr;
    // The key is the primary key, so storing the same request again replaces its row, expiry
    // included.
    if (sqlite3_prepare_v2(_db, "INSERT OR REPLACE INTO entries VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &st, nullptr) != SQLITE_OK)
        return;
    const QByteArray key = e.key.toUtf8(), hdr = headersToText(e.headers);
    sqlite3_bind_text(st, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, e.statusCode);
    sqlite3_bind_blob(st, 3, hdr.constData(), static_cast<int>(hdr.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 4, e.body.constData(), static_cast<int>(e.body.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 5, e.storedAtMs);
    sqlite3_bind_int64(st, 6, e.expiresAtMs);
    // The error text belongs to the connection's latest call, so it is read before the statement
    // is finalized.
    if (sqlite3_step(st) != SQLITE_DONE)
        Log::e(QStringLiteral("ResponseCache"), QString::fromUtf8(sqlite3_errmsg(_db)));
    sqlite3_finalize(st);
}

// Returns the row as stored, without looking at its expiry; get() checks that for both sources.
std::optional<CacheEntry> ResponseCacheStore::loadFromDisk(const QString& key) {
    if (!_db) return std::nullopt;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT status, headers, body, stored_at, expires_at FROM entries WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    const QByteArray k = key.toUtf8();
    sqlite3_bind_text(st, 1, k.constData(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    std::optional<CacheEntry> out;
    if (sqlite3_step(st) == SQLITE_ROW) {
        CacheEntry e;
        e.key = key;
        e.statusCode = sqlite3_column_int(st, 0);
        // Result columns count from 0, while bound parameters count from 1. The blob memory
        // belongs to the statement, so QByteArray copies it before sqlite3_finalize releases it.
        e.headers = headersFromText(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1)));
        e.body = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 2)), sqlite3_column_bytes(st, 2));
        e.storedAtMs = sqlite3_column_int64(st, 3);
        e.expiresAtMs = sqlite3_column_int64(st, 4);
        out = e;
    }
    sqlite3_finalize(st);
    return out;
}

std::optional<CacheEntry> ResponseCacheStore::get(const QString& key) {
    std::optional<CacheEntry> e;
    // This copies the entry out of the list. remember() erases the old node before inserting, so
    // passing it a reference into the list would leave it reading a destroyed entry.
    if (auto it = _index.find(key); it != _index.end()) e = *it.value();
    else e = loadFromDisk(key);
    if (!e) return std::nullopt;
    // An entry whose expiry equals the current time is already expired. It is not deleted here: it
    // stays until put() replaces it, clear() runs or, in memory, newer entries push it out.
    if (e->expiresAtMs <= _clock().toMSecsSinceEpoch()) return std::nullopt;
    // Both a memory hit and a row loaded from disk move to the front, so use as well as storage
    // counts for the eviction order.
    remember(*e);
    return e;
}

void ResponseCacheStore::clear() {
    _lru.clear();
    _index.clear();
    if (_db) sqlite3_exec(_db, "DELETE FROM entries", nullptr, nullptr, nullptr);
}

void CacheInterceptor::onResponse(HttpResponse response, ResponseInterceptorHandler handler) {
    // Storing an answer that itself came from the cache would give it a fresh expiry and keep it
    // alive beyond its real age.
    if (response.request.cache && !response.fromCache && response.statusCode >= 200 && response.statusCode < 300)
        _store->put(response.request, response);
    handler.next(std::move(response));
}

void CacheInterceptor::onError(HttpError error, ErrorInterceptorHandler handler) {
    // A cancelled request goes on as an error, since its caller gave it up; other error types may
    // be answered from the store.
    if (error.request.cache && error.type != HttpErrorType::cancel) {
        if (auto e = _store->get(ResponseCacheStore::keyFor(error.request))) {
            HttpResponse r;
            r.request = error.request;
            r.statusCode = e->statusCode;
            r.headers = e->headers;
            r.body = e->body;
            r.fromCache = true;
            handler.resolve(std::move(r));
            // The handler has been answered by resolve(), so the error must not also be passed on.
            return;
        }
    }
    handler.next(std::move(error));
}
