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

signals:
    // The fetch has ended, with the picture or the fallback.
    void loaded();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void useFallback();
    QString _fallbackAsset;
    QImage _image;
    bool _fallback = true;
    QPointer<QNetworkReply> _reply;
};
