#pragma once
// The opt-in response cache: network first; a 2xx answer is stored, and when the network fails an
// unexpired stored answer is returned instead, marked as coming from the cache. Entries live in
// SQLite (`<cache>/store/http_cache.sqlite`) with the most recent 100 also held in memory.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <list>

#include "foundation/network/http_interceptor.h"
#include "platform/clock.h"

struct sqlite3;

struct CacheEntry {
    QString key;
    int statusCode = 200;
    HttpHeaders headers;
    QByteArray body;
    qint64 storedAtMs = 0;
    qint64 expiresAtMs = 0;
};

class ResponseCacheStore {
public:
    static constexpr qint64 kDefaultMaxAgeSeconds = 604800;  // 7 days
    static constexpr int kMemoryEntries = 100;

    // `folder` is created when missing; an empty folder keeps the entries in memory only.
    explicit ResponseCacheStore(QString folder, Clock clock = systemClock());
    ~ResponseCacheStore();
    ResponseCacheStore(const ResponseCacheStore&) = delete;
    ResponseCacheStore& operator=(const ResponseCacheStore&) = delete;

    bool isOpen() const { return _db != nullptr; }
    QString databasePath() const { return _path; }

    // METHOD (upper case; POST when none) + host + path + body text + query text.
    static QString keyFor(const HttpRequestOptions& o);
    // The lifetime the response's "cache-control" max-age or "expires" gives, else 7 days.
    static qint64 maxAgeSeconds(const HttpHeaders& headers, const QDateTime& now);

    void put(const HttpRequestOptions& request, const HttpResponse& response);
    // The entry when there is one that has not expired.
    std::optional<CacheEntry> get(const QString& key);
    void clear();
    int memoryCount() const { return static_cast<int>(_lru.size()); }

private:
    void remember(const CacheEntry& e);
    std::optional<CacheEntry> loadFromDisk(const QString& key);

    QString _path;
    Clock _clock;
    sqlite3* _db = nullptr;
    std::list<CacheEntry> _lru;  // most recent first
    QHash<QString, std::list<CacheEntry>::iterator> _index;
};

class CacheInterceptor : public Interceptor {
public:
    explicit CacheInterceptor(std::shared_ptr<ResponseCacheStore> store) : _store(std::move(store)) {}
    void onResponse(HttpResponse response, ResponseInterceptorHandler handler) override;
    void onError(HttpError error, ErrorInterceptorHandler handler) override;
    ResponseCacheStore& store() { return *_store; }

private:
    std::shared_ptr<ResponseCacheStore> _store;
};
