#pragma once
// Downloads catalogue fonts into the application support folder, one download per font name at a
// time, with a plain GET of its own (no application headers, no token, no response cache). A
// finished download is recorded in the preferences ("font_list", "font_<name>") and its family
// registered with the text engine.
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

class QNetworkAccessManager;

class DownloadManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFontListKey = "font_list";
    static constexpr const char* kFontPathPrefix = "font_";

    static DownloadManager& instance();

    // Ends when the download has ended (at once when it did not start). Failures are logged and
    // reported through `onComplete("", false)`.
    QFuture<void> downloadOnlineFont(const QString& url, const QString& fontName);

    // Font name -> address, one entry per download in flight.
    const QMap<QString, QString>& downloadTasks() const { return _downloadTasks; }

    // The file a font's download is written to: the support folder + "/" + the name + ".ttf",
    // with a name that is not a plain file name replaced by its SHA-256 in hex. "" when the
    // support folder is not set or the path would leave it.
    static QString fontFilePath(const QString& fontName);

    // The panel that became ready last receives the reports.
    std::function<void(const QString& fontName, bool success)> onComplete;
    std::function<void(const QString& fontName, qint64 received, qint64 expected)> onProgress;

private:
    explicit DownloadManager(QObject* parent = nullptr);
    QNetworkAccessManager* network();

    QMap<QString, QString> _downloadTasks;
    QNetworkAccessManager* _network = nullptr;
};
