#include "widgets/network_image/network_image_view.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QStyle>
#include <QUrl>

#include "foundation/network/http_client.h"

namespace {
QNetworkAccessManager& pictureClient() {
    static QNetworkAccessManager* nam = MyHttpOverrides::createHttpClient();
    return *nam;
}
}  // namespace

NetworkImageView::NetworkImageView(const QString& url, const QString& fallbackAsset, QSize size, QWidget* parent)
    : QWidget(parent), _fallbackAsset(fallbackAsset) {
    setFixedSize(size);
    useFallback();
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (url.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QMetaObject::invokeMethod(this, &NetworkImageView::loaded, Qt::QueuedConnection);
        return;
    }
    QNetworkReply* reply = pictureClient().get(QNetworkRequest(address));
    _reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        _reply.clear();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QImage img;
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) img.loadFromData(reply->readAll());
        if (!img.isNull()) {
            _image = img;
            _fallback = false;
        }
        update();
        emit loaded();
    });
}

NetworkImageView::~NetworkImageView() {
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
}

void NetworkImageView::useFallback() {
    _image = QImage(_fallbackAsset);
    _fallback = true;
}

void NetworkImageView::paintEvent(QPaintEvent*) {
    if (_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF s = QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QSize fitted = s.toSize();
    p.drawImage(QRectF(QStyle::alignedRect(layoutDirection(), _alignment, fitted, rect()).topLeft(), s), _image);
}

void NetworkImageView::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    update();
}
