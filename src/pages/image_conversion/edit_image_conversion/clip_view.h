#pragma once
// The crop page inside the edit page's 376 x 452 picture area: drag out a rectangle, adjust it by
// its eight handles or move it whole, then confirm (the edit page's controller cuts the picture)
// or dismiss it. Geometry in view coordinates: the area's top left is the origin.
#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"

class ImageScrollPosition;
class ImageScrollView;
class QPainter;

// The part of the rectangle a drag grabs.
enum class MovePointPosition { all, leftTop, rightBottom, rightTop, leftBottom, top, bottom, left, right };

namespace clip {

struct Point {
    QPointF position;
};

// The veil outside the rectangle for one stage and two corners, on a layer of its own.
class ImagePainter {
public:
    ImagePainter(WorkType workType, Point startPoint, Point endPoint)
        : workType(workType), startPoint(startPoint), endPoint(endPoint) {}
    void paint(QPainter& canvas, QSizeF size) const;

    WorkType workType;
    Point startPoint;
    Point endPoint;
};

}  // namespace clip

class ClipPage;

class ClipPageState : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 376;
    static constexpr double kHeight = 452;

    explicit ClipPageState(ClipPage* page);

    void build();
    // One move of a drag begun on a handle or on the rectangle; `position` in view coordinates.
    void moveOperation(QPointF position, MovePointPosition role);
    // The confirm step: the crop handed to the edit page's controller.
    void clipImg(const QString& imageKey);

    // The normalised rectangle.
    QRectF rectangle() const;
    QRectF handleRect(MovePointPosition role) const;
    QRectF buttonBarRect() const;
    // The picture's rendered size: none until decoded.
    std::optional<QSizeF> renderedSize() const;
    // The widget for a grab role (the frame or a handle), the drawing layer and the bar's buttons.
    QWidget* grabWidget(MovePointPosition role) const;
    QWidget* drawingLayer() const { return _drawing; }
    QWidget* crossButton() const { return _cross; }
    QWidget* checkButton() const { return _check; }
    ImageScrollView* scrollView() const { return _scroll; }
    bool pictureReady() const { return !_picture.isNull(); }

    WorkType workType = WorkType::start;
    clip::Point startPoint;
    clip::Point endPoint;
    QPointF downPosition;
    QPointF startAtDown;
    QPointF endAtDown;
    QString imageKey;
    bool inputLocked = true;

    // Pointer handling of the drawing layer, in view coordinates.
    void onPress(QPointF p);
    void onMove(QPointF p);
    void onRelease(QPointF p);
    void onGrabPress(QPointF p);
    void cross();
    void check();
    // New inputs from the edit page.
    void inputsChanged(bool pictureChanged);

signals:
    void pictureDecoded();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildImageLayer();
    void decodePicture();
    QRectF pictureRectInView() const;

    ClipPage* _page;
    QImage _picture;
    quint64 _decodeSerial = 0;
    QWidget* _pictureWidget = nullptr;
    ImageScrollView* _scroll = nullptr;
    bool _builtScrollable = false;
    QWidget* _drawing = nullptr;
    QWidget* _overlay = nullptr;
    QWidget* _frame = nullptr;
    QList<QWidget*> _handles;
    QWidget* _bar = nullptr;
    QWidget* _cross = nullptr;
    QWidget* _check = nullptr;
};

class ClipPage : public QWidget {
    Q_OBJECT
public:
    ClipPage(const QByteArray& imageBytes, double zoom, ImageScrollPosition* horizontalController,
             ImageScrollPosition* verticalController, bool scrollable, double displayWidth, QWidget* parent = nullptr);
    // Renewed on every rebuild of the edit page; the state stays.
    void setInputs(const QByteArray& imageBytes, double zoom, bool scrollable, double displayWidth);

    ClipPageState* state() const { return _state; }

    QByteArray imageBytes;
    double zoom = 1;
    QPointer<ImageScrollPosition> horizontalController;
    QPointer<ImageScrollPosition> verticalController;
    bool scrollable = false;
    double displayWidth = 0;

private:
    ClipPageState* _state;
};
