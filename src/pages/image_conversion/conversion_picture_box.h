#pragma once
// The picture box of the image conversion pages: the picture (encoded bytes, decoded off the UI
// thread) shown whole, centred, scaled down to fit and never enlarged, over the chequer background.
#include <QByteArray>
#include <QImage>
#include <QWidget>

class ConversionPictureBox : public QWidget {
    Q_OBJECT
public:
    ConversionPictureBox(const QByteArray& bytes, QSize size, QWidget* parent = nullptr);
    // Shows other bytes; the last picture stays until they are decoded. The same bytes do nothing.
    void setBytes(const QByteArray& bytes);
    const QByteArray& bytes() const { return _bytes; }
    // The decoded picture; null until decoded or when undecodable.
    const QImage& picture() const { return _picture; }
    bool isDecoded() const { return _decoded; }
    // Where the picture is drawn inside the box.
    QRectF pictureRect() const;

signals:
    void decoded();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void decode();

    QByteArray _bytes;
    QImage _picture;
    bool _decoded = false;
    quint64 _serial = 0;
};

// The chequer background tile ("gird.jpg").
QBrush conversionChequerBrush();
