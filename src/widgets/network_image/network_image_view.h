#pragma once
// A picture loaded from a network address and scaled to fit its box; the fallback asset shows
// while it loads and when it cannot be loaded (not http/https, a failed request, an answer over
// the size limit, undecodable bytes). Addresses often come from a server: the fetch goes through a
// plain client (no token, no application headers), the bytes are decoded on a worker by the image
// codec, and decoded pictures are kept in a memory cache bounded in bytes (nothing on disk).
#include <QImage>
#include <QPointer>
#include <QWidget>

class QNetworkReply;

class NetworkImageView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;
    static constexpr qint64 kMemoryCacheBytes = 64 * 1024 * 1024;

    NetworkImageView(const QString& url, const QString& fallbackAsset, QSize size, QWidget* parent = nullptr);
    ~NetworkImageView() override;

    bool isLoading() const { return !_reply.isNull() || !_decoding.isNull(); }
    bool showsFallback() const { return _fallback; }
    const QImage& image() const { return _image; }
    // Where the fitted picture lies in its box (default: centred).
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return _alignment; }

    static void clearMemoryCache();
    static qint64 memoryCacheBytes();

signals:
    // The fetch has ended, with the picture or the fallback.
    void loaded();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void useFallback();
    void finish(const QImage& image, const QString& url);
    QString _fallbackAsset;
    Qt::Alignment _alignment = Qt::AlignCenter;
    QImage _image;
    bool _fallback = true;
    QPointer<QNetworkReply> _reply;
    QPointer<QObject> _decoding;
};
