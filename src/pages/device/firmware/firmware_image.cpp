/*
 * Names, checks and fetches firmware images. The free functions build a file path that stays
 * inside the support folder and hash a file on disk. The download object streams a reply into a
 * QSaveFile while it counts and hashes the same bytes. The reply's signals drive the transfer, and
 * its end leads to finish, which commits or drops the file, frees the transfer's objects and then
 * runs the callback. The handlers share one failure text, so an abort they cause is reported by
 * its real reason.
 */
#include "pages/device/firmware/firmware_image.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "foundation/config/global_instance.h"
#include "foundation/network/http_client.h"

namespace FirmwareImage {

// A preference that is missing, not a number, zero or negative falls back to the default:
// "1048576" sets a limit of 1 MiB, while "0" or "abc" gives 67108864 bytes.
qint64 maxBytes() {
    const auto v = GlobalInstance::instance().textPreference(QString::fromLatin1(kMaxBytesKey));
    bool ok = false;
    const qint64 n = v ? v->toLongLong(&ok) : 0;
    return ok && n > 0 ? n : kDefaultMaxBytes;
}

bool isPlainPart(const QString& part) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    for (const QChar c : part)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0)) return false;
    return true;
}

std::optional<QString> filePath(const QString& sn, const QString& version) {
    if (!isPlainPart(sn) || !isPlainPart(version)) return std::nullopt;
    const QString support = GlobalInstance::instance().paths.supportDir;
    if (support.isEmpty()) return std::nullopt;
    const QString path = support + QStringLiteral("/firmware_") + sn + QLatin1Char('_') + version + QStringLiteral("_file.bin");
    // The name must stay a direct child of the support folder.
    const QString root = QDir::cleanPath(QFileInfo(support).absoluteFilePath()) + QLatin1Char('/');
    // With the support folder "/data/app", serial "A1" and version "1.2" this is
    // "/data/app/firmware_A1_1.2_file.bin": it starts with the root "/data/app/" and has no
    // further slash after it.
    const QString resolved = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!resolved.startsWith(root) || resolved.indexOf(QLatin1Char('/'), root.size()) >= 0) return std::nullopt;
    return path;
}

std::optional<QString> sha256Of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace FirmwareImage

FirmwareImageDownload::FirmwareImageDownload(QObject* parent)
    : QObject(parent), _network(MyHttpOverrides::createHttpClient(this)) {}

FirmwareImageDownload::~FirmwareImageDownload() {
    // The callback is dropped and the reply disconnected before abort, because abort emits
    // finished and would otherwise run finish on an object being destroyed.
    _done = nullptr;
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
    if (_file) _file->cancelWriting();
    delete _file;
    delete _hash;
}

void FirmwareImageDownload::start(const QString& url, const QString& target, const std::optional<QString>& sha256,
                                  std::function<void(bool, const QString&)> done) {
    if (_reply) {
        _done = nullptr;
        finish(false, QStringLiteral("replaced"));
    }
    _done = std::move(done);
    // The digest is later compared as text with the output of toHex, which is lower case, so the
    // expected one is brought to the same form.
    _sha256 = sha256 ? std::optional<QString>(sha256->trimmed().toLower()) : std::nullopt;
    _received = 0;
    _limit = FirmwareImage::maxBytes();
    _failure.clear();

    const QUrl address(url);
    auto failLater = [this](const QString& why) {
        auto done = std::move(_done);
        _done = nullptr;
        // The zero timer reports the failure after start has returned; with this object as its
        // context it is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [done, why] {
            if (done) done(false, why);
        });
    };
    if (!MyHttpOverrides::isWebUrl(address)) return failLater(QStringLiteral("not an http or https address: ") + url);
    QDir().mkpath(QFileInfo(target).absolutePath());
    _file = new QSaveFile(target);
    if (!_file->open(QIODevice::WriteOnly)) {
        const QString why = _file->errorString();
        delete _file;
        _file = nullptr;
        return failLater(why);
    }
    _hash = new QCryptographicHash(QCryptographicHash::Sha256);

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = _network->get(request);
    _reply = reply;
    // Refuses an oversized image by its announced length, before the body is taken in. The abort
    // ends in the finished handler, which reports _failure.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply != _reply || !_failure.isEmpty()) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > _limit) {
            _failure = QStringLiteral("the image is larger than %1 bytes").arg(_limit);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply != _reply || !_failure.isEmpty()) return;
        const QByteArray chunk = reply->readAll();
        _received += chunk.size();
        // Counting the real bytes also covers replies that announce no length, and the test comes
        // before the chunk is hashed or written.
        if (_received > _limit) {
            _failure = QStringLiteral("the image is larger than %1 bytes").arg(_limit);
            reply->abort();
            return;
        }
        _hash->addData(chunk);
        if (_file->write(chunk) != chunk.size()) {
            _failure = _file->errorString();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != _reply) return;
        // _failure is looked at first, since an aborted reply also carries a cancellation error
        // whose text would hide the cause.
        if (!_failure.isEmpty()) return finish(false, _failure);
        if (reply->error() != QNetworkReply::NoError) return finish(false, reply->errorString());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) return finish(false, QStringLiteral("status %1").arg(status));
        // Bytes still buffered at the end pass through the same count, hash and write before the
        // totals are compared.
        const QByteArray rest = reply->readAll();
        _received += rest.size();
        if (_received > _limit) return finish(false, QStringLiteral("the image is larger than %1 bytes").arg(_limit));
        _hash->addData(rest);
        if (_file->write(rest) != rest.size()) return finish(false, _file->errorString());
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != _received)
            return finish(false, QStringLiteral("incomplete image: %1 of %2 bytes").arg(_received).arg(length.toLongLong()));
        if (_sha256) {
            const QString got = QString::fromLatin1(_hash->result().toHex());
            if (got != *_sha256) return finish(false, QStringLiteral("the image's digest does not match"));
        } else if (!length.isValid()) {
            // Without a digest the announced length is the only sign that the transfer was not cut
            // short.
            return finish(false, QStringLiteral("no digest and no length: the image cannot be checked"));
        }
        if (_received == 0) return finish(false, QStringLiteral("empty image"));
        finish(true, QString());
    });
}

void FirmwareImageDownload::finish(bool ok, const QString& why) {
    if (_reply) {
        QNetworkReply* reply = _reply;
        _reply = nullptr;
        // Disconnecting before abort keeps the finished handler from entering finish a second
        // time.
        reply->disconnect(this);
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
    bool named = false;
    QString error = why;
    if (_file) {
        if (ok) {
            // Commit renames the temporary file to the target. If that fails, a complete transfer
            // is still reported as failed, with the file's error.
            named = _file->commit();
            if (!named) error = _file->errorString();
        } else {
            _file->cancelWriting();
            _file->commit();  // cancelled: removes the temporary file, names nothing
        }
        delete _file;
        _file = nullptr;
    }
    delete _hash;
    _hash = nullptr;
    // The callback is moved out and run last, when the members are already cleared, so it sees
    // running() as false and can start another download.
    auto done = std::move(_done);
    _done = nullptr;
    if (done) done(ok && named, ok && !named ? error : why);
}
