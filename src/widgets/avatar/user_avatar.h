#pragma once
// The round user picture: a circle (48 by default) with a white 2-px border. The placeholder when
// the address is "default" or blank (even with bytes), else the given bytes, else the picture at the
// address. Only http and https addresses are fetched; a failed or undecodable picture shows the
// placeholder.
#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QNetworkReply;

class UserAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPlaceholder = ":/assets/images/user/user_avatar.png";
    enum class Source { placeholder, bytes, url };

    explicit UserAvatar(const QString& avatarUrl, const QByteArray& imageBytes = {}, int size = 48,
                        QWidget* parent = nullptr);
    ~UserAvatar() override;

    void setAvatar(const QString& avatarUrl, const QByteArray& imageBytes = {});
    void setAvatarSize(int size);

    Source source() const { return _source; }
    // What is drawn (the placeholder until a fetched picture has arrived).
    const QImage& image() const { return _image; }
    bool isLoading() const { return !_reply.isNull(); }

signals:
    // A fetch has ended (with the picture or the placeholder).
    void loaded();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void showPlaceholder();
    void fetch(const QString& url);

    Source _source = Source::placeholder;
    QImage _image;
    QPointer<QNetworkReply> _reply;
};

// The function form the screens use.
UserAvatar* userAvatar(const QString& avatarUrl, const QByteArray& imageBytes = {}, int size = 48,
                       QWidget* parent = nullptr);
