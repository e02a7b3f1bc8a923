/*
 * Draws and runs a tool button with an icon above a one-line label. Its look comes from _params:
 * setParams() replaces them and asks for a new layout or repaint where needed, and
 * followLabelKey() feeds translated labels through the same path. Two press styles exist: with
 * hoverStyle a highlight is laid over the box, without it the icon and label fade while pressed.
 */
#include "widgets/button/pel_custom_tool_button.h"

#include <QFontMetrics>
#include <cmath>
#include <QPainter>
#include <QSvgRenderer>

#include "localization/follow_language.h"
#include "localization/string_ext.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/pressable.h"

namespace {
constexpr int kHeight = 52;
constexpr int kPaddingX = 6;
constexpr int kIcon = 20;
constexpr int kIconGap = 4;
constexpr double kLabelPx = 12;
}  // namespace

PelCustomToolButton::PelCustomToolButton(Params params, QWidget* parent)
    : QAbstractButton(parent), _params(std::move(params)) {
    setText(_params.label);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(_params.enabled);
    setFixedHeight(kHeight);
    setMinimumWidth(32);
    setFont(ButtonPaint::textFont(kLabelPx));
    // The handler is looked up at the time of the click, so one replaced through setParams() works
    // without connecting again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_params.onPressed) _params.onPressed();
    });
}

void PelCustomToolButton::setParams(Params params) {
    const bool relabel = params.label != _params.label;
    // Compared before the move below empties params. Callbacks cannot be compared, so the new
    // parameters are stored even when this is true.
    const bool same = !relabel && params.icon == _params.icon && params.enabled == _params.enabled &&
                      params.selected == _params.selected && params.backgroundColor == _params.backgroundColor &&
                      params.svgAssetPath == _params.svgAssetPath;
    _params = std::move(params);
    if (same) return;
    setText(_params.label);
    setEnabled(_params.enabled);
    if (relabel) updateGeometry();
    update();
}

void PelCustomToolButton::followLabelKey(const QString& key) {
    followLanguage(this, [this, key] {
        // Copied afresh on each run, so an icon or selection set since then survives a language
        // change.
        Params shown = _params;
        shown.label = StringExt::localString(key);
        setParams(std::move(shown));
    });
}

QColor PelCustomToolButton::foregroundColor() const {
    // Disabled wins over selected.
    if (!_params.enabled) return QColor(0xFFC9CDD4);
    return _params.selected ? ThemeDataExtension::primaryTextColor() : ThemeDataExtension::primaryTextColor40();
}

QColor PelCustomToolButton::boxColor() const {
    if (_params.hoverStyle && !_params.selected) return Qt::transparent;
    return _params.backgroundColor;
}

QSize PelCustomToolButton::sizeHint() const {
    // Rounded up, so the label is not cut short at its own width.
    const int labelW = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(_params.label))) + 1;
    // A label 40.3 wide gives 41 + 1 = 42, plus 12 of padding makes 54. One 10 wide is narrower
    // than the icon, so the width is 20 + 12 = 32.
    return {std::max(32, std::max(kIcon, labelW) + 2 * kPaddingX), kHeight};
}

QSize PelCustomToolButton::minimumSizeHint() const { return {32, kHeight}; }

void PelCustomToolButton::enterEvent(QEnterEvent* e) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void PelCustomToolButton::leaveEvent(QEvent* e) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void PelCustomToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // Without a handler the button gives no hover or press feedback, though it keeps its enabled
    // colours.
    const bool active = _params.enabled && bool(_params.onPressed);
    p.setPen(Qt::NoPen);
    p.setBrush(boxColor());
    p.drawRoundedRect(box, 4, 4);
    if (_params.hoverStyle && active && (_hovered || isDown())) {
        // The standard highlight of a pressable item.
        p.setBrush(QColor(0, 0, 0, isDown() ? 0x1F : 0x0A));
        p.drawRoundedRect(box, 4, 4);
    }
    // Set after the box is drawn, so only the icon and the label fade.
    if (!_params.hoverStyle && active && isDown()) p.setOpacity(ButtonPaint::kPressedOpacity);

    const QFontMetrics fm(font());
    const int columnH = kIcon + kIconGap + fm.height();
    // Icon, gap and label are centred as one column: with a text height of 16 it is 40 high, so
    // the icon starts at 6 and the label at 30.
    const int top = (height() - columnH) / 2;
    const QRectF iconBox((width() - kIcon) / 2.0, top, kIcon, kIcon);
    const QColor fg = foregroundColor();
    // An SVG path takes precedence over the font icon and is drawn in its own colours; fg then
    // reaches only the label.
    if (!_params.svgAssetPath.isEmpty()) {
        QSvgRenderer svg(_params.svgAssetPath);
        svg.render(&p, iconBox);
    } else {
        p.setFont(IconFont::font(kIcon));
        p.setPen(fg);
        p.drawText(iconBox, Qt::AlignCenter, IconFont::glyph(_params.icon));
    }
    p.setFont(font());
    p.setPen(fg);
    const QRect labelBox(kPaddingX, top + kIcon + kIconGap, width() - 2 * kPaddingX, fm.height());
    // The layout may shrink the button to 32, below what the label needs, so the text is shortened
    // here.
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(_params.label, Qt::ElideRight, labelBox.width()));
}
