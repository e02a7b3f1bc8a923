#pragma once
// The firmware image on disk: its one file name in the support folder, the check of its digest,
// and the download that writes it. The image is fetched with a plain GET (no application headers,
// no token), kept in a temporary file beside its final name, and renamed only once it is complete
// and its digest matches.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class QCryptographicHash;

namespace FirmwareImage {

// The preference holding the largest image accepted, in bytes.
inline constexpr const char* kMaxBytesKey = "firmware_image_max_bytes";
inline constexpr qint64 kDefaultMaxBytes = 64LL * 1024 * 1024;
qint64 maxBytes();

// A serial number or version that can be part of the file name: not "", "." or "..", and
// without "/", "\" or NUL.
bool isPlainPart(const QString& part);

// The support folder + "/firmware_" + sn + "_" + version + "_file.bin"; absent when a part is not
// plain, when there is no support folder, or when the path would leave it.
std::optional<QString> filePath(const QString& sn, const QString& version);

// The file's SHA-256 in lower-case hex; absent when it cannot be read.
std::optional<QString> sha256Of(const QString& path);

}  // namespace FirmwareImage

// One download at a time; a new start abandons the one in flight (its file is never named).
class FirmwareImageDownload : public QObject {
    Q_OBJECT
public:
    explicit FirmwareImageDownload(QObject* parent = nullptr);
    ~FirmwareImageDownload() override;

    // `done(ok, why)` runs once, later (never inside this call). With `sha256` the bytes must have
    // that digest; without one the answer must announce its "content-length" and deliver all of it.
    void start(const QString& url, const QString& target, const std::optional<QString>& sha256,
               std::function<void(bool ok, const QString& why)> done);
    bool running() const { return _reply != nullptr; }

private:
    void finish(bool ok, const QString& why);

    QNetworkAccessManager* _network = nullptr;
    QNetworkReply* _reply = nullptr;  // the transfer in flight (its manager is ours)
    QSaveFile* _file = nullptr;
    QCryptographicHash* _hash = nullptr;
    std::optional<QString> _sha256;
    qint64 _received = 0;
    qint64 _limit = 0;
    QString _failure;
    std::function<void(bool, const QString&)> _done;
};
