/*
 * Paints a material card and turns mouse positions into its add, favourite and tap actions.
 * Painting and hit testing use the same rect methods, so a control is clicked where it is drawn.
 * The setters change the record, hover or joining state and ask for a repaint, and `paintEvent`
 * derives the whole look from that state. The cover comes from a hidden child view; a scaled copy
 * is kept in `_scaledCover` and dropped when the cover or the card's size changes.
 */
#include "pages/material/material_scroll_item.h"

#include <QEnterEvent>
#include <QHash>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTimer>
#include <cmath>

#include "localization/string_ext.h"
#include "platform/screen_util.h"
#include "theme/icon_font.h"
#include "theme/text_style.h"
#include "theme/theme_data.h"
#include "widgets/network_image/network_image_view.h"

using namespace ThemeDataExtension;

namespace {
constexpr double kCardCorner = 12;
constexpr double kCardControlsTop = 7;
constexpr double kCardControlsRight = 8;
constexpr double kCardControlsGap = 6;
constexpr double kCardStar = 29;
constexpr double kCardRound = 28;
constexpr double kCardPill = 30;
constexpr double kCardPillPad = 12;
constexpr double kCardSpinner = 12;
constexpr QRgb kCardAccent = 0xFF1ECAD3;
constexpr QRgb kCardVeil = 0x27131A20;
const char* const kCardFailed = ":/assets/images/material/failed.png";
const char* const kCardPopular = ":/assets/images/material/material_popular_icon.png";

// Both measures and draws the label. If the two used different fonts, the text would no longer fit
// the pill, and the choice between pill and round glyph would be off.
QFont cardLabelFont() {
    TextStyle s = getCurrentTextStyle();
    s.fontSize = 12;
    return s.toFont();
}

QString cardAddLabel() { return StringExt::localString(QStringLiteral("ADD_TO_CANVAS")); }

// A label 70.2 wide gives 71 + 2 * 12 = 95, and 111 while joining, for the 12-pixel spinner and
// its gap of 4.
double cardPillWidth(bool joining) {
    const double text = QFontMetricsF(cardLabelFont()).horizontalAdvance(cardAddLabel());
    return std::ceil(text) + 2 * kCardPillPad + (joining ? kCardSpinner + 4 : 0);
}

// Each picture is read from the resources once and then shared by all cards. Use the returned
// reference at once: a later insertion into the hash may move the entries.
const QImage& cardAsset(const char* path) {
    static QHash<QString, QImage> cache;
    auto it = cache.find(QString::fromLatin1(path));
    if (it == cache.end()) it = cache.insert(QString::fromLatin1(path), QImage(QString::fromLatin1(path)));
    return *it;
}
}  // namespace

MaterialScrollItem::MaterialScrollItem(const MaterialListRecords& record, bool isJoining, Actions actions, double width,
                                       QWidget* parent)
    : QWidget(parent), _record(record), _joining(isJoining), _actions(std::move(actions)) {
    setFixedSize(int(std::lround(width)), kHeight);
    // Without tracking, moves arrive only while a button is held, and the hover would not end when
    // the mouse goes from the picture down to the strip.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // A new faint colour each time the placeholder is made.
    auto* gen = QRandomGenerator::global();
    _placeholder = QColor(int(gen->bounded(256)), int(gen->bounded(256)), int(gen->bounded(256)));
    _placeholder.setAlphaF(0.1f);
    _spin = new QTimer(this);
    _spin->setInterval(40);
    // 30 degrees every 40 ms make a full turn in 12 steps, about half a second. Only the add
    // control with a small margin is repainted, not the whole card.
    connect(_spin, &QTimer::timeout, this, [this] {
        _angle = (_angle + 30) % 360;
        update(addRect().toAlignedRect().adjusted(-2, -2, 2, 2));
    });
    loadCover();
    // The member is already set; this call starts the spinner timer for a card made while an add
    // is running.
    setJoining(isJoining);
}

void MaterialScrollItem::loadCover() {
    // Deleting the old view also ends its connection, so a late load of the previous cover cannot
    // touch the new one.
    delete _cover;
    _scaledCover = QPixmap();
    // The loader decodes off the main thread and caches; the card paints the picture itself.
    _cover = new NetworkImageView(_record.coverPicPath.value_or(QString()), QString(), QSize(1, 1), this);
    _cover->hide();
    connect(_cover, &NetworkImageView::loaded, this, [this] {
        _scaledCover = QPixmap();
        update();
    });
}

void MaterialScrollItem::setRecord(const MaterialListRecords& record) {
    // Compared before `_record` is overwritten. A change that keeps the cover path, such as a new
    // favourite mark, does not load the picture again or bring back the placeholder.
    const bool newCover = record.coverPicPath != _record.coverPicPath;
    _record = record;
    if (newCover) loadCover();
    update();
}

void MaterialScrollItem::setJoining(bool joining) {
    _joining = joining;
    // The timer runs only during an add, so idle cards cause no periodic repaints.
    if (_joining) _spin->start();
    else _spin->stop();
    update();
}

// At the fixed height of 256 the picture takes 256 * 206 / 247, about 213.5 pixels, and leaves
// about 42.5 for the bottom strip.
QRectF MaterialScrollItem::pictureRect() const { return QRectF(0, 0, width(), height() * 206.0 / 247.0); }

QRectF MaterialScrollItem::starRect() const {
    return QRectF(width() - kCardControlsRight - kCardStar, kCardControlsTop, kCardStar, kCardStar);
}

// Depends on the translated label, so the shape of the control can change with the language.
bool MaterialScrollItem::addIsRound() { return QFontMetricsF(cardLabelFont()).horizontalAdvance(cardAddLabel()) > kPillLabelMax; }

// Placed from the star leftwards, so the pill's right edge stays put when the spinner widens it.
// On a card 215 wide the star starts at 178: a pill of 95 starts at 77, one of 111 at 61, and the
// round glyph at 144. The half pixel added to the glyph's top centres it on the star.
QRectF MaterialScrollItem::addRect() const {
    const QRectF star = starRect();
    if (addIsRound()) return QRectF(star.left() - kCardControlsGap - kCardRound, kCardControlsTop + (kCardStar - kCardRound) / 2, kCardRound, kCardRound);
    const double w = cardPillWidth(_joining);
    return QRectF(star.left() - kCardControlsGap - w, kCardControlsTop, w, kCardPill);
}

bool MaterialScrollItem::starVisible() const { return _hovered || _record.isCollected(); }

// A record without `isFree` counts as priced, here and in `priceText`, which then shows the price
// or, without one, nothing.
bool MaterialScrollItem::showsPopularIcon() const { return _record.isFree.value_or(0) != 1; }

bool MaterialScrollItem::coverLoading() const { return _cover && _cover->isLoading(); }

bool MaterialScrollItem::coverFailed() const { return _cover && !_cover->isLoading() && _cover->showsFallback(); }

QString MaterialScrollItem::priceText() const {
    if (_record.isFree.value_or(0) == 1) return StringExt::localString(QStringLiteral("FREE"));
    return _record.price.value_or(QString());
}

void MaterialScrollItem::setHovered(bool hovered) {
    // Mouse moves call this all the time; the early return keeps them from repainting the card
    // when nothing changed.
    if (_hovered == hovered) return;
    _hovered = hovered;
    setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void MaterialScrollItem::enterEvent(QEnterEvent* e) {
    // Hover means being over the picture, not the card: entering by the bottom strip shows no
    // controls.
    setHovered(pictureRect().contains(e->position()));
    QWidget::enterEvent(e);
}

void MaterialScrollItem::leaveEvent(QEvent* e) {
    setHovered(false);
    QWidget::leaveEvent(e);
}

void MaterialScrollItem::mouseMoveEvent(QMouseEvent* e) {
    // The controls lie over the picture: the picture's region covers them too.
    setHovered(pictureRect().contains(e->position()));
    QWidget::mouseMoveEvent(e);
}

void MaterialScrollItem::mouseReleaseEvent(QMouseEvent* e) {
    // Qt sends the release to the widget that was pressed, even when the mouse has left it;
    // letting go outside the card therefore cancels the click.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return QWidget::mouseReleaseEvent(e);
    const QPointF at = e->position();
    // Tested in this order: add, star, then the rest of the card as a tap. A control that is not
    // shown takes no clicks, so its area counts as card there.
    if (_hovered && addRect().contains(at)) {
        // `false` keeps the user in the library after the add instead of going to the canvas.
        if (_actions.onAdd) _actions.onAdd(false, [] { qDebug("material card: add finished"); });
    } else if (starVisible() && starRect().contains(at)) {
        if (_actions.onCollect) _actions.onCollect([] {});
    } else if (_actions.onTap) {
        _actions.onTap();
    }
    e->accept();
}

void MaterialScrollItem::resizeEvent(QResizeEvent* e) {
    // The copy was cropped for the old picture area; the next paint makes a new one.
    _scaledCover = QPixmap();
    QWidget::resizeEvent(e);
}

void MaterialScrollItem::paintSpinner(QPainter& p, const QRectF& r, const QColor& color) const {
    p.save();
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign makes
    // the spinner turn clockwise. The arc covers 270 degrees, and the inset of 1 keeps the 2-pixel
    // pen inside `r`.
    p.drawArc(r.adjusted(1, 1, -1, -1), -_angle * 16, 270 * 16);
    p.restore();
}

void MaterialScrollItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(card, kCardCorner, kCardCorner);
    // The clip rounds the corners of everything painted below, cover and strip included, until it
    // is lifted for the hover frame.
    p.setClipPath(clip);
    p.fillRect(card, Qt::white);

    // The cover.
    const QRectF pic = pictureRect();
    if (coverLoading()) {
        p.fillRect(pic, _placeholder);
    } else if (!_cover || _cover->showsFallback()) {
        const QImage& failed = cardAsset(kCardFailed);
        const QSizeF s = QSizeF(failed.size()).scaled(pic.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(pic.center() - QPointF(s.width() / 2, s.height() / 2), s), failed);
    } else {
        if (_scaledCover.isNull() || _scaledCover.size() != pic.size().toSize()) {
            // Scaled once to fill the area (cropped), not on every frame.
            const QImage& img = _cover->image();
            // A 400 x 300 cover for an area of 215 x 214 becomes 285 x 214 and loses (285 - 215) /
            // 2 = 35 pixels on either side.
            const QImage filled = img.scaled(pic.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QRect crop(QPoint((filled.width() - int(pic.width())) / 2, (filled.height() - int(pic.height())) / 2),
                             pic.size().toSize());
            _scaledCover = QPixmap::fromImage(filled.copy(crop));
        }
        p.drawPixmap(pic.topLeft(), _scaledCover);
    }
    if (_hovered) p.fillRect(pic, QColor::fromRgba(kCardVeil));

    // The bottom strip.
    const QRectF strip(0, pic.bottom(), width(), height() - pic.height());
    QLinearGradient g(strip.topLeft(), strip.bottomLeft());
    g.setColorAt(0, QColor::fromRgba(0xFFE5F2FA));
    g.setColorAt(1, QColor::fromRgba(0xFFE7E9F8));
    p.fillRect(strip, g);
    const ScreenUtil& su = ScreenUtil::instance();
    QFont priceFont = getCurrentTextStyle().toFont();
    priceFont.setPixelSize(std::max(1, int(std::lround(su.w(14)))));
    p.setFont(priceFont);
    p.setPen(primaryTextColor30());
    // This width is kept free at the right for the type glyph, even when there is none, and the
    // price is elided before it.
    const double box = su.w(42);
    p.drawText(strip.adjusted(10, 0, -box, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(priceFont).elidedText(priceText(), Qt::ElideRight, std::max(0.0, strip.width() - 10 - box)));
    // A missing or unlisted design type leaves this at 0, and no glyph is drawn.
    char16_t glyph = 0;
    switch (_record.designType.value_or(0)) {
    case 1: glyph = IconFont::designTypeVector; break;
    case 2: glyph = IconFont::designTypePicture; break;
    case 4: glyph = IconFont::designTypeLayers; break;
    default: break;
    }
    if (glyph) {
        p.setFont(IconFont::font(su.w(22)));
        p.drawText(QRectF(strip.right() - box, strip.center().y() - box / 2, box, box), Qt::AlignCenter, IconFont::glyph(glyph));
    }

    if (showsPopularIcon()) p.drawImage(QRectF(0, 0, 40, 40), cardAsset(kCardPopular));

    // The controls.
    if (_hovered) {
        const QRectF add = addRect();
        p.setPen(Qt::NoPen);
        if (addIsRound()) {
            p.setBrush(kLightThemeData().primaryColor);
            p.drawEllipse(add);
            if (_joining) {
                paintSpinner(p, QRectF(add.center() - QPointF(7, 7), QSizeF(14, 14)), Qt::white);
            } else {
                p.setPen(Qt::white);
                p.setFont(IconFont::font(22));
                p.drawText(add, Qt::AlignCenter, IconFont::glyph(IconFont::plus));
            }
        } else {
            p.setBrush(QColor::fromRgba(kCardAccent));
            p.drawRoundedRect(add, kCardPill / 2, kCardPill / 2);
            QRectF text = add.adjusted(kCardPillPad, 0, -kCardPillPad, 0);
            if (_joining) {
                paintSpinner(p, QRectF(text.left(), add.center().y() - kCardSpinner / 2, kCardSpinner, kCardSpinner), Qt::white);
                // The same 12 + 4 that `cardPillWidth` adds while joining; change both together,
                // or the label loses its room.
                text.setLeft(text.left() + kCardSpinner + 4);
            }
            p.setPen(Qt::white);
            p.setFont(cardLabelFont());
            p.drawText(text, Qt::AlignCenter, cardAddLabel());
        }
    }
    // Outside the hover block, because a favourite keeps its star without hover.
    if (starVisible()) {
        const QRectF star = starRect();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFEFF3F5));
        p.drawEllipse(star);
        const bool fav = _record.isCollected();
        p.setPen(fav ? primaryYellow() : primaryBorderColor());
        p.setFont(IconFont::font(16));
        p.drawText(star, Qt::AlignCenter, IconFont::glyph(fav ? IconFont::starFilled : IconFont::starOutline));
    }

    // The frame is drawn without the clip, whose edge could cut into it. An inset of 1 under a
    // 2-pixel pen keeps it within the card, and the radius less 1 makes its outer edge follow the
    // card's corner.
    p.setClipping(false);
    if (_hovered) {
        p.setPen(QPen(kLightThemeData().primaryColor, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), kCardCorner - 1, kCardCorner - 1);
    }
}
