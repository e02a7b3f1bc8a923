/*
 * Builds small status widgets for the machine search and for a running cut. The turning indicator
 * hides its child and paints a rotated picture of it, driven by an animation that exists only
 * between showing and hiding. The cutting view paints a bar and a percentage from a value fixed at
 * construction. The free functions assemble their panels from a centred column, icon glyphs and
 * underlined links, and pass clicks to the caller's callbacks; they keep no state, so a change of
 * state means building a new panel.
 */
#include "pages/device/connect/device_status_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "localization/string_ext.h"
#include "pages/device/connect/connect_views.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"

using namespace ThemeDataExtension;

// Takes ownership of the child and fixes a square whose side is the child's diagonal, so no corner
// is cut off at any angle. A child of 30 x 40 gives hypot 50 and a square of 50 x 50.
DeviceAnimationWdiegt::DeviceAnimationWdiegt(QWidget* child, int duration, QWidget* parent)
    : QWidget(parent), _child(child), _duration(duration) {
    // The child is painted turned, never shown as itself.
    _child->setParent(this);
    // No layout manages the child, so it gets its size here; paintEvent relies on that size for
    // both the picture and its centring.
    _child->adjustSize();
    _child->hide();
    // A plain widget without a layout has an invalid size hint of -1 x -1. Raising it to at least
    // 1 x 1 keeps the square from collapsing: the side is then 2, the rounded-up root of 2.
    const QSize s = _child->sizeHint().expandedTo(QSize(1, 1));
    const int side = static_cast<int>(std::ceil(std::hypot(s.width(), s.height())));
    setFixedSize(side, side);
}

DeviceAnimationWdiegt::~DeviceAnimationWdiegt() { release(); }

QSize DeviceAnimationWdiegt::sizeHint() const { return size(); }

// Releasing first keeps at most one animation alive, even if two show events arrive without a hide
// between them.
void DeviceAnimationWdiegt::showEvent(QShowEvent*) {
    release();
    _turn = 0;
    _animation = new QVariantAnimation(this);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(_duration);
    // A loop count of -1 repeats until stopped. Each loop runs from 0 to 1 in _duration ms, and 1
    // and 0 are the same angle, so the turn has no visible jump.
    _animation->setLoopCount(-1);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _turn = v.toDouble();
        update();
    });
    _animation->start();
}

void DeviceAnimationWdiegt::hideEvent(QHideEvent*) { release(); }

// Can be called repeatedly: deleting the animation nulls the QPointer, so the call from the
// destructor does nothing when hideEvent has already released it.
void DeviceAnimationWdiegt::release() {
    if (_animation) {
        _animation->stop();
        delete _animation;
    }
}

void DeviceAnimationWdiegt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The child alone, without the window background a grab would paint behind it.
    const qreal dpr = devicePixelRatioF();
    // The picture is made in device pixels and then tagged with the ratio, which keeps it sharp on
    // scaled screens. At ratio 2 a 40 x 40 child becomes 80 x 80 pixels but is still drawn 40 x
    // 40.
    QPixmap pm(_child->size() * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    _child->render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    // The origin moves to the centre before the rotation, and the picture is drawn at minus half
    // its size, so it turns about its own middle. A _turn of 0.25 gives 90 degrees clockwise.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(_turn * 360.0);
    p.drawPixmap(QPointF(-_child->width() / 2.0, -_child->height() / 2.0), pm);
}

DeviceCuttingView::DeviceCuttingView(double progress, QWidget* parent) : QWidget(parent), _progress(progress) {
    // Height of the bar, the gap and the text line. paintEvent uses the same split, with the text
    // starting at 20, so change both together.
    setFixedSize(440, 10 + 10 + 24);
}

// Rounding down means 100% appears only once progress reaches 1: 0.996 gives "99%". The text is
// not clamped as the bar is, so 1.25 gives "125%" above a full bar.
QString DeviceCuttingView::percentText(double progress) {
    return QString::number(static_cast<long long>(std::floor(progress * 100))) + QStringLiteral("%");
}

QString DeviceCuttingView::text() const { return percentText(_progress); }

// 0.5 fills 220 of the 440 pixels; values below 0 give an empty bar and values above 1 a full one.
double DeviceCuttingView::filledWidth() const { return std::clamp(_progress, 0.0, 1.0) * 440.0; }

void DeviceCuttingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0, 0, 440, 10);
    QPainterPath track;
    track.addRoundedRect(bar, 5, 5);  // radius 26 on a 10-high bar: fully rounded
    p.fillPath(track, QColor(0xFFE5E6EB));
    // A very short fill has its corner radius reduced to fit its width and would stick out past
    // the rounded end of the track; the clip holds it inside.
    p.setClipPath(track);
    // The gradient spans the whole bar rather than the filled part, so a given position keeps its
    // colour as the fill grows.
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, QColor(0xFF1ECAD3));
    g.setColorAt(1, QColor(0xFF3183FF));
    QPainterPath filled;
    filled.addRoundedRect(QRectF(0, 0, filledWidth(), 10), 5, 5);
    p.fillPath(filled, g);
    // The text lies below the track and would be clipped away entirely if the clip stayed on.
    p.setClipping(false);
    QFont f = font();
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(primaryTextColor());
    p.drawText(QRectF(0, 20, 440, 24), Qt::AlignCenter, text());
}

namespace {

// The translation key doubles as the object name, so the link can be found whatever language is
// shown.
QPushButton* underlinedLink(const QString& key, QWidget* parent) {
    auto* b = new QPushButton(StringExt::localString(key), parent);
    b->setObjectName(key);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;font-size:14px;text-decoration:underline;}"
                                    "QPushButton:disabled{color:%2;}")
                         .arg(primaryBlue().name(), primaryTextColor40().name()));
    return b;
}

// Returns the panel and hands its layout back through `l`, which callers leave uninitialised until
// this call.
QWidget* column(QWidget* parent, QVBoxLayout*& l) {
    auto* w = new QWidget(parent);
    l = new QVBoxLayout(w);
    l->setAlignment(Qt::AlignCenter);
    return w;
}

}  // namespace

namespace DeviceCommonWidget {

QWidget* notConnectWidget(std::function<void()> onSearch, QWidget* parent) {
    QVBoxLayout* l;
    QWidget* w = column(parent, l);
    w->setObjectName(QStringLiteral("notConnectWidget"));
    auto* glyph = new QPushButton(IconFont::glyph(ConnectGlyph::search), w);
    glyph->setObjectName(QStringLiteral("searchGlyph"));
    glyph->setFont(IconFont::font(36));
    glyph->setFlat(true);
    glyph->setCursor(Qt::PointingHandCursor);
    glyph->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;}").arg(primaryTextColor40().name()));
    auto* link = underlinedLink(QStringLiteral("SEARCH"), w);
    // The panel is the context of both connections, so they end with it. An empty callback makes a
    // click do nothing.
    for (auto* b : {glyph, link}) QObject::connect(b, &QPushButton::clicked, w, [onSearch] { if (onSearch) onSearch(); });
    l->addWidget(glyph, 0, Qt::AlignCenter);
    l->addSpacing(64);
    l->addWidget(link, 0, Qt::AlignCenter);
    return w;
}

QWidget* connecttingWidget(QWidget* parent) {
    QVBoxLayout* l;
    QWidget* w = column(parent, l);
    w->setObjectName(QStringLiteral("connecttingWidget"));
    // Created without a parent because the indicator below takes it over in its constructor.
    auto* icon = new QLabel(IconFont::glyph(IconFont::autorenew), nullptr);
    icon->setObjectName(QStringLiteral("autorenew"));
    icon->setFont(IconFont::font(40));
    icon->setStyleSheet(QStringLiteral("color:%1;").arg(primaryTextColor40().name()));
    l->addWidget(new DeviceAnimationWdiegt(icon, 1000, w), 0, Qt::AlignCenter);
    l->addSpacing(64);
    l->addWidget(underlinedLink(QStringLiteral("SEARCH"), w), 0, Qt::AlignCenter);  // no action here
    return w;
}

QWidget* searchFailWidget(ConnectMode mode, bool isResearch, std::function<void()> onResearch, QWidget* parent) {
    QVBoxLayout* l;
    QWidget* w = column(parent, l);
    w->setObjectName(QStringLiteral("searchFailWidget"));
    auto* retry = new QPushButton(w);
    retry->setObjectName(QStringLiteral("retry"));
    retry->setFixedSize(40, 40);
    retry->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:20px;background:%1;}")
                             .arg(primaryFillColor20().name()));
    auto* glyph = new QLabel(IconFont::glyph(ConnectGlyph::retry));
    glyph->setFont(IconFont::font(18));
    auto* rl = new QHBoxLayout(retry);
    rl->setContentsMargins(0, 0, 0, 0);
    // During a repeated search the glyph turns and the button is disabled; together with the
    // disabled link below, this leaves nothing that could start a second search from this panel.
    if (isResearch) {
        rl->addWidget(new DeviceAnimationWdiegt(glyph, 1000, retry), 0, Qt::AlignCenter);
        retry->setEnabled(false);
    } else {
        rl->addWidget(glyph, 0, Qt::AlignCenter);
        glyph->setParent(retry);
    }
    // Only bluetooth selects the adapter message; any other mode gets the USB text.
    auto* msg = new QLabel(StringExt::localString(
                               mode == ConnectMode::bluetooth
                                   ? QStringLiteral("NO_DEVICE_AVALIABLE_PLEASE_RESEARCH_OR_CHECK_IF_THE_BLUETOOTH_"
                                                    "ADAPTER_AND_THE_DEVICE_ARE_TURNED_ON")
                                   : QStringLiteral("NO_DEVICE_AVALIABLE_PLEASE_RESEARCH_OR_CHECK_THE_USB_CONNECTION")),
                           w);
    msg->setObjectName(QStringLiteral("message"));
    msg->setAlignment(Qt::AlignCenter);
    msg->setWordWrap(true);
    msg->setStyleSheet(QStringLiteral("font-size:14px;color:%1;").arg(primaryTextColor40().name()));
    auto* link = underlinedLink(QStringLiteral("RESEARCH"), w);
    link->setEnabled(!isResearch);
    for (auto* b : {retry, link})
        QObject::connect(b, &QPushButton::clicked, w, [onResearch] { if (onResearch) onResearch(); });
    l->addWidget(retry, 0, Qt::AlignCenter);
    l->addSpacing(10);
    l->addWidget(msg);
    l->addSpacing(10);
    l->addWidget(link, 0, Qt::AlignCenter);
    return w;
}

QWidget* connectDeviceItem(const DeviceConnectModel& row, std::function<void(const DeviceConnectModel&)> onDisconnect,
                           QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("connectDeviceItem"));
    box->setFixedSize(480, 56);
    // The id selector must match the object name above. It keeps the border off the labels inside,
    // which are frames themselves.
    box->setStyleSheet(QStringLiteral("#connectDeviceItem{border:1px solid %1;border-radius:6px;background:white;}")
                           .arg(primaryBorderColor().name()));
    auto* l = new QHBoxLayout(box);
    auto* m = new QLabel(IconFont::glyph(ConnectGlyph::machine), box);
    m->setFont(IconFont::font(30));
    l->addWidget(m);
    auto* label = new QLabel(row.label(), box);
    label->setObjectName(QStringLiteral("label"));
    l->addWidget(label, 1);
    auto* d = underlinedLink(QStringLiteral("DISCONNECT"), box);
    // Works on the text of the sheet set by underlinedLink. If the size there is no longer written
    // as 14px, nothing is replaced and this link silently keeps that size.
    d->setStyleSheet(d->styleSheet().replace(QStringLiteral("14px"), QStringLiteral("12px")));
    // The row is captured by value, so the callback receives the machine shown on this line even
    // if the caller's list has changed since.
    QObject::connect(d, &QPushButton::clicked, box, [row, onDisconnect] { if (onDisconnect) onDisconnect(row); });
    l->addWidget(d);
    auto* check = new QLabel(IconFont::glyph(ConnectGlyph::check), box);
    check->setObjectName(QStringLiteral("check"));
    check->setFont(IconFont::font(24));
    check->setStyleSheet(QStringLiteral("color:%1;").arg(kLightThemeData().primaryColor.name()));
    l->addWidget(check);
    return box;
}

}  // namespace DeviceCommonWidget
