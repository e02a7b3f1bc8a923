/*
 * Shows a picture cropped to a circle, taken from given bytes, from a web address or from a
 * built-in placeholder. setAvatar() drops the fetch under way and picks the source; for an address
 * it shows the placeholder and starts fetch(), whose finished handler swaps the picture in later.
 * _reply marks the one fetch that still counts, so a late answer to an earlier address is not
 * drawn. Painting only reads _image.
 */
#include "widgets/avatar/user_avatar.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

#include "foundation/log/log.h"
#include "foundation/network/http_client.h"

namespace {
QNetworkAccessManager& avatarPictureClient() {
    // The process's client factory (certificates checked, no less safe redirects).
    static QNetworkAccessManager* nam = MyHttpOverrides::createHttpClient();
    return *nam;
}
}  // namespace

UserAvatar::UserAvatar(const QString& avatarUrl, const QByteArray& imageBytes, int size, QWidget* parent)
    : QWidget(parent) {
    setAvatarSize(size);
    setAvatar(avatarUrl, imageBytes);
}

UserAvatar::~UserAvatar() {
    // abort() emits finished, so the handler in fetch() can run here, while the members it uses
    // still exist.
    if (_reply) _reply->abort();
}

void UserAvatar::setAvatarSize(int size) {
    setFixedSize(size, size);
    update();
}

void UserAvatar::showPlaceholder() {
    _source = Source::placeholder;
    _image = QImage(QString::fromLatin1(kPlaceholder));
    update();
}

void UserAvatar::setAvatar(const QString& avatarUrl, const QByteArray& imageBytes) {
    if (_reply) {
        QNetworkReply* old = _reply;
        // Cleared before abort(), so the finished handler sees a reply that is no longer current
        // and only deletes it, without logging or emitting loaded().
        _reply = nullptr;
        old->abort();
    }
    const QString url = avatarUrl.trimmed();
    if (url.isEmpty() || url == QLatin1String("default")) return showPlaceholder();
    if (!imageBytes.isEmpty()) {
        QImage img = QImage::fromData(imageBytes);
        // Bytes that cannot be decoded end at the placeholder; the address is not tried instead.
        if (img.isNull()) return showPlaceholder();
        _source = Source::bytes;
        _image = std::move(img);
        update();
        return;
    }
    showPlaceholder();
    fetch(url);
}

void UserAvatar::fetch(const QString& url) {
    const QUrl address(url);
    if (!MyHttpOverrides::isWebUrl(address)) {
        Log::e(this, QStringLiteral("avatar address refused: ") + address.toDisplayString());
        // Emitted before setAvatar() returns, so whoever connects after construction does not see
        // it for an address refused there.
        emit loaded();
        return;
    }
    QNetworkReply* reply = avatarPictureClient().get(QNetworkRequest(address));
    _reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != _reply) return;  // replaced meanwhile
        _reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QImage img;
        // A reply without an HTTP status reads as 0 here and counts as failed.
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            img = QImage::fromData(reply->readAll());
        if (img.isNull()) {
            Log::e(this, QStringLiteral("avatar not loaded: ") + reply->url().toDisplayString());
        } else {
            _source = Source::url;
            _image = std::move(img);
            update();
        }
        emit loaded();
    });
}

void UserAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF outer = QRectF(rect());
    // White border of 2, the picture covering the circle inside it.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(outer);
    const QRectF inner = outer.adjusted(2, 2, -2, -2);
    QPainterPath clip;
    clip.addEllipse(inner);
    p.setClipPath(clip);
    if (!_image.isNull()) {
        // Cover: scale to fill, crop the overflow.
        const QSizeF s = QSizeF(_image.size()).scaled(inner.size(), Qt::KeepAspectRatioByExpanding);
        // Centred on the circle: at size 48 inner is 44 x 44, a 200 x 100 picture scales to 88 x
        // 44 and starts at x = 24 - 44 = -20, so the clip cuts 22 from each side.
        const QRectF target(inner.center().x() - s.width() / 2, inner.center().y() - s.height() / 2, s.width(),
                            s.height());
        p.drawImage(target, _image);
    }
}

UserAvatar* userAvatar(const QString& avatarUrl, const QByteArray& imageBytes, int size, QWidget* parent) {
    return new UserAvatar(avatarUrl, imageBytes, size, parent);
}
