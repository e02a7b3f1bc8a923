/*
 * Decodes encoded picture bytes on a worker and paints the result over a chequer background. The
 * constructor and setBytes() both go through decode(), which numbers each request so that only the
 * newest may set the picture. Both outcomes mark the box as decoded, repaint it and emit
 * decoded().
 */
#include "pages/image_conversion/conversion_picture_box.h"

#include <QPainter>

#include "pages/image_conversion/conversion_worker.h"
#include "platform/image_codec.h"

namespace {

// Undecodable bytes give a null image as a normal result, not an error.
QImage decodeForBox(const QByteArray& bytes) {
    std::optional<QImage> img = ImageCodec::decode(bytes);
    return img ? *img : QImage();
}

}  // namespace

QBrush conversionChequerBrush() {
    // Loaded on first use and then shared by all callers.
    static const QPixmap tile(QStringLiteral(":/assets/images/image_conversion/gird.jpg"));
    return tile.isNull() ? QBrush(QColor(0xF2, 0xF3, 0xF5)) : QBrush(tile);
}

ConversionPictureBox::ConversionPictureBox(const QByteArray& bytes, QSize size, QWidget* parent)
    : QWidget(parent), _bytes(bytes) {
    setFixedSize(size);
    decode();
}

void ConversionPictureBox::setBytes(const QByteArray& bytes) {
    // The cheap test for shared data spares the byte comparison in the common case.
    if (bytes.isSharedWith(_bytes) || bytes == _bytes) return;
    _bytes = bytes;
    _decoded = false;
    decode();
}

void ConversionPictureBox::decode() {
    // Only the latest request lands: an older decode finishing late is dropped.
    const quint64 serial = ++_serial;
    ConversionWorker::run(
        this, _bytes, &decodeForBox,
        [this, serial](QImage img) {
            if (serial != _serial) return;
            _picture = std::move(img);
            _decoded = true;
            update();
            emit decoded();
        },
        [this, serial](const QString&) {
            // Without this check a late failure would wipe a newer picture.
            if (serial != _serial) return;
            _picture = QImage();
            _decoded = true;
            update();
            emit decoded();
        });
}

QRectF ConversionPictureBox::pictureRect() const {
    if (_picture.isNull()) return {};
    // A 752x452 picture in a 376x452 box gets scale 0.5, so it is drawn 376x226 at y 113.
    const double scale = std::min({1.0, double(width()) / _picture.width(), double(height()) / _picture.height()});
    const QSizeF s(_picture.width() * scale, _picture.height() * scale);
    return QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

void ConversionPictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), conversionChequerBrush());
    if (_picture.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), _picture);
}
