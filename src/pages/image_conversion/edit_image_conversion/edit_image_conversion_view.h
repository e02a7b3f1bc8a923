#pragma once
// The edit page of the image conversion dialog: undo and redo, the picture view (magic wand taps,
// or the eraser and crop pages), zoom, the three tools with their panels, BACK and NEXT. While a
// pixel job runs a transparent cover swallows pointer input (busy cursor for the wand).
#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "pages/image_conversion/conversion_type.h"

class CustomSlider;
class EditImageConversionController;
class ImageScrollPosition;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// The picture drawn through a painter transform at the zoom, only its exposed part; a tap (on
// release) runs the magic wand.
class EditPictureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit EditPictureCanvas(EditImageConversionController* controller, QWidget* parent = nullptr);
    void refresh();
    // The picture's top left and bottom left corners in window coordinates.
    QPointF topLeftInWindow() const;
    QPointF bottomLeftInWindow() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    EditImageConversionController* _controller;
    // The last picture drawn: shown in place of an entry still decoding.
    QImage _last;
};

class EditmageConversionView : public QWidget {
    Q_OBJECT
public:
    EditmageConversionView(const QByteArray& bytes, ConversionType nextPageType, std::function<void()> onImported,
                           QWidget* parent = nullptr);
    ~EditmageConversionView() override;

    EditImageConversionController* controller() const { return _controller; }
    EditPictureCanvas* canvas() const { return _canvas; }
    QScrollArea* pictureScroll() const { return _scroll; }
    // The eraser or crop page while its tool is active.
    QWidget* toolPage() const { return _toolPage; }
    QWidget* absorber() const { return _absorber; }
    QLabel* zoomLabel() const { return _zoomLabel; }
    QPushButton* nextButton() const { return _next; }
    QPushButton* backButton() const { return _back; }
    QWidget* toolButton(int index) const;
    QWidget* toleranceBlock() const { return _toleranceBlock; }
    CustomSlider* toleranceSlider() const { return _toleranceSlider; }
    CustomSlider* eraserSlider() const { return _eraserSlider; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refresh();
    QWidget* buildLeft();
    QWidget* buildRight();
    QWidget* buildWandPanel();
    QWidget* buildEraserPanel();
    QWidget* buildCutPanel();
    void refreshPictureArea();

    EditImageConversionController* _controller;
    QPushButton* _undo = nullptr;
    QPushButton* _redo = nullptr;
    QStackedWidget* _pictureStack = nullptr;
    QScrollArea* _scroll = nullptr;
    EditPictureCanvas* _canvas = nullptr;
    QWidget* _toolPage = nullptr;  // the eraser or crop page
    int _toolPageIndex = -1;
    // The scroll positions the picture view shares with the eraser and crop pages.
    ImageScrollPosition* _horizontal = nullptr;
    ImageScrollPosition* _vertical = nullptr;
    QPushButton* _zoomOut = nullptr;
    QPushButton* _zoomIn = nullptr;
    QLabel* _zoomLabel = nullptr;
    QList<QPushButton*> _tools;
    QStackedWidget* _panels = nullptr;
    QLabel* _advancedGlyph = nullptr;
    QWidget* _toleranceBlock = nullptr;
    CustomSlider* _toleranceSlider = nullptr;
    CustomSlider* _eraserSlider = nullptr;
    QPushButton* _back = nullptr;
    QPushButton* _next = nullptr;
    QWidget* _absorber = nullptr;
};
