#pragma once
// The depict page of the image conversion dialog: the depicted picture and BACK to the edit page.
// The colour list and the import come with their own work.
#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QWidget>
#include <functional>

class DepictImageConversionView : public QWidget {
    Q_OBJECT
public:
    DepictImageConversionView(const QList<QRgb>& colorList, const QByteArray& imageBytes, const QByteArray& newImageBytes,
                              std::function<void()> onImported, QWidget* parent = nullptr);
    const QList<QRgb>& colorList() const { return _colorList; }
    const QByteArray& imageBytes() const { return _imageBytes; }
    const QByteArray& newImageBytes() const { return _newImageBytes; }

private:
    QList<QRgb> _colorList;
    QByteArray _imageBytes;
    QByteArray _newImageBytes;
    std::function<void()> _onImported;
};
