/*
 * Shows a fallback picture first and replaces it once the network picture is ready. The
 * constructor does all the starting: an unusable address or a cache hit ends there, otherwise a
 * request runs, its body is decoded on a worker thread, and finish stores, caches and announces
 * the outcome. Callbacks and cache access stay on the main thread; only the decoding leaves it.
 */
#include "widgets/network_image/network_image_view.h"

#include <QCache>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QStyle>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "foundation/network/http_client.h"
#include "platform/image_codec.h"

namespace {
// A plain client of its own: pictures named by a server never carry the token or the app's headers.
QNetworkAccessManager& pictureClient() {
    static QNetworkAccessManager* nam = MyHttpOverrides::createHttpClient();
    return *nam;
}

// Decoded pictures by address, bounded by their bytes (cost in KiB). Main thread only.
QCache<QString, QImage>& memoryCache() {
    // Costs count in KiB so that they fit the cache's int: 64 MiB becomes 65536.
    static QCache<QString, QImage> cache(int(NetworkImageView::kMemoryCacheBytes / 1024));
    return cache;
}
}  // namespace

NetworkImageView::NetworkImageView(const QString& url, const QString& fallbackAsset, QSize size, QWidget* parent)
    : QWidget(parent), _fallbackAsset(fallbackAsset) {
    setFixedSize(size);
    useFallback();
    const QUrl address(url);
    if (url.isEmpty() || !MyHttpOverrides::isWebUrl(address)) {
        // Queued, because nobody can have connected to loaded while the constructor is still
        // running.
        QMetaObject::invokeMethod(this, &NetworkImageView::loaded, Qt::QueuedConnection);
        return;
    }
    if (const QImage* cached = memoryCache().object(url)) {
        // The copy shares its pixels with the cache entry and stays valid after that entry is
        // evicted.
        _image = *cached;
        _fallback = false;
        QMetaObject::invokeMethod(this, &NetworkImageView::loaded, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = pictureClient().get(request);
    _reply = reply;
    // Larger answers are dropped unread: a picture address cannot fill the memory.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] {
        // A missing length header reads as 0 and passes here; the progress check below then counts
        // the bytes that really arrive.
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > kMaxBodyBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxBodyBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        _reply.clear();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            finish(QImage(), url);
            return;
        }
        // Asking for one byte over the limit tells a body of exactly 16777216 bytes, which is
        // accepted, from a longer one.
        const QByteArray bytes = reply->read(kMaxBodyBytes + 1);
        if (bytes.size() > kMaxBodyBytes) {
            finish(QImage(), url);
            return;
        }
        // Decoding leaves the main thread; the codec refuses decompression bombs.
        auto* watcher = new QFutureWatcher<QImage>(this);
        _decoding = watcher;
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, url] {
            watcher->deleteLater();
            _decoding.clear();
            finish(watcher->result(), url);
        });
        // Set after the connection so that finished cannot be missed. The lambda holds its own
        // copy of the bytes and nothing of the view, which may be destroyed during decoding.
        watcher->setFuture(QtConcurrent::run([bytes] { return ImageCodec::decode(bytes).value_or(QImage()); }));
    });
}

NetworkImageView::~NetworkImageView() {
    // abort emits finished synchronously, so disconnect first or the handler would run on a view
    // being destroyed.
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
}

void NetworkImageView::finish(const QImage& image, const QString& url) {
    if (!image.isNull()) {
        _image = image;
        _fallback = false;
        // A 640 x 480 picture at 4 bytes a pixel costs 1200; the minimum of 1 keeps tiny pictures
        // from counting as free.
        const qsizetype kib = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
        if (kib <= kMemoryCacheBytes / 1024) memoryCache().insert(url, new QImage(image), int(kib));
    }
    update();
    emit loaded();
}

void NetworkImageView::clearMemoryCache() { memoryCache().clear(); }

qint64 NetworkImageView::memoryCacheBytes() { return qint64(memoryCache().totalCost()) * 1024; }

void NetworkImageView::useFallback() {
    _image = _fallbackAsset.isEmpty() ? QImage() : QImage(_fallbackAsset);
    _fallback = true;
}

void NetworkImageView::paintEvent(QPaintEvent*) {
    if (_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Small pictures are enlarged too: 200 x 100 in a 50 x 50 box becomes 50 x 25. The rounded
    // size serves only for alignment; drawing keeps the fractional one.
    const QSizeF s = QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QSize fitted = s.toSize();
    p.drawImage(QRectF(QStyle::alignedRect(layoutDirection(), _alignment, fitted, rect()).topLeft(), s), _image);
}

void NetworkImageView::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    update();
}
