/*
 * Collects pointer samples over the picture and draws them in two ways: live, into a cached layer
 * for the visible part, and again in a worker job on each release, which cuts the strokes out of
 * the picture and encodes it as PNG. The state widget holds the one sample list, the decoded
 * picture and the queue of started commits, and the surface reads from it when it paints. Samples
 * outlive a release, so a commit carries the earlier strokes too, until a changed size or an undo
 * empties the list.
 */
#include "pages/image_conversion/edit_image_conversion/eraser_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <cmath>

#include "foundation/log/log.h"
#include "pages/image_conversion/conversion_picture_box.h"
#include "pages/image_conversion/conversion_worker.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"
#include "pages/image_conversion/edit_image_conversion/image_scroll_view.h"
#include "platform/image_codec.h"
#include "platform/screen_controller.h"

namespace {

constexpr double kDefaultEraserSize = 40;

QImage decodeEraserPicture(const QByteArray& bytes) {
    std::optional<QImage> img = ImageCodec::decode(bytes);
    return img ? *img : QImage();
}

// What a commit renders: the picture with every sample up to the release, at display size.
QByteArray renderEraserCommit(const eraser::ImagePainter& painter) {
    const QSize size(int(painter.width), int(painter.height));
    if (size.isEmpty()) return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        painter.paint(p, QSizeF(size));
    }
    return ImageCodec::encodePng(out);
}

// The painting surface: the painter over the visible part only, kept as a layer so that a new
// sample paints just its own segment.
class EraserSurface : public QWidget {
public:
    EraserSurface(_EraserPageState* state, QWidget* parent) : QWidget(parent), _state(state) {
        setObjectName(QStringLiteral("eraserSurface"));
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage& image = _state->image();
        if (image.isNull()) return;
        const QRect visible = visibleRegion().boundingRect().intersected(rect());
        if (visible.isEmpty()) return;
        const eraser::PointsNotifier& notifier = *_state->points();
        const QList<eraser::Point>& points = notifier.points();
        const int n = int(points.size());
        eraser::ImagePainter painter(image, points, _state->hovering, width(), height(), _state->pointer,
                                     0);
        // The layer is rebuilt when anything it was drawn from has changed; scrolling counts, as
        // it moves the visible rectangle. The generation catches what the count cannot: with 12
        // samples painted, a clearing and 15 new ones leave _painted below n, yet every stroke in
        // the layer is stale.
        const bool fresh = _layer.isNull() || _layerRect != visible || _layerImageKey != image.cacheKey() ||
                           _layerSize != size() || _layerGeneration != notifier.generation() || _painted > n;
        if (fresh) {
            _layer = QImage(visible.size(), QImage::Format_ARGB32_Premultiplied);
            _layer.fill(Qt::transparent);
            _layerRect = visible;
            _layerImageKey = image.cacheKey();
            _layerSize = size();
            _layerGeneration = notifier.generation();
            QPainter lp(&_layer);
            lp.translate(-visible.topLeft());
            painter.paintPicture(lp, QRectF(visible));
            painter.paintStrokes(lp, 1, n);
        } else if (_painted < n) {
            QPainter lp(&_layer);
            lp.translate(-visible.topLeft());
            // Segment i runs from sample i-1 to sample i, so with 5 painted and 7 present only
            // segments 5 and 6 are drawn, the first starting at the last painted sample. Sample 0
            // has no predecessor, hence the lower limit of 1.
            painter.paintStrokes(lp, std::max(1, _painted), n);
        }
        _painted = n;
        QPainter p(this);
        if (!_state->hovering) {
            p.drawImage(visible.topLeft(), _layer);
            return;
        }
        // The brush circle shows only where the picture is left, as if the strokes cleared it too.
        QImage frame = _layer.copy();
        {
            QPainter fp(&frame);
            fp.setRenderHint(QPainter::Antialiasing);
            fp.translate(-visible.topLeft());
            // SourceAtop keeps the alpha underneath, so nothing shows on cleared pixels; paint()
            // gets the same by clearing the strokes after the circle.
            fp.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            fp.setPen(QPen(Qt::white, 1));
            fp.setBrush(Qt::NoBrush);
            const double r = currentSize() / 2;
            fp.drawEllipse(_state->pointer, r, r);
        }
        p.drawImage(visible.topLeft(), frame);
    }

private:
    double currentSize() const {
        auto* c = ControllerRegistry::instance().find<EditImageConversionController>();
        return c ? c->eraserSize : kDefaultEraserSize;
    }

    _EraserPageState* _state;
    QImage _layer;
    QRect _layerRect;
    qint64 _layerImageKey = 0;
    QSize _layerSize;
    int _layerGeneration = -1;
    // How many leading samples _layer already contains.
    int _painted = 0;
};

}  // namespace

// ---- eraser::PointsNotifier

void eraser::PointsNotifier::addPoint(const Point& point) {
    _points.append(point);
    emit changed();
}

// ---- eraser::ImagePainter

eraser::ImagePainter::ImagePainter(QImage image, QList<Point> points, bool hovering, double width, double height,
                                   QPointF pointer, double eraserSize)
    : image(std::move(image)), points(std::move(points)), hovering(hovering), width(width), height(height),
      pointer(pointer), eraserSize(eraserSize) {}

// The colour has no effect in Clear mode and the width is replaced per segment; the round caps
// matter, as they close the gaps between segments that are drawn one by one.
QPen eraser::ImagePainter::mainPaint() {
    return QPen(QColor(0, 0, 0, 0), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Works in a layer of its own, because clearing the strokes directly on the canvas would also
// erase whatever the canvas held below the picture.
void eraser::ImagePainter::paint(QPainter& canvas, QSizeF size) const {
    QImage layer(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        paintPicture(lp, QRectF(0, 0, width, height));
        if (hovering) {
            lp.setRenderHint(QPainter::Antialiasing);
            lp.setPen(QPen(Qt::white, 1));
            lp.setBrush(Qt::NoBrush);
            lp.drawEllipse(pointer, eraserSize / 2, eraserSize / 2);
        }
        paintStrokes(lp, 1, int(points.size()));
    }
    canvas.drawImage(QPointF(0, 0), layer);
}

void eraser::ImagePainter::paintPicture(QPainter& layer, QRectF area) const {
    if (image.isNull() || width <= 0 || height <= 0) return;
    // Source pixels per display unit: a picture 1000 wide shown at 250 gives 4, so an area at x 50
    // and 100 wide reads from x 200, 400 wide. Smoothing is on only when the width is shrunk; an
    // enlarged picture keeps hard pixels.
    const double sx = image.width() / width, sy = image.height() / height;
    layer.setRenderHint(QPainter::SmoothPixmapTransform, sx > 1);
    layer.drawImage(area, image, QRectF(area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy));
}

void eraser::ImagePainter::paintStrokes(QPainter& layer, int from, int to) const {
    if (from >= to) return;
    layer.save();
    layer.setRenderHint(QPainter::Antialiasing);
    layer.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen pen = mainPaint();
    for (int i = std::max(1, from); i < to && i < points.size(); ++i) {
        const Point& sample = points[i];
        // A tap or up sample adds no segment, which keeps one stroke's end from being joined to
        // the next one's start; it serves only as the point a following move draws from.
        if (sample.type != PointType::move) continue;
        // Each segment at the size in force when its sample was taken.
        pen.setWidthF(sample.size);
        layer.setPen(pen);
        layer.drawLine(points[i - 1].position, sample.position);
    }
    layer.restore();
}

// ---- _EraserPageState

struct _EraserPageState::Commit {
    // One release's render, shared by the queue and the worker callbacks. A failed one becomes
    // ready with png left empty.
    bool ready = false;
    QByteArray png;
};

_EraserPageState::_EraserPageState(EraserPage* page) : QWidget(page), _page(page) {
    setObjectName(QStringLiteral("_EraserPageState"));
    setFixedSize(int(kWidth), int(kHeight));
    _points = new eraser::PointsNotifier(this);
    connect(_points, &eraser::PointsNotifier::changed, this, [this] {
        if (_surface) _surface->update();  // the surface only, never the page
    });
    buildLayout();
    getImage(_page->imageBytes);
    build();
}

QWidget* _EraserPageState::pointerLayer() const { return _scroll ? _scroll->content() : _surface; }

double _EraserPageState::currentEraserSize() const {
    auto* c = ControllerRegistry::instance().find<EditImageConversionController>();
    return c ? c->eraserSize : kDefaultEraserSize;
}

void _EraserPageState::getImage(const QByteArray& bytes) {
    // Only the latest request counts: if request 3 finishes after request 4 was started, its
    // serial no longer matches and its picture is dropped.
    const quint64 serial = ++_decodeSerial;
    ConversionWorker::run(
        this, bytes, &decodeEraserPicture,
        [this, serial](QImage img) {
            if (serial != _decodeSerial || img.isNull()) return;
            _image = std::move(img);
            build();
            emit imageReady();
        },
        [](const QString&) {});
}

// A new picture alone keeps the samples, which go on being painted over it. After an undo or a
// change of size they must go before build() repaints, since the clearing itself notifies nobody.
void _EraserPageState::inputsChanged(bool pictureChanged, bool zoomChanged, bool undone) {
    if (pictureChanged) getImage(_page->imageBytes);
    if (zoomChanged || undone) _points->clearSilently();
    buildLayout();
    build();
}

void _EraserPageState::buildLayout() {
    const bool scrollable = _page->scrollable;
    const QSizeF display(_page->displayWidth, _page->displayHeight);
    if (!_surface || _builtScrollable != scrollable) {
        if (_scroll) delete _scroll;  // takes the surface with it
        else delete _surface;
        _scroll = nullptr;
        _surface = new EraserSurface(this, this);
        if (scrollable) {
            _scroll = new ImageScrollView(_page->horizontalController, _page->verticalController, this);
            _scroll->setGeometry(rect());
            _scroll->setPicture(_surface, display);
            // Lets presses on the picture fall through to the content box, where the event filter
            // sits in this layout.
            _surface->setAttribute(Qt::WA_TransparentForMouseEvents);
            _scroll->show();
        }
        QWidget* layer = pointerLayer();
        layer->setMouseTracking(true);
        layer->installEventFilter(this);
        _surface->show();
        _builtScrollable = scrollable;
    }
    if (_scroll) {
        _scroll->setDisplaySize(display);
    } else {
        _surface->setGeometry(QRect(QPoint((int(kWidth) - _page->displayWidth) / 2, (int(kHeight) - _page->displayHeight) / 2),
                                    QSize(_page->displayWidth, _page->displayHeight)));
    }
}

void _EraserPageState::build() {
    ++_builds;
    if (_surface) _surface->update();
}

void _EraserPageState::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), conversionChequerBrush());
}

// The source must be the surface or one of its ancestors, as mapFrom() requires. Results may lie
// outside the picture: at a centring offset of 38, content x 20 becomes -18.
QPointF _EraserPageState::toSurface(QObject* from, QPointF p) const {
    auto* w = static_cast<QWidget*>(from);
    return w == _surface ? p : _surface->mapFrom(w, p);
}

// In the scrolling layout inputLocked starts true, is freed by a press and set again on release,
// so hovering moves are ignored and a release without a press starts no commit. Without scrolling
// the lock is not consulted.
bool _EraserPageState::eventFilter(QObject* watched, QEvent* e) {
    if (watched != pointerLayer()) return QWidget::eventFilter(watched, e);
    const bool locked = _page->scrollable && inputLocked;
    switch (e->type()) {
    case QEvent::Leave:
        hovering = false;
        _surface->update();
        break;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) break;
        const QPointF p = toSurface(watched, m->position());
        // A press in the picture area frees the drag that follows.
        if (_page->scrollable) inputLocked = false;
        pointer = p;
        _points->addPoint({p, eraser::PointType::tap, 0});
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        const QPointF p = toSurface(watched, m->position());
        if (!(m->buttons() & Qt::LeftButton)) {
            if (locked) break;
            hovering = true;
            pointer = p;
            _surface->update();
            break;
        }
        if (locked) return true;
        hovering = false;
        pointer = p;
        _points->addPoint({p, eraser::PointType::move, currentEraserSize()});
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton || locked) break;
        const QPointF p = toSurface(watched, m->position());
        inputLocked = true;
        // The commit takes the samples as they are now; the up sample added afterwards erases
        // nothing, so leaving it out changes no pixel.
        createCanvas();
        hovering = true;
        pointer = p;
        _points->addPoint({p, eraser::PointType::up, 0});
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, e);
}

void _EraserPageState::createCanvas() {
    // Nothing to render before the picture is decoded: the samples wait for the next release.
    if (_image.isNull()) return;
    // The painter holds its own picture and sample list, so strokes made while it renders wait for
    // the next commit. Hovering is false to keep the brush circle out of the result.
    const eraser::ImagePainter painter(_image, _points->points(), false, _page->displayWidth, _page->displayHeight,
                                       pointer, currentEraserSize());
    auto commit = std::make_shared<Commit>();
    // Queued before the work starts, which makes the queue order the release order whatever
    // finishes first.
    _commits.append(commit);
    ConversionWorker::run(
        this, painter, &renderEraserCommit,
        [this, commit](QByteArray png) {
            commit->ready = true;
            commit->png = std::move(png);
            handOnCommits();
        },
        [this, commit](const QString& error) {
            Log::e(QStringLiteral("EraserPage"), QStringLiteral("createCanvas() failed: ") + error);
            // Marked ready without a PNG, so a failure does not hold up the commits behind it.
            commit->ready = true;
            handOnCommits();
        });
}

void _EraserPageState::handOnCommits() {
    // In release order, with the picture and zoom the page holds now.
    while (!_commits.isEmpty() && _commits.first()->ready) {
        // If the second of two releases finishes first, it stays queued until the first is ready,
        // and then both go in one run. Taking a commit off before the controller is called keeps a
        // nested call from handing it on twice.
        const std::shared_ptr<Commit> c = _commits.takeFirst();
        if (c->png.isEmpty()) continue;
        if (auto* controller = ControllerRegistry::instance().find<EditImageConversionController>())
            controller->updateImageBytes(c->png, _page->imageBytes, _page->zoom, {});
    }
}

// ---- EraserPage

EraserPage::EraserPage(const QByteArray& bytes, int dw, int dh, int index, double z, ImageScrollPosition* h,
                       ImageScrollPosition* v, bool s, QWidget* parent)
    : QWidget(parent), imageBytes(bytes), displayWidth(dw), displayHeight(dh), historyIndex(index), zoom(z),
      horizontalController(h), verticalController(v), scrollable(s) {
    setObjectName(QStringLiteral("EraserPage"));
    setFixedSize(int(_EraserPageState::kWidth), int(_EraserPageState::kHeight));
    // Made last, because its constructor already reads the page's bytes, sizes and scroll
    // positions.
    _state = new _EraserPageState(this);
}

void EraserPage::setInputs(const QByteArray& bytes, int dw, int dh, int index, double z, bool s) {
    // The sharing test spares the byte comparison when both arrays use the same buffer.
    const bool pictureChanged = !bytes.isSharedWith(imageBytes) && bytes != imageBytes;
    // Samples are display positions: another display size (a zoom, or an entry fitted anew after a
    // crop) would replay them in the wrong places.
    const bool zoomChanged = z != zoom || dw != displayWidth || dh != displayHeight;
    // A lower history index means a step back: the strokes of the undone entry must not be
    // replayed.
    const bool undone = index < historyIndex;
    imageBytes = bytes;
    displayWidth = dw;
    displayHeight = dh;
    historyIndex = index;
    zoom = z;
    scrollable = s;
    _state->inputsChanged(pictureChanged, zoomChanged, undone);
}
