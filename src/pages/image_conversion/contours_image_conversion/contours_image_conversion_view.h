#pragma once
// The contours page of the image conversion dialog: the outlined preview and BACK to the edit page.
// The contour editing and import come with their own work.
#include <QByteArray>
#include <QWidget>
#include <functional>

class ContoursImageConversionView : public QWidget {
    Q_OBJECT
public:
    ContoursImageConversionView(const QByteArray& imageBytes, const QByteArray& newImageBytes,
                                const QByteArray& lastImageBytes, std::function<void()> onImported,
                                QWidget* parent = nullptr);
    const QByteArray& imageBytes() const { return _imageBytes; }
    const QByteArray& newImageBytes() const { return _newImageBytes; }
    const QByteArray& lastImageBytes() const { return _lastImageBytes; }

private:
    QByteArray _imageBytes;
    QByteArray _newImageBytes;
    QByteArray _lastImageBytes;
    std::function<void()> _onImported;
};
