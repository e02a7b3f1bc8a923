#pragma once
// The eraser page inside the edit page's 376 x 452 picture area: a round brush of the edit page's
// eraser size clears the picture on screen at once; every release renders the picture with all
// strokes at display size and hands it to the edit page's controller, which applies it at full
// resolution as a new history entry. Positions are in the picture's display coordinates.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <memory>

class ImageScrollPosition;
class ImageScrollView;
class QPainter;

namespace eraser {

enum class PointType { tap, move, up };

struct Point {
    QPointF position;
    PointType type = PointType::tap;
    double size = 0;  // the brush diameter of a move sample
};

// All brush samples since the page was made or last cleared; the painter listens to it.
class PointsNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void addPoint(const Point& point);
    // Empties the list without telling the listeners (the rebuild that follows repaints).
    void clearSilently() {
        _points.clear();
        ++_generation;
    }
    const QList<Point>& points() const { return _points; }
    // Raised by every clearing, so a cache of painted samples knows it is stale.
    int generation() const { return _generation; }

signals:
    void changed();

private:
    QList<Point> _points;
    int _generation = 0;
};

class ImagePainter {
public:
    ImagePainter(QImage image, QList<Point> points, bool hovering, double width, double height, QPointF pointer,
                 double eraserSize);
    // The picture into (0, 0, width, height), the brush circle when hovering, then every stroke
    // cleared out of the layer.
    void paint(QPainter& canvas, QSizeF size) const;
    // Pieces of the same, for the surface's incremental repaint: the picture's part under `area`
    // (surface coordinates) and the strokes ending at samples from..to-1, both with `origin` at the
    // layer's top left.
    void paintPicture(QPainter& layer, QRectF area) const;
    void paintStrokes(QPainter& layer, int from, int to) const;

    static QPen mainPaint();

    QImage image;
    QList<Point> points;
    bool hovering;
    double width;
    double height;
    QPointF pointer;
    double eraserSize;
};

}  // namespace eraser

class EraserPage;

class _EraserPageState : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 376;
    static constexpr double kHeight = 452;

    explicit _EraserPageState(EraserPage* page);

    void build();
    void getImage(const QByteArray& bytes);
    // The commit: renders at display size and hands the PNG to the edit page's controller.
    void createCanvas();
    // New inputs from the edit page, against the previous ones.
    void inputsChanged(bool pictureChanged, bool zoomChanged, bool undone);

    eraser::PointsNotifier* points() const { return _points; }
    const QImage& image() const { return _image; }
    bool hovering = false;
    QPointF pointer;
    bool inputLocked = true;

    // The widget that takes the pointer, the painting surface and the scroll view (scrolling only).
    QWidget* pointerLayer() const;
    QWidget* surface() const { return _surface; }
    ImageScrollView* scrollView() const { return _scroll; }
    // Commits started and not handed on yet.
    int pendingCommits() const { return int(_commits.size()); }
    // How often the page has rebuilt.
    int buildCount() const { return _builds; }

signals:
    void imageReady();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    struct Commit;
    void buildLayout();
    double currentEraserSize() const;
    QPointF toSurface(QObject* from, QPointF p) const;
    void handOnCommits();

    EraserPage* _page;
    eraser::PointsNotifier* _points;
    QImage _image;
    quint64 _decodeSerial = 0;
    QWidget* _surface = nullptr;
    ImageScrollView* _scroll = nullptr;
    bool _builtScrollable = false;
    int _builds = 0;
    QList<std::shared_ptr<Commit>> _commits;
};

class EraserPage : public QWidget {
    Q_OBJECT
public:
    EraserPage(const QByteArray& imageBytes, int displayWidth, int displayHeight, int historyIndex, double zoom,
               ImageScrollPosition* horizontalController, ImageScrollPosition* verticalController, bool scrollable,
               QWidget* parent = nullptr);
    // Renewed on every rebuild of the edit page; the state and its samples stay.
    void setInputs(const QByteArray& imageBytes, int displayWidth, int displayHeight, int historyIndex, double zoom,
                   bool scrollable);

    _EraserPageState* state() const { return _state; }

    QByteArray imageBytes;
    int displayWidth = 0;
    int displayHeight = 0;
    int historyIndex = 0;
    double zoom = 1;
    QPointer<ImageScrollPosition> horizontalController;
    QPointer<ImageScrollPosition> verticalController;
    bool scrollable = false;

private:
    _EraserPageState* _state;
};
