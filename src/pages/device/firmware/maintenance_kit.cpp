/*
 * Builds the ready-made widgets the maintenance dialogs are put together from: helper functions
 * return configured Qt widgets owned by the parent passed in, and small widget classes take clicks
 * or paint themselves. User actions leave through std::function callbacks that are tested before
 * the call, so an empty one is allowed and does nothing. The step button and the busy square share
 * one spinner scheme: a child timer advances an angle and asks for a repaint, and the paint step
 * draws the arc from that angle.
 */
#include "pages/device/firmware/maintenance_kit.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "localization/string_ext.h"
#include "theme/icon_font.h"

namespace MaintenanceKit {

QString key(const char* k) { return StringExt::localString(QString::fromUtf8(k)); }

// The colour goes in through the WindowText palette role, which a QLabel draws its text with. Word
// wrap is on here, so callers that need a single line, such as the tips strip and the help line,
// turn it off again on the returned label.
QLabel* text(const QString& t, QWidget* parent, int pointSize, QColor colour, bool bold) {
    auto* l = new QLabel(t, parent);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

QLabel* picture(const QString& path, QSize size, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("picture"));
    l->setFixedSize(size);
    l->setAlignment(Qt::AlignCenter);
    // Scaling keeps the proportions, so the pixmap can be smaller than the label in one direction:
    // a 400 x 200 image in a 100 x 100 label becomes 100 x 50 and is centred.
    l->setPixmap(QPixmap(path).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    l->setProperty("source", path);
    return l;
}

QWidget* tipsStrip(TipKind kind, const QString& t, QWidget* parent) {
    QColor back, fore;
    // There is no default branch: each kind sets both colours, and a kind added to the enum needs
    // its own case or the strip gets invalid colours.
    switch (kind) {
    case TipKind::error: back = QColor::fromRgba(0xFFF6D2D4); fore = QColor::fromRgba(0xFFD32029); break;
    case TipKind::info: back = QColor::fromRgba(0xFFC3E3FF); fore = QColor::fromRgba(0xFF3183FF); break;
    case TipKind::warning: back = QColor::fromRgba(0xFFFFE5CC); fore = QColor::fromRgba(0xFFFF7D00); break;
    }
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("tipsStrip"));
    bar->setProperty("kind", int(kind));
    bar->setFixedHeight(32);
    // A plain child widget does not paint its palette background by itself, so without this the
    // strip's back colour would not show.
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, back);
    bar->setPalette(p);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(6);
    // This stretch and the one after the label share the free width equally, which centres the
    // icon and the text as a pair.
    row->addStretch();
    auto* icon = new QLabel(QString(QChar(IconFont::warning)), bar);
    icon->setFont(IconFont::font(14));
    QPalette ip = icon->palette();
    ip.setColor(QPalette::WindowText, fore);
    icon->setPalette(ip);
    row->addWidget(icon);
    auto* label = text(t, bar, 12, fore);
    label->setObjectName(QStringLiteral("tipsText"));
    label->setWordWrap(false);
    row->addWidget(label);
    row->addStretch();
    return bar;
}

ClickArea::ClickArea(std::function<void()> onClick, QWidget* parent) : QWidget(parent), _onClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
}

// Qt sends the release to the widget that was pressed even when the pointer has left it, so the
// rectangle test lets the user drag away to call the click off.
void ClickArea::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onClick) _onClick();
}

QWidget* helpLine(std::function<void()> onLink, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("helpLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch();
    const QColor grey(0x86, 0x90, 0x9C);
    auto* icon = new QLabel(QString(QChar(IconFont::help)), line);
    icon->setFont(IconFont::font(13));
    // The 9 px radius in the style sheet is half of this size; the two must change together for
    // the ring to stay a circle.
    icon->setFixedSize(18, 18);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("QLabel{color:#86909C;border:1px solid #C9CDD4;border-radius:9px;}"));
    row->addWidget(icon);
    auto* lead = text(key("UNABLE_TO_UPDATE") + QStringLiteral("，"), line, 12, grey);
    lead->setWordWrap(false);
    row->addWidget(lead);
    auto* link = new ClickArea(std::move(onLink), line);
    link->setObjectName(QStringLiteral("helpLink"));
    auto* ll = new QHBoxLayout(link);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* linkText = text(key("MORE_INFORMATION"), link, 12, QColor(0x31, 0x83, 0xFF));
    linkText->setWordWrap(false);
    QFont f = linkText->font();
    f.setUnderline(true);
    linkText->setFont(f);
    // The label covers the link, so mouse events have to pass through it to reach the ClickArea
    // underneath.
    linkText->setAttribute(Qt::WA_TransparentForMouseEvents);
    ll->addWidget(linkText);
    row->addWidget(link);
    row->addStretch();
    return line;
}

QWidget* arrowButton(bool left, std::function<void()> onPressed, QWidget* parent) {
    auto* b = new QPushButton(QString(QChar(left ? IconFont::stepBack : IconFont::arrowRight)), parent);
    b->setObjectName(left ? QStringLiteral("leftArrow") : QStringLiteral("rightArrow"));
    b->setFont(IconFont::font(16));
    b->setFixedSize(38, 38);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:#F2F3F5;color:#4E5969;border:none;border-radius:19px;}"
                                    "QPushButton:hover{background:#E5E6EB;}"));
    // The callback is moved into the connection, so it lives as long as the button and goes with
    // it.
    QObject::connect(b, &QPushButton::clicked, b, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
    return b;
}

}  // namespace MaintenanceKit

// Title, enabled and busy are fixed at construction and have no setters; a dialog shows another
// state by creating a new button. The font is set before the size because sizeHint measures the
// title with the widget's current font.
MaintenanceStepButton::MaintenanceStepButton(const QString& title, std::function<void()> onPressed, bool enabled,
                                             bool busy, QWidget* parent)
    : QWidget(parent), _title(title), _onPressed(std::move(onPressed)), _enabled(enabled), _busy(busy) {
    setObjectName(QStringLiteral("stepButton"));
    QFont f = font();
    f.setPointSize(14);
    setFont(f);
    setFixedSize(sizeHint());
    setCursor(_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (_busy) {
        _spin = new QTimer(this);
        _spin->setInterval(50);
        connect(_spin, &QTimer::timeout, this, [this] {
            // 30 degrees every 50 ms makes a full turn in 12 ticks, or 600 ms; the modulo keeps
            // the angle within 0 to 330.
            _angle = (_angle + 30) % 360;
            update();
        });
        _spin->start();
    }
}

// The width is the title plus 32 px of side margin, plus 22 px for the spinner when busy, and at
// least 140. A 120 px title gives 174 when busy; a 60 px title gives 92 when idle and is raised to
// 140.
QSize MaintenanceStepButton::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(_title) + (_busy ? 22 : 0) + 32;
    return {std::max(140, textWidth), 32};
}

void MaintenanceStepButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(_enabled ? 0xFF1ECAD3 : 0xFFBAF6F1));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const int textWidth = fontMetrics().horizontalAdvance(_title);
    // Spinner and title are centred as one block. With a 120 px title on a 174 px busy button x is
    // 16, the arc takes 16 to 30 and the title starts at 38.
    int x = (width() - textWidth - (_busy ? 22 : 0)) / 2;
    if (_busy) {
        QPen pen(Qt::white, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated angle
        // turns the arc clockwise. The 270 degree span leaves a quarter open, which makes the
        // turning visible.
        p.drawArc(QRectF(x, height() / 2.0 - 7, 14, 14), -_angle * 16, 270 * 16);
        x += 22;
    }
    p.setPen(Qt::white);
    p.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, _title);
}

void MaintenanceStepButton::mouseReleaseEvent(QMouseEvent* e) {
    // A disabled button still receives the release, since only the class's own flag is off and not
    // the QWidget's enabled state; the flag has to be tested here.
    if (_enabled && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onPressed) _onPressed();
}

MaintenanceBusySquare::MaintenanceBusySquare(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("searching"));
    setFixedSize(35, 35);
    auto* spin = new QTimer(this);
    spin->setInterval(50);
    connect(spin, &QTimer::timeout, this, [this] {
        _angle = (_angle + 30) % 360;
        update();
    });
    // The timer runs from construction until the square is destroyed, so the owner ends the
    // animation by removing the widget.
    spin->start();
}

void MaintenanceBusySquare::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    QPen pen(Qt::white, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16), -_angle * 16, 270 * 16);
}
