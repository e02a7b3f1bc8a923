/*
 * Two pill buttons, one filled and one outlined, that share one rule for label padding. Each
 * stores its label twice: as the button text, which is painted, and as the property "label", which
 * labelWidth measures. Code that changes the label must therefore set both. The size hints and the
 * outlined pill round the width up, so a fractional label width loses nothing.
 */
#include "widgets/button/tour_buttons.h"

#include <QFontMetricsF>
#include <QPainter>

#include "theme/theme_data.h"
#include "widgets/button/pressable.h"

namespace {
constexpr double kMaxWidth = 160;
constexpr double kPadding = 35;
constexpr int kPillHeight = 32;

double labelWidth(const QWidget* w) { return QFontMetricsF(w->font()).horizontalAdvance(w->property("label").toString()); }
}  // namespace

double tourButtonPadding(double labelWidth) {
    // A 90-px label just fits with full padding, 90 + 70 = 160. One of 120 px gets (160 - 120) / 2
    // = 20 on each side, and one of 200 px gets 0, which makes the pill as wide as the label.
    if (labelWidth + 2 * kPadding <= kMaxWidth) return kPadding;
    // Labels wider than the whole pill get no padding rather than a negative one.
    return std::max(0.0, (kMaxWidth - labelWidth) / 2);
}

NextBtnView::NextBtnView(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent) {
    setText(label);
    setProperty("label", label);
    setFont(ButtonPaint::textFont(12));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)] {
        if (fn) fn();
    });
}

QSize NextBtnView::sizeHint() const {
    const double w = labelWidth(this);
    // A label 60.2 px wide needs 130.2 px and gets 131.
    return {std::max(32, int(std::ceil(w + 2 * tourButtonPadding(w)))), kPillHeight};
}

// The pill takes the whole width but keeps its 32 px of height, centred when the button is taller.
QRectF NextBtnView::pillRect() const { return QRectF(0, (height() - kPillHeight) / 2.0, width(), kPillHeight); }

void NextBtnView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) p.setOpacity(ButtonPaint::kPressedOpacity);
    const QRectF pill = pillRect();
    const double r = ButtonPaint::pillRadius(pill, 100);
    p.setPen(Qt::NoPen);
    p.setBrush(kLightThemeData().primaryColor);
    p.drawRoundedRect(pill, r, r);
    p.setFont(font());
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, text());
}

PreviousBtnView::PreviousBtnView(std::function<void()> onPressed, const QString& label, int height, double cornerRadius,
                                 QWidget* parent)
    : QAbstractButton(parent), _pillHeight(height), _radius(cornerRadius) {
    setText(label);
    setProperty("label", label);
    setFont(ButtonPaint::textFont(12));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)] {
        if (fn) fn();
    });
}

QSize PreviousBtnView::sizeHint() const {
    const double w = labelWidth(this);
    const int pillW = int(std::ceil(w + 2 * tourButtonPadding(w)));
    // The button is at least 44 in each direction even when the pill is smaller; the extra room is
    // pressable but stays unpainted.
    return {std::max(44, pillW), std::max(44, _pillHeight)};
}

QRectF PreviousBtnView::pillRect() const {
    const double w = labelWidth(this);
    // Bounded by the real width, so a squeezed button narrows its outline instead of cutting it
    // off. At 44 px of height, a 32-px pill starts at y = 6.
    const double pillW = std::min(double(width()), std::ceil(w + 2 * tourButtonPadding(w)));
    return {(width() - pillW) / 2.0, (height() - _pillHeight) / 2.0, pillW, double(_pillHeight)};
}

void PreviousBtnView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) p.setOpacity(ButtonPaint::kPressedOpacity);
    const QRectF pill = pillRect();
    const QRectF edge = pill.adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = ButtonPaint::pillRadius(edge, _radius);
    const QColor primary = kLightThemeData().primaryColor;
    p.setPen(QPen(primary, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(edge, r, r);
    p.setFont(font());
    const double pad = tourButtonPadding(labelWidth(this));
    const QRectF textBox = pill.adjusted(pad, 0, -pad, 0);
    // The width is rounded up before eliding: a 120.5-px label has a text box of exactly 120.5,
    // and cutting that to 120 would elide a label that fits.
    p.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(std::ceil(textBox.width()))));
}
