#pragma once
// The depict page of the image conversion dialog: the depicted picture (or the starting one, by the
// link above it) on the left; the depiction's colours as a swatch grid, BACK and the import on the
// right.
#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QWidget>
#include <functional>

class ConversionPictureBox;
class DepictImageConversionController;
class QLabel;
class QPushButton;
class QScrollArea;

// The colours, ten to a row, each cell 0.95 as wide as high.
class DepictSwatchGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPerRow = 10;
    static constexpr double kCellRatio = 0.95;
    static constexpr int kGap = 8;
    DepictSwatchGrid(QList<QRgb> colors, int width, QWidget* parent = nullptr);
    QRectF swatchRect(int index) const;
    int rowCount() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QList<QRgb> _colors;
};

class DepictImageConversionView : public QWidget {
    Q_OBJECT
public:
    DepictImageConversionView(const QList<QRgb>& colorList, const QByteArray& imageBytes, const QByteArray& newImageBytes,
                              std::function<void()> onImported, QWidget* parent = nullptr);
    ~DepictImageConversionView() override;

    const QList<QRgb>& colorList() const;
    const QByteArray& imageBytes() const;
    const QByteArray& newImageBytes() const;
    DepictImageConversionController* controller() const { return _controller; }
    ConversionPictureBox* pictureBox() const { return _box; }
    QPushButton* sourceLink() const { return _link; }
    QLabel* sourceLabel() const { return _linkLabel; }
    DepictSwatchGrid* swatches() const { return _grid; }
    QScrollArea* swatchScroll() const { return _gridScroll; }

private:
    QWidget* buildLeft();
    QWidget* buildRight();
    void rebuild();

    DepictImageConversionController* _controller;
    QPushButton* _link = nullptr;
    QLabel* _linkGlyph = nullptr;
    QLabel* _linkLabel = nullptr;
    ConversionPictureBox* _box = nullptr;
    DepictSwatchGrid* _grid = nullptr;
    QScrollArea* _gridScroll = nullptr;
};
