/*
 * Lays out, paints and hit-tests a row of equal segments, and turns a press and release on the
 * same one into segmentTapped. Count, labels and selection come from the subclass's virtual
 * methods on each use, so nothing is cached here and an update() shows new entries. Painting and
 * hit testing share segmentRects, which keeps them in step.
 */
#include "widgets/button/toggle_switch_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "theme/theme_data.h"
#include "widgets/button/pressable.h"

ToggleSwitchView::ToggleSwitchView(Geometry geometry, QWidget* parent) : QWidget(parent), _geometry(geometry) {
    // Without tracking, move events come only while a button is held, and the cursor would not
    // follow the pointer.
    setMouseTracking(true);
    setMinimumSize(_geometry.width, _geometry.height);
}

QRectF ToggleSwitchView::boxRect() const {
    // The box keeps its given size, centred.
    return {(width() - _geometry.width) / 2.0, (height() - _geometry.height) / 2.0, double(_geometry.width),
            double(_geometry.height)};
}

QList<QRectF> ToggleSwitchView::segmentRects() const {
    QList<QRectF> list;
    const int n = segmentCount();
    if (n <= 0) return list;
    // A box 204 wide with a padding of 2 leaves 200, so four segments get 50 each.
    const QRectF inner = boxRect().adjusted(_geometry.padding, _geometry.padding, -_geometry.padding, -_geometry.padding);
    const double w = inner.width() / n;
    for (int i = 0; i < n; ++i) list << QRectF(inner.left() + i * w, inner.top(), w, inner.height());
    return list;
}

int ToggleSwitchView::segmentAt(QPointF p) const {
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        // QRectF::contains counts the edges, so a point on a shared border belongs to the left
        // segment; the padding belongs to none.
        if (rects[i].contains(p)) return i;
    }
    return -1;
}

void ToggleSwitchView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE5E5E6EB));
    double r = ButtonPaint::pillRadius(box, _geometry.cornerRadius);
    p.drawRoundedRect(box, r, r);
    const QList<QRectF> rects = segmentRects();
    const QColor primary = kLightThemeData().primaryColor;
    const TextStyle& body = kLightThemeData().bodyMedium();
    for (int i = 0; i < rects.size(); ++i) {
        const bool selected = segmentSelected(i);
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            r = ButtonPaint::pillRadius(rects[i], _geometry.cornerRadius);
            p.drawRoundedRect(rects[i], r, r);
        }
        TextStyle s = body;
        s.fontWeight = selected ? 600 : 400;
        p.setFont(s.toFont());
        p.setPen(selected ? primary : ThemeDataExtension::primaryTextColor40());
        // Keeps 20 px free on both sides; a longer label is elided, not wrapped or drawn over its
        // neighbour.
        const QRectF text = rects[i].adjusted(20, 0, -20, 0);
        p.drawText(text, Qt::AlignCenter, p.fontMetrics().elidedText(segmentLabel(i), Qt::ElideRight, int(text.width())));
    }
}

void ToggleSwitchView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    _pressed = segmentAt(e->position());
    e->accept();
}

void ToggleSwitchView::mouseReleaseEvent(QMouseEvent* e) {
    const int pressed = _pressed;
    // Cleared before any return, so a press counts for one release at most; releasing another
    // button meanwhile cancels the tap.
    _pressed = -1;
    if (e->button() != Qt::LeftButton || pressed < 0) return QWidget::mouseReleaseEvent(e);
    e->accept();
    if (segmentAt(e->position()) == pressed) emit segmentTapped(pressed);
}

void ToggleSwitchView::mouseMoveEvent(QMouseEvent* e) {
    // The click cursor over a segment only.
    if (segmentAt(e->position()) >= 0) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    QWidget::mouseMoveEvent(e);
}
