#pragma once
// A picture loaded from a network address and scaled to fit its box; the fallback asset shows
// while it loads and when it cannot be loaded (not http/https, a failed request, undecodable bytes).
#include <QImage>
#include <QPointer>
#include <QWidget>

class QNetworkReply;

class NetworkImageView : public QWidget {
    Q_OBJECT
public:
    NetworkImageView(const QString& url, const QString& fallbackAsset, QSize size, QWidget* parent = nullptr);
    ~NetworkImageView() override;

    bool isLoading() const { return !_reply.isNull(); }
    bool showsFallback() const { return _fallback; }
    const QImage& image() const { return _image; }
    // Where the fitted picture lies in its box (default: centred).
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return _alignment; }

signals:
    // The fetch has ended, with the picture or the fallback.
    void loaded();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void useFallback();
    QString _fallbackAsset;
    Qt::Alignment _alignment = Qt::AlignCenter;
    QImage _image;
    bool _fallback = true;
    QPointer<QNetworkReply> _reply;
};
