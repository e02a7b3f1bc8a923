/*
 * Lets the user draw, move and resize a crop rectangle over a zoomed picture, then asks the edit
 * controller to cut it out. ClipPage holds the inputs, and ClipPageState reads them through its
 * page pointer and owns the widgets. Mouse events from the drawing layer and the grab areas change
 * two corner points and workType, which goes from start through move to end; build() then makes
 * the widgets match. Decoding runs on a worker and a serial discards outdated results. check()
 * leads to clipImg(), which converts the rectangle from view to picture coordinates.
 */
#include "pages/image_conversion/edit_image_conversion/clip_view.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "foundation/log/log.h"
#include "pages/image_conversion/conversion_picture_box.h"
#include "pages/image_conversion/conversion_worker.h"
#include "pages/image_conversion/edit_image_conversion/image_scroll_view.h"
#include "platform/image_codec.h"
#include "platform/screen_controller.h"
#include "theme/icon_font.h"

namespace {

const QColor kClipAccent(0xFF1ECAD3u);
constexpr double kClipW = ClipPageState::kWidth;
constexpr double kClipH = ClipPageState::kHeight;

// Runs on the worker, so it touches no widget. A failed decode becomes a null QImage, which the
// painting and size code below test for.
QImage decodeClipPicture(const QByteArray& bytes) {
    std::optional<QImage> img = ImageCodec::decode(bytes);
    return img ? *img : QImage();
}

// The picture at its rendered size.
class ClipPictureView : public QWidget {
public:
    // Keeps the address of the state's own QImage, not a copy, so a newly decoded picture needs
    // only a repaint.
    ClipPictureView(const QImage* picture, QWidget* parent) : QWidget(parent), _picture(picture) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (_picture->isNull()) return;
        QPainter p(this);
        // Smoothing applies only when the picture is shrunk; enlarged, its pixels keep hard edges.
        p.setRenderHint(QPainter::SmoothPixmapTransform, width() < _picture->width());
        const double sx = double(width()) / _picture->width(), sy = double(height()) / _picture->height();
        // Only the exposed part is drawn, mapped back to source pixels. A 400-pixel-wide picture
        // shown 200 wide has sx = 0.5, so exposed x 50 reads from source x 100.
        const QRectF exposed = QRectF(e->rect()).intersected(QRectF(rect()));
        if (exposed.isEmpty()) return;
        p.drawImage(exposed, *_picture, QRectF(exposed.x() / sx, exposed.y() / sy, exposed.width() / sx, exposed.height() / sy));
    }

private:
    const QImage* _picture;
};

// The pointer layer that draws a new rectangle.
class ClipDrawingLayer : public QWidget {
public:
    ClipDrawingLayer(ClipPageState* state, QWidget* parent) : QWidget(parent), _state(state) {
        setObjectName(QStringLiteral("clipDrawingLayer"));
    }

protected:
    // Positions are passed on in the state's coordinates, the ones the corner points and the
    // border checks use.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) _state->onPress(mapTo(_state, e->position()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) _state->onMove(mapTo(_state, e->position()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) _state->onRelease(mapTo(_state, e->position()));
    }
    void wheelEvent(QWheelEvent* e) override {
        // The picture under the layer still scrolls.
        if (ImageScrollView* scroll = _state->scrollView()) QCoreApplication::sendEvent(scroll->viewport(), e);
        else e->ignore();
    }

private:
    ClipPageState* _state;
};

// The frame (grabs `all`) or one handle.
class ClipGrabArea : public QWidget {
public:
    ClipGrabArea(ClipPageState* state, MovePointPosition role, QWidget* parent)
        : QWidget(parent), _state(state), _role(role) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) _state->onGrabPress(mapTo(_state, e->position()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The area itself moves during the drag. Measured in its own coordinates the distance
        // would shift with every step, so the position is taken relative to the state, which stays
        // put.
        if (e->buttons() & Qt::LeftButton) _state->moveOperation(mapTo(_state, e->position()), _role);
    }

private:
    ClipPageState* _state;
    MovePointPosition _role;
};

// The veil, then the frame and the handles.
class ClipOverlay : public QWidget {
public:
    // Only paints. The grab areas above it are invisible and catch the mouse, while presses
    // elsewhere pass through to the drawing layer below.
    ClipOverlay(ClipPageState* state, QWidget* parent) : QWidget(parent), _state(state) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        clip::ImagePainter(_state->workType, _state->startPoint, _state->endPoint).paint(p, QSizeF(size()));
        if (_state->workType == WorkType::start) return;
        const QRectF r = _state->rectangle();
        p.setPen(QPen(kClipAccent, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        // The handles appear only once the rectangle is finished; during the first drag just the
        // veil and the frame are drawn.
        if (_state->workType != WorkType::end) return;
        for (MovePointPosition role : {MovePointPosition::leftTop, MovePointPosition::rightBottom, MovePointPosition::rightTop,
                                       MovePointPosition::leftBottom, MovePointPosition::top, MovePointPosition::bottom,
                                       MovePointPosition::left, MovePointPosition::right}) {
            const QRectF h = _state->handleRect(role);
            // A 6-pixel accent square with a 4-pixel white one on top leaves a one-pixel border.
            p.fillRect(h, kClipAccent);
            p.fillRect(h.adjusted(1, 1, -1, -1), Qt::white);
        }
    }

private:
    ClipPageState* _state;
};

class ClipButtonBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The two buttons, each 24 wide, are children on top of this plate; the half-pixel divider
        // at 24 marks where they meet.
        p.drawRoundedRect(QRectF(0, 0, 48.5, 24), 4, 4);
        p.fillRect(QRectF(24, 4, 0.5, 16), QColor(0xFFF2F3F5u));
    }
};

QPushButton* clipBarButton(char16_t glyph, QRgb colour, QWidget* parent) {
    auto* b = new QPushButton(IconFont::glyph(glyph), parent);
    b->setFont(IconFont::font(20));
    b->setFixedSize(24, 24);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;padding:0;color:%1;}")
                         .arg(QColor::fromRgba(colour).name()));
    return b;
}

// One fixed cursor per role is enough: the handles are placed on the normalized rectangle, so
// leftTop is at the upper left even after a drag that went up and to the left.
Qt::CursorShape clipCursorFor(MovePointPosition role) {
    switch (role) {
    case MovePointPosition::leftTop:
    case MovePointPosition::rightBottom: return Qt::SizeFDiagCursor;
    case MovePointPosition::rightTop:
    case MovePointPosition::leftBottom: return Qt::SizeBDiagCursor;
    case MovePointPosition::top:
    case MovePointPosition::bottom: return Qt::SizeVerCursor;
    case MovePointPosition::left:
    case MovePointPosition::right: return Qt::SizeHorCursor;
    case MovePointPosition::all: break;
    }
    return Qt::SizeAllCursor;
}

// _handles is filled in this order, and build() and grabWidget() pair the two by index. A role
// added or removed here also means changing their loops, which count to 8.
const MovePointPosition kClipHandleRoles[] = {MovePointPosition::leftTop,  MovePointPosition::rightBottom,
                                          MovePointPosition::rightTop, MovePointPosition::leftBottom,
                                          MovePointPosition::top,     MovePointPosition::bottom,
                                          MovePointPosition::left,    MovePointPosition::right};

}  // namespace

// ---- clip::ImagePainter

void clip::ImagePainter::paint(QPainter& canvas, QSizeF size) const {
    if (workType == WorkType::start) return;
    // The veil on a layer of its own, the rectangle cut out of it.
    QImage layer(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.fillRect(QRectF(QPointF(0, 0), size), QColor(0, 0, 0, 76));
        // DestinationIn scales what is already there by the alpha of the source. Filling with
        // transparent therefore wipes the veil inside the rectangle; done straight on the canvas
        // it would wipe the pixels below as well.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        const QRectF r = QRectF(startPoint.position, endPoint.position).normalized();
        p.fillRect(r, Qt::transparent);
    }
    canvas.drawImage(QPointF(0, 0), layer);
}

// ---- ClipPageState

ClipPageState::ClipPageState(ClipPage* page) : QWidget(page), _page(page) {
    setObjectName(QStringLiteral("ClipPageState"));
    setFixedSize(int(kClipW), int(kClipH));
    _drawing = new ClipDrawingLayer(this, this);
    _overlay = new ClipOverlay(this, this);
    _overlay->setGeometry(rect());
    _frame = new ClipGrabArea(this, MovePointPosition::all, this);
    _frame->setObjectName(QStringLiteral("clipFrame"));
    _frame->setCursor(clipCursorFor(MovePointPosition::all));
    for (MovePointPosition role : kClipHandleRoles) {
        auto* h = new ClipGrabArea(this, role, this);
        h->setObjectName(QStringLiteral("clipHandle%1").arg(int(role)));
        h->setCursor(clipCursorFor(role));
        _handles.append(h);
    }
    _bar = new ClipButtonBar(this);
    _bar->setObjectName(QStringLiteral("clipButtonBar"));
    _cross = clipBarButton(IconFont::close, 0xFFD32029, _bar);
    _cross->setObjectName(QStringLiteral("clipCross"));
    _cross->move(0, 0);
    _check = clipBarButton(0xE649, 0xFF00B42A, _bar);
    _check->setObjectName(QStringLiteral("clipCheck"));
    _check->move(24, 0);
    connect(static_cast<QPushButton*>(_cross), &QPushButton::clicked, this, [this] { cross(); });
    connect(static_cast<QPushButton*>(_check), &QPushButton::clicked, this, [this] { check(); });
    // Has to come last, since it places the drawing layer, frame, handles, bar and overlay created
    // above.
    inputsChanged(true);
}

void ClipPageState::inputsChanged(bool pictureChanged) {
    // A change of zoom or scrolling alone skips the decode and lays out the picture already held.
    if (pictureChanged) decodePicture();
    buildImageLayer();
    build();
}

void ClipPageState::decodePicture() {
    // Each decode takes the next number. If picture 2 is requested while picture 1 is still
    // decoding, the late result 1 no longer equals _decodeSerial and is dropped instead of
    // covering the newer one.
    const quint64 serial = ++_decodeSerial;
    imageKey = QString::number(serial);
    ConversionWorker::run(
        this, _page->imageBytes, &decodeClipPicture,
        [this, serial](QImage img) {
            if (serial != _decodeSerial) return;
            // An undecodable picture arrives here too, as a null QImage, and replaces the previous
            // one.
            _picture = std::move(img);
            buildImageLayer();
            build();
            emit pictureDecoded();
        },
        [](const QString&) {});
}

void ClipPageState::buildImageLayer() {
    const bool scrollable = _page->scrollable;
    const QSizeF display = _picture.isNull() ? QSizeF() : QSizeF(_picture.width() * _page->zoom, _picture.height() * _page->zoom);
    // Widgets are recreated only on the first call or when scrolling is switched on or off; a new
    // zoom or picture just resizes the existing ones.
    if (!_pictureWidget || _builtScrollable != scrollable) {
        if (_scroll) delete _scroll;  // takes the picture with it
        else delete _pictureWidget;
        _scroll = nullptr;
        _pictureWidget = new ClipPictureView(&_picture, this);
        _pictureWidget->setObjectName(QStringLiteral("clipPicture"));
        if (scrollable) {
            _scroll = new ImageScrollView(_page->horizontalController, _page->verticalController, this);
            _scroll->setGeometry(rect());
            // The viewport changes size when scroll bars come or go; eventFilter() then refits the
            // drawing layer.
            _scroll->viewport()->installEventFilter(this);
            _scroll->setPicture(_pictureWidget, display);
            _scroll->show();
            // New children start on top, so the scroll area is sent below the drawing layer, which
            // would otherwise get no presses.
            _scroll->lower();
        }
        _pictureWidget->show();
        _builtScrollable = scrollable;
    }
    if (_scroll) {
        _scroll->setDisplaySize(display);
        // The drawing layer leaves the bars to the scroll area.
        _drawing->setGeometry(QRect(QPoint(0, 0), _scroll->viewport()->size()));
    } else {
        const QSize s(int(std::round(display.width())), int(std::round(display.height())));
        // Centres the picture: in a 376 by 452 area, one shown at 300 by 200 lands at (38, 126).
        // clipImg() works out the same offset from the centre (188, 226), so the two must agree.
        _pictureWidget->setGeometry(QRect(QPoint(int(kClipW - s.width()) / 2, int(kClipH - s.height()) / 2), s));
        _pictureWidget->lower();
        _drawing->setGeometry(rect());
    }
    _pictureWidget->update();
}

// The corners are stored as drawn, in any order. Start (200, 100) and end (50, 300) give left 50,
// top 100, width 150 and height 200.
QRectF ClipPageState::rectangle() const { return QRectF(startPoint.position, endPoint.position).normalized(); }

QRectF ClipPageState::handleRect(MovePointPosition role) const {
    const QRectF r = rectangle();
    const double cx = r.left() + r.width() / 2, cy = r.top() + r.height() / 2;
    QPointF anchor;
    switch (role) {
    case MovePointPosition::leftTop: anchor = r.topLeft(); break;
    case MovePointPosition::rightBottom: anchor = r.bottomRight(); break;
    case MovePointPosition::rightTop: anchor = r.topRight(); break;
    case MovePointPosition::leftBottom: anchor = r.bottomLeft(); break;
    case MovePointPosition::top: anchor = QPointF(cx, r.top()); break;
    case MovePointPosition::bottom: anchor = QPointF(cx, r.bottom()); break;
    case MovePointPosition::left: anchor = QPointF(r.left(), cy); break;
    case MovePointPosition::right: anchor = QPointF(r.right(), cy); break;
    case MovePointPosition::all: return r;
    }
    // Puts the 6-pixel square around its anchor: an anchor at x 100 gives 97.5 to 103.5.
    return QRectF(anchor - QPointF(2.5, 2.5), QSizeF(6, 6));
}

QRectF ClipPageState::buttonBarRect() const {
    const QRectF r = rectangle();
    // Normally the bar sits 10 below the rectangle. Once the bottom is past 430 it goes above: 34
    // is its height of 24 plus the same gap, so a top of 200 gives y 166.
    const double y = r.bottom() > 430 ? r.top() - 34 : r.bottom() + 10;
    return QRectF(r.right() - 48, y, 48.5, 24);
}

QWidget* ClipPageState::grabWidget(MovePointPosition role) const {
    if (role == MovePointPosition::all) return _frame;
    for (int i = 0; i < 8; ++i)
        if (kClipHandleRoles[i] == role) return _handles[i];
    return nullptr;
}

std::optional<QSizeF> ClipPageState::renderedSize() const {
    // Empty until a picture has been decoded, which makes clipImg() stop without cropping.
    if (_picture.isNull()) return std::nullopt;
    return QSizeF(_picture.width() * _page->zoom, _picture.height() * _page->zoom);
}

// Brings all widgets in line with the corner points and workType. Code that changes either must
// call it, or the grab areas stay where the old rectangle was.
void ClipPageState::build() {
    const bool shown = workType != WorkType::start;
    const QRectF r = rectangle();
    _frame->setGeometry(r.toRect());
    _frame->setVisible(shown);
    for (int i = 0; i < 8; ++i) {
        const QRectF h = handleRect(kClipHandleRoles[i]);
        _handles[i]->setGeometry(QRect(int(std::round(h.x())), int(std::round(h.y())), 6, 6));
        _handles[i]->setVisible(workType == WorkType::end);
    }
    const QRectF bar = buttonBarRect();
    _bar->setGeometry(QRect(int(std::round(bar.x())), int(std::round(bar.y())), 49, 24));
    _bar->setVisible(shown);
    // The last one raised is on top. The handles must lie above the frame they overlap, or a press
    // on one would move the whole rectangle instead of resizing it.
    _overlay->raise();
    _frame->raise();
    for (QWidget* h : _handles) h->raise();
    _bar->raise();
    _overlay->update();
}

bool ClipPageState::eventFilter(QObject* watched, QEvent* e) {
    if (_scroll && watched == _scroll->viewport() && e->type() == QEvent::Resize)
        _drawing->setGeometry(QRect(QPoint(0, 0), _scroll->viewport()->size()));
    // The resize is only observed; the scroll area still gets to handle it.
    return QWidget::eventFilter(watched, e);
}

void ClipPageState::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), conversionChequerBrush());
}

void ClipPageState::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    _overlay->setGeometry(rect());
}

void ClipPageState::onPress(QPointF p) {
    // A press in the picture area frees the layer for this drag.
    if (_page->scrollable) inputLocked = false;
    // A press beside a finished rectangle leaves it alone; a new one can begin only after workType
    // is back at start.
    if (workType == WorkType::start) startPoint.position = p;
}

void ClipPageState::onMove(QPointF p) {
    if (_page->scrollable && inputLocked) return;
    if (workType == WorkType::end) return;
    workType = WorkType::move;
    endPoint.position = p;
    // Reaching a border finishes the rectangle at once, with the end point held on the border:
    // (-5, 120) becomes (0, 120). Further moves of the same drag are then ignored because workType
    // is end.
    if (p.x() <= 0 || p.x() >= kClipW || p.y() <= 0 || p.y() >= kClipH) {
        workType = WorkType::end;
        endPoint.position = QPointF(p.x() <= 0 ? 0 : p.x() >= kClipW ? kClipW : p.x(),
                                    p.y() <= 0 ? 0 : p.y() >= kClipH ? kClipH : p.y());
    }
    build();
}

void ClipPageState::onRelease(QPointF p) {
    if (_page->scrollable && inputLocked) return;
    // A click without a drag, or a drag back to its first point, leaves no rectangle behind.
    if (startPoint.position == endPoint.position || workType == WorkType::start) {
        workType = WorkType::start;
    } else if (workType == WorkType::move) {
        workType = WorkType::end;
        endPoint.position = p;
    }
    if (_page->scrollable) inputLocked = true;
    build();
}

// The corners are remembered at the press, and moveOperation() works from them rather than from
// its own last result. Pulling past a border and back therefore returns to exactly the old place.
void ClipPageState::onGrabPress(QPointF p) {
    downPosition = p;
    startAtDown = startPoint.position;
    endAtDown = endPoint.position;
}

void ClipPageState::moveOperation(QPointF position, MovePointPosition role) {
    const QPointF d = position - downPosition;
    QPointF start = startAtDown, end = endAtDown;
    // Roles from the corners at the press.
    const bool endIsLeft = startAtDown.x() >= endAtDown.x();
    const bool endIsTop = startAtDown.y() >= endAtDown.y();
    // The references pick whichever stored corner holds each edge. For a rectangle drawn from x
    // 200 to x 50 the end point is the left one, so dragging the left handle changes end and not
    // start.
    QPointF& l = endIsLeft ? end : start;
    QPointF& r = endIsLeft ? start : end;
    QPointF& t = endIsTop ? end : start;
    QPointF& b = endIsTop ? start : end;
    // Copies of the edges at the press; the references change below, and the border corrections
    // still need the old values.
    const double lx = l.x(), rx = r.x(), ty = t.y(), by = b.y();
    // Each edge is limited to the area but may pass the opposite one. With edges at 50 and 100,
    // pulling the left by 80 puts it at 130, and rectangle() then reports 100 to 130.
    auto left = [&] { l.setX(std::clamp(lx + d.x(), 0.0, kClipW)); };
    auto right = [&] { r.setX(std::clamp(rx + d.x(), 0.0, kClipW)); };
    auto top = [&] { t.setY(std::clamp(ty + d.y(), 0.0, kClipH)); };
    auto bottom = [&] { b.setY(std::clamp(by + d.y(), 0.0, kClipH)); };
    switch (role) {
    case MovePointPosition::left: left(); break;
    case MovePointPosition::right: right(); break;
    case MovePointPosition::top: top(); break;
    case MovePointPosition::bottom: bottom(); break;
    case MovePointPosition::leftTop: left(); top(); break;
    case MovePointPosition::rightBottom: right(); bottom(); break;
    case MovePointPosition::rightTop: right(); top(); break;
    case MovePointPosition::leftBottom: left(); bottom(); break;
    case MovePointPosition::all:
        start += d;
        end += d;
        // Against a border the rectangle stops with its size kept.
        if (l.x() < 0) {
            // Edges at 20 and 120 moved by -50 would give -30 and 70; the left is set to 0 and the
            // right to the old width, 100.
            l.setX(0);
            r.setX(rx - lx);
        }
        if (r.x() > kClipW) {
            // In an area 376 wide, edges at 250 and 350 moved by 60 would end at 410. The right
            // stops at 376 and the left follows by the same 26, to 276.
            r.setX(kClipW);
            l.setX(lx + (kClipW - rx));
        }
        if (t.y() < 0) {
            t.setY(0);
            b.setY(by - ty);
        }
        if (b.y() > kClipH) {
            b.setY(kClipH);
            t.setY(ty + (kClipH - by));
        }
        break;
    }
    startPoint.position = start;
    endPoint.position = end;
    build();
}

void ClipPageState::cross() {
    // The corner points keep their old values; hiding depends on workType alone, and the next
    // press and move overwrite them.
    workType = WorkType::start;
    inputLocked = true;
    build();
}

void ClipPageState::check() {
    inputLocked = true;
    clipImg(imageKey);
}

QRectF ClipPageState::pictureRectInView() const {
    if (!_pictureWidget) return {};
    // Includes the scroll offset, so the origin can be negative: content scrolled by 120 puts the
    // left edge at -120.
    return QRectF(_pictureWidget->mapTo(this, QPointF(0, 0)), QSizeF(_pictureWidget->size()));
}

void ClipPageState::clipImg(const QString& key) {
    // The selection disappears whether or not a crop follows. Only workType is reset, so
    // rectangle() below still returns what was drawn.
    workType = WorkType::start;
    build();
    if (key != imageKey) return;
    const QRectF rect = rectangle();
    const double L = rect.left(), R = rect.right(), T = rect.top(), B = rect.bottom();
    const std::optional<QSizeF> rendered = renderedSize();
    if (!rendered) return;
    const double w = rendered->width(), h = rendered->height();
    QPointF topLeft, bottomRight;
    if (w > kClipW || h > kClipH) {
        // Scrolling: the rectangle over the picture where it lies in the content now, so a narrow
        // picture centred in the content is cut under the rectangle.
        const QRectF pic = pictureRectInView();
        // A rectangle that misses the picture entirely crops nothing.
        if (R < pic.left() || L > pic.right() || B < pic.top() || T > pic.bottom()) return;
        // Subtracting the picture's origin gives rendered pixels: with the picture's left at -120,
        // a rectangle starting at 50 starts at 170 in the picture.
        topLeft = QPointF(L, T) - pic.topLeft();
        bottomRight = QPointF(R, B) - pic.topLeft();
    } else {
        const double il = 188 - w / 2, ir = 188 + w / 2, it = 226 - h / 2, ib = 226 + h / 2;
        if (R < il || L > ir || B < it || T > ib) return;
        // Cuts the rectangle down to the picture. Shown at 300 by 200, the picture spans 38 to 338
        // and 126 to 326; a rectangle from (20, 150) to (200, 400) becomes (0, 24) to (162, 200).
        topLeft = QPointF(L >= il ? L - il : 0, T >= it ? T - it : 0);
        bottomRight = QPointF(std::min(R, ir) - il, std::min(B, ib) - it);
    }
    // An empty area crops nothing.
    if (bottomRight.x() <= topLeft.x() || bottomRight.y() <= topLeft.y()) return;
    auto* controller = ControllerRegistry::instance().find<EditImageConversionController>();
    if (!controller) return;
    // The corners are in rendered pixels, zoom included, while the bytes are the unscaled picture,
    // so the rendered width goes along to relate the two.
    controller->clipImageBytes(_page->imageBytes, topLeft, bottomRight, w, [] {});
}

// ---- ClipPage

ClipPage::ClipPage(const QByteArray& bytes, double z, ImageScrollPosition* h, ImageScrollPosition* v, bool s, double dw,
                   QWidget* parent)
    : QWidget(parent), imageBytes(bytes), zoom(z), horizontalController(h), verticalController(v), scrollable(s),
      displayWidth(dw) {
    setObjectName(QStringLiteral("ClipPage"));
    setFixedSize(int(ClipPageState::kWidth), int(ClipPageState::kHeight));
    // Created after the inputs are set, because its constructor already reads them through the
    // page and starts decoding.
    _state = new ClipPageState(this);
}

void ClipPage::setInputs(const QByteArray& bytes, double z, bool s, double dw) {
    // Compared before the assignment below overwrites the old bytes. Buffers that are shared are
    // known to be equal without comparing their contents, which keeps a change of zoom cheap.
    const bool pictureChanged = !bytes.isSharedWith(imageBytes) && bytes != imageBytes;
    imageBytes = bytes;
    zoom = z;
    scrollable = s;
    displayWidth = dw;
    _state->inputsChanged(pictureChanged);
}
