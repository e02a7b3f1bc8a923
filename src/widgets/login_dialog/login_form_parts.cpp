/*
 * Supplies the styled fields, error labels and self-painted buttons of a sign-in form. The helpers
 * set up plain Qt widgets, and the caller passes a new fieldStyle whenever the error state
 * changes. The buttons refuse keyboard focus, so a click leaves the cursor in the field being
 * edited. They only draw their state; what a click does is up to whoever connects to it.
 */
#include "widgets/login_dialog/login_form_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include "localization/string_ext.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"

namespace {
constexpr QRgb kHintColor = 0xFF92979E;
constexpr QRgb kFormTextColor = 0xFF131A20;
constexpr QRgb kBusyFill = 0xFFBAF6F1;
}  // namespace

// Starts from the theme's body font and replaces only size and weight, so the family follows the
// theme.
QFont LoginForm::font(int px, int weight) {
    QFont f = kLightThemeData().bodyMedium().toFont();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// In error the idle and focus borders are the same red, so focusing the field does not hide the
// error.
QString LoginForm::fieldStyle(bool error, int rightPadding) {
    const QString idle = error ? QStringLiteral("#D32029") : QStringLiteral("rgba(229,230,235,229)");
    const QString focus = error ? QStringLiteral("#D32029") : QStringLiteral("#1ECAD3");
    // The first arg call fills %1 and %2 together; the second fills the lowest marker left, %3.
    return QStringLiteral(
               "QLineEdit{background:white;border:1px solid %1;border-radius:21px;padding:0 %3px 0 20px;"
               "color:#131A20;lineedit-password-character:8226;}"
               "QLineEdit:focus{border-color:%2;}")
        .arg(idle, focus)
        .arg(rightPadding);
}

QLineEdit* LoginForm::field(const QString& hintKey, QWidget* parent, int width) {
    auto* e = new QLineEdit(parent);
    e->setFixedSize(width, kFieldHeight);
    e->setFont(font(14));
    e->setPlaceholderText(StringExt::localString(hintKey));
    QPalette pal = e->palette();
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(kHintColor));
    pal.setColor(QPalette::Text, QColor::fromRgba(kFormTextColor));
    e->setPalette(pal);
    e->setFrame(false);
    e->setStyleSheet(fieldStyle(false));
    return e;
}

QLabel* LoginForm::errorLabel(QWidget* parent, int width) {
    auto* l = new QLabel(parent);
    l->setFixedWidth(width);
    l->setFont(font(12));
    l->setWordWrap(true);
    // Plain text shows any markup in a message literally.
    l->setTextFormat(Qt::PlainText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kErrorText));
    l->setPalette(pal);
    l->setContentsMargins(0, 6, 0, 0);
    // Hidden, the label takes no room in a layout; showing it pushes the rows below down.
    l->hide();
    return l;
}

LoginCheckButton::LoginCheckButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setText(text);
    setFont(LoginForm::font(12));
    setFixedHeight(18);
}

// 14 for the glyph and 3 for the gap, matching the text start at 17 in paintEvent: a text 100 wide
// asks for 117.
QSize LoginCheckButton::sizeHint() const { return {14 + 3 + fontMetrics().horizontalAdvance(text()), 18}; }

void LoginCheckButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(IconFont::font(14));
    p.setPen(QColor::fromRgba(isChecked() ? 0xFF1ECAD3 : 0xFFE5E6EB));
    p.drawText(QRect(0, 0, 14, height()), Qt::AlignCenter,
               IconFont::glyph(isChecked() ? IconFont::checkedBox : IconFont::uncheckedBox));
    // Back from the icon font, which would otherwise draw the label too.
    p.setFont(font());
    p.setPen(ThemeDataExtension::primaryTextColor40());
    p.drawText(QRect(17, 0, width() - 17, height()), Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text(), Qt::ElideRight, width() - 17));
}

LoginLinkButton::LoginLinkButton(const QString& text, QWidget* parent, int px) : QAbstractButton(parent) {
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(LoginForm::font(px));
}

QSize LoginLinkButton::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 1, 18}; }

void LoginLinkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(kLightThemeData().primaryColor);
    // Right-aligned, so the spare pixel of sizeHint, or any extra width, falls on the left.
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignRight, text());
}

LoginBusyButton::LoginBusyButton(const QString& text, bool paleWhileBusy, QWidget* parent, int width)
    : QAbstractButton(parent), _paleWhileBusy(paleWhileBusy), _spin(new QTimer(this)) {
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(LoginForm::font(14));
    setFixedSize(width, LoginForm::kButtonHeight);
    _spin->setInterval(16);
    connect(_spin, &QTimer::timeout, this, [this] {
        // Each tick turns the ring by 12 degrees, so 30 ticks of 16 ms make a turn in about 480
        // ms. The modulo keeps the angle below 360.
        _angle = (_angle + 12) % 360;
        update();
    });
}

void LoginBusyButton::setBusy(bool busy) {
    // Callers may repeat the same value on every redraw; without this return each call would
    // restart the running timer's interval.
    if (busy == _busy) return;
    _busy = busy;
    busy ? _spin->start() : _spin->stop();
    update();
}

void LoginBusyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_busy && _paleWhileBusy ? QColor::fromRgba(kBusyFill) : kLightThemeData().primaryColor);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const int textW = fontMetrics().horizontalAdvance(text());
    const int ringBox = _busy ? 20 + 5 : 0;
    // Ring and text are centred as one group. At width 200 with a text 50 wide, the text starts at
    // 75 when idle; when busy the group starts at 62 and the text at 87.
    int x = (width() - textW - ringBox) / 2;
    if (_busy) {
        // A 20 x 20 box with padding 3 and a stroke of 2.
        const QRectF ring(x + 3 + 1, (height() - 20) / 2.0 + 3 + 1, 12, 12);
        // The rectangle is the middle line of the stroke, hence 20 - 2 * 3 - 2 = 12 a side, set in
        // by half the stroke.
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise. The minus sign makes the
        // growing angle turn clockwise, and the 270 degrees leave a quarter open.
        p.drawArc(ring, -_angle * 16, 270 * 16);
        x += ringBox;
    }
    // The text needs a pen again: the fill was drawn without one, and the ring's pen is set only
    // when busy.
    p.setPen(Qt::white);
    p.drawText(QRect(x, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
