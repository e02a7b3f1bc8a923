/*
 * Fetches a font over the network into a temporary file, moves it into place once it is complete,
 * then records it in the preferences and registers its family. _downloadTasks holds the names in
 * flight and refuses a second download of the same name. Each accepted download ends in one of two
 * ways, the fail lambda or the end of the finished handler; both remove the name, report through
 * onComplete and finish the future, in that order. The future carries no error, so success is
 * known only from onComplete.
 */
#include "foundation/manager/download_manager.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSaveFile>
#include <QTimer>
#include <memory>

#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/manager/font_family_registry.h"
#include "foundation/network/http_client.h"

namespace {
const QString kDownloadTag = QStringLiteral("DownloadManager");

// A name the server gave may hold separators, a drive, control characters or dots that would
// lead the file elsewhere; only a plain file name is used as it is.
bool isPlainFontFileName(const QString& name) {
    // The leading dot rules out "." and ".." as well as hidden files; a dot further on, as in
    // "Sans.v2", is fine.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) return false;
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control) return false;
    }
    return true;
}

void logEmptyDownloadArguments(const QString& fontName, const QString& url) {
    Log::d(kDownloadTag, QStringLiteral("下载地址或字体名称为空: fontName = ") + fontName + QStringLiteral(" ; url = ") + url);
}
}  // namespace

DownloadManager::DownloadManager(QObject* parent) : QObject(parent) {}

DownloadManager& DownloadManager::instance() {
    // Lives until the process ends; parented to the application so its network goes with it.
    static DownloadManager* manager = new DownloadManager(QCoreApplication::instance());
    return *manager;
}

QNetworkAccessManager* DownloadManager::network() {
    // Created by the first download and kept for the later ones.
    if (!_network) _network = MyHttpOverrides::createHttpClient(this);
    return _network;
}

QString DownloadManager::fontFilePath(const QString& fontName) {
    const QString support = GlobalInstance::instance().paths.supportDir;
    if (support.isEmpty()) return {};
    // "a/b" is stored under the 64 hex digits of its hash. The same name always gives the same
    // file, so a repeated download replaces it.
    const QString file = isPlainFontFileName(fontName)
                             ? fontName
                             : QString::fromLatin1(QCryptographicHash::hash(fontName.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QString path = support + QLatin1Char('/') + file + QStringLiteral(".ttf");
    const QString root = QDir::cleanPath(QFileInfo(support).absoluteFilePath()) + QLatin1Char('/');
    const QString resolved = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The file must lie directly in the support folder: with root "/data/app/" the path
    // "/data/app/x.ttf" passes, as no slash follows the first 10 characters, while
    // "/data/app/b/x.ttf" would give "".
    if (!resolved.startsWith(root) || resolved.indexOf(QLatin1Char('/'), root.size()) >= 0) return {};
    return path;
}

QFuture<void> DownloadManager::downloadOnlineFont(const QString& url, const QString& fontName) {
    if (url.isEmpty() || fontName.isEmpty()) {
        logEmptyDownloadArguments(fontName, url);
        return QtFuture::makeReadyFuture();
    }
    // The name alone decides, even if the address differs. The returned future is already finished
    // and does not follow the running download; onComplete is not called for this request.
    if (_downloadTasks.contains(fontName)) {
        Log::d(kDownloadTag, QStringLiteral("当前已存在 ") + fontName + QStringLiteral(" 的下载任务"));
        return QtFuture::makeReadyFuture();
    }
    // Recorded before anything can wait, so that a name never downloads twice at once.
    _downloadTasks.insert(fontName, url);

    // Shared because QPromise cannot be copied, while `fail` is copied into several handlers.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    auto fail = [this, fontName, promise](const QString& why) {
        Log::d(kDownloadTag, QStringLiteral("下载失败   ") + fontName + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
        // Removed before the report, so that onComplete may start the same font again at once. The
        // future finishes last, when the report has been made.
        _downloadTasks.remove(fontName);
        if (onComplete) onComplete(QString(), false);
        promise->finish();
    };

    const QUrl address(url);
    const QString target = fontFilePath(fontName);
    if (!MyHttpOverrides::isWebUrl(address)) {
        // Reported after this call returns, as a transfer that failed.
        QTimer::singleShot(0, this, [fail] { fail(QStringLiteral("not an http or https address")); });
        return future;
    }
    if (target.isEmpty()) {
        QTimer::singleShot(0, this, [fail] { fail(QStringLiteral("no place for the file")); });
        return future;
    }
    QDir().mkpath(GlobalInstance::instance().paths.supportDir);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed download
    // leaves an earlier font file untouched. The handlers share it to keep it alive after this
    // method returns.
    auto file = std::make_shared<QSaveFile>(target);
    if (!file->open(QIODevice::WriteOnly)) {
        // Copied now, because the file object is released when this method returns, before the
        // timer fires.
        const QString why = file->errorString();
        QTimer::singleShot(0, this, [fail, why] { fail(why); });
        return future;
    }

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = network()->get(request);
    auto writeFailed = std::make_shared<bool>(false);
    // Written chunk by chunk, so the whole font is not held in memory during the transfer.
    connect(reply, &QNetworkReply::readyRead, this, [reply, file, writeFailed] {
        const QByteArray chunk = reply->readAll();
        if (!*writeFailed && file->write(chunk) != chunk.size()) {
            *writeFailed = true;
            // The flag is set before abort(), since abort() makes the reply emit finished, and
            // that handler reads the flag to tell a disk error from a network error.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, fontName](qint64 received, qint64 total) {
        // `total` is -1 while the server has not told the size.
        if (onProgress) onProgress(fontName, received, total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, writeFailed, fontName, target, promise, fail] {
        // The reply is still emitting its signal here, so it is deleted later from the event loop.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && !*writeFailed) {
            // Picks up bytes that no readyRead handler has taken yet; without them the file could
            // end short.
            const QByteArray rest = reply->readAll();
            if (file->write(rest) != rest.size()) *writeFailed = true;
        }
        // commit() stands last so that it runs only after a clean transfer with status 200; an
        // error page sent with 404 never becomes the font file.
        if (reply->error() != QNetworkReply::NoError || status != 200 || *writeFailed || !file->commit()) {
            file->cancelWriting();
            fail(*writeFailed ? file->errorString()
                              : reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                          : QStringLiteral("status %1").arg(status));
            return;
        }
        Preferences& prefs = GlobalInstance::instance().ensurePreferences();
        QStringList list = prefs.getStringList(QString::fromLatin1(kFontListKey)).value_or(QStringList());
        list.append(fontName);
        prefs.setStringList(QString::fromLatin1(kFontListKey), list);
        // The key uses the font's own name even when the file is named by its hash, so the path is
        // looked up by name: "font_a/b" leads to the hashed file.
        prefs.setString(QString::fromLatin1(kFontPathPrefix) + fontName, target);
        // The family is registered after the completion report, as the reading is not awaited.
        QTimer::singleShot(0, this, [fontName, target] {
            QFile f(target);
            if (f.open(QIODevice::ReadOnly)) FontFamilyRegistry::registerFamily(fontName, f.readAll());
        });
        Log::d(kDownloadTag, QStringLiteral("下载成功   ") + list.join(QStringLiteral(", ")));
        // The same order as in `fail`: the name is free before onComplete runs, and the future
        // finishes after it.
        _downloadTasks.remove(fontName);
        if (onComplete) onComplete(fontName, true);
        promise->finish();
    });
    return future;
}
