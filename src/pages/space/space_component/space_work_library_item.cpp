/*
 * Paints one file card by hand and turns mouse input into three callbacks, each given the file's
 * id. A real line edit lies over the name strip and is open only during a rename, while the cover
 * widget stays hidden and serves to load and hold the image that paintEvent scales and draws.
 * Painting and hit testing share the same rectangle methods, so a change of layout belongs there
 * and not in the event handlers. The hover flag decides whether the add control exists at all,
 * both on screen and for clicks.
 */
#include "pages/space/space_component/space_work_library_item.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

#include "localization/string_ext.h"
#include "pages/space/space_component/space_menu.h"
#include "platform/pointer_route.h"
#include "theme/icon_font.h"
#include "theme/text_style.h"
#include "theme/theme_data.h"
#include "widgets/network_image/network_image_view.h"

namespace {
constexpr double kItemCorner = 8;
constexpr double kItemControlTop = 7;
constexpr double kItemControlRight = 8;
constexpr double kItemRound = 28;
constexpr double kItemPill = 30;
constexpr double kItemPillPad = 12;
constexpr double kItemIndicator = 12;  // radius 6
constexpr double kItemIndicatorGap = 5;
constexpr QRgb kItemAccent = 0xFF1ECAD3;
// QRgb is laid out as AARRGGBB: the leading 0x27 is an alpha of 39 out of 255, so the veil covers
// the picture at about 15 percent.
constexpr QRgb kItemVeil = 0x27131A20;
constexpr QRgb kItemNameColor = 0xFF5C636A;

QFont itemLabelFont() {
    TextStyle s = getCurrentTextStyle();
    s.fontSize = 12;
    return s.toFont();
}

QString itemAddLabel() { return StringExt::localString(QStringLiteral("ADD_TO_CANVAS")); }
}  // namespace

SpaceWorkLibraryItem::SpaceWorkLibraryItem(const QHash<QString, QString>& data, bool isLoading, Actions actions,
                                           QWidget* parent)
    : QWidget(parent),
      _spaceName(data.value(QStringLiteral("spaceName"))),
      _url(data.value(QStringLiteral("filePath"))),
      _id(data.value(QStringLiteral("id"))),
      _actions(std::move(actions)) {
    setObjectName(QStringLiteral("spaceWorkLibraryItem"));
    resize(kNominalWidth, kNominalHeight);
    setMouseTracking(true);
    _name = new QLineEdit(_spaceName, this);
    _name->setObjectName(QStringLiteral("spaceFileName"));
    _name->setFrame(false);
    _name->setAlignment(Qt::AlignCenter);
    _name->setMaxLength(kMaxName);
    _name->setReadOnly(true);
    _name->setFocusPolicy(Qt::NoFocus);
    // Lets presses on the name fall through to the card while no rename is open, so a right click
    // on the strip opens the menu too.
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    _name->setFont(itemLabelFont());
    connect(_name, &QLineEdit::returnPressed, this, [this] { commitRename(); });
    // A press anywhere outside the open field ends the rename.
    connect(&PointerRoute::instance(), &PointerRoute::pressed, this, [this](const PointerPress& press) {
        if (!_edit) return;
        // The press arrives in screen coordinates, so it is mapped into the field before the hit
        // test.
        const QPoint local = _name->mapFromGlobal(press.globalPosition.toPoint());
        if (!_name->rect().contains(local)) commitRename();
    });
    _cover = new NetworkImageView(_url, QString(), QSize(1, 1), this);
    _cover->hide();
    connect(_cover, &NetworkImageView::loaded, this, [this] {
        // The cached pixmap belongs to the previous image; clearing it makes the next paint scale
        // the new one.
        _scaledCover = QPixmap();
        update();
    });
    _spin = new QTimer(this);
    _spin->setInterval(40);
    connect(_spin, &QTimer::timeout, this, [this] {
        // 30 degrees every 40 ms makes a full turn in 12 ticks, about half a second. Only the
        // control's area is repainted, grown by 2 pixels for its smoothed edge, and nothing is
        // repainted while the control is hidden.
        _angle = (_angle + 30) % 360;
        if (_hover) update(addRect().toAlignedRect().adjusted(-2, -2, 2, 2));
    });
    // _edit is false already; the call is needed for the style sheet, which gives the closed field
    // its colour.
    setEdit(false);
    // Must come after _spin is made, since a true value starts that timer.
    setLoading(isLoading);
}

void SpaceWorkLibraryItem::setLoading(bool loading) {
    // A repeated value returns here, so a running spinner is not restarted.
    if (_loading == loading) return;
    _loading = loading;
    if (_loading) _spin->start();
    else _spin->stop();
    update();
}

bool SpaceWorkLibraryItem::coverLoading() const { return _cover->isLoading(); }

// Picture and strip split the height 206 to 41, which adds up to 247. At the nominal height of 256
// the picture gets about 213.5 and the strip about 42.5, so they meet exactly.
QRectF SpaceWorkLibraryItem::pictureRect() const { return QRectF(0, 0, width(), height() * 206.0 / 247.0); }

QRectF SpaceWorkLibraryItem::stripRect() const {
    // Below a height of about 253 the floor of 42 wins over the ratio, and the strip then covers
    // the lower edge of the picture area.
    const double h = std::max(42.0, height() * 41.0 / 247.0);
    return QRectF(0, height() - h, width(), h);
}

// Measured at each call and not stored, so the shape follows the current label text and font.
bool SpaceWorkLibraryItem::addIsRound() {
    return QFontMetricsF(itemLabelFont()).horizontalAdvance(itemAddLabel()) > kPillLabelMax;
}

QRectF SpaceWorkLibraryItem::addRect() const {
    if (addIsRound()) return QRectF(width() - kItemControlRight - kItemRound, kItemControlTop, kItemRound, kItemRound);
    const double text = std::ceil(QFontMetricsF(itemLabelFont()).horizontalAdvance(itemAddLabel()));
    // The pill is anchored at the right and grows to the left. A label 60 wide gives 60 + 24 = 84,
    // and while loading 17 more for the spinner and its gap, so 101.
    const double w = text + 2 * kItemPillPad + (_loading ? kItemIndicator + kItemIndicatorGap : 0);
    return QRectF(width() - kItemControlRight - w, kItemControlTop, w, kItemPill);
}

void SpaceWorkLibraryItem::setHover(bool hover) {
    if (_hover == hover) return;
    _hover = hover;
    setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void SpaceWorkLibraryItem::setEdit(bool edit) {
    _edit = edit;
    _name->setReadOnly(!edit);
    _name->setAttribute(Qt::WA_TransparentForMouseEvents, !edit);
    _name->setFocusPolicy(edit ? Qt::StrongFocus : Qt::NoFocus);
    // The mask drops the alpha byte and the number is padded to six hex digits, so 0xFF1ECAD3
    // becomes #1ecad3.
    _name->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;color:#%1;}")
                             .arg(edit ? kItemAccent & 0xFFFFFF : kItemNameColor & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    if (!edit && _name->hasFocus()) _name->clearFocus();
}

void SpaceWorkLibraryItem::startRename() {
    setEdit(true);
    QTimer::singleShot(kRenameFocusMs, this, [this] {
        // The rename may have ended within the delay, and a closed field must not take the focus.
        if (_edit) _name->setFocus(Qt::OtherFocusReason);
    });
}

void SpaceWorkLibraryItem::commitRename() {
    // Enter and an outside press both end up here; clearing _edit first means that a second call
    // does nothing.
    if (!_edit) return;
    setEdit(false);
    const QString text = _name->text();
    // An empty or unchanged name sends no request.
    if (text.isEmpty() || text == _spaceName) return;
    if (!_actions.onRename) return;
    // onFail may run long after this call, when the card may be gone, hence the guarded pointer.
    QPointer<SpaceWorkLibraryItem> self(this);
    _actions.onRename(_id, text, [self] {
        if (self) self->_name->setText(self->_spaceName);
    });
}

void SpaceWorkLibraryItem::openMenu() {
    // The menu entries hold a guarded pointer because the card can be destroyed before one of them
    // is chosen.
    QPointer<SpaceWorkLibraryItem> self(this);
    SpaceMenu::show(this, _tapPosition,
                    {{QStringLiteral("RENAME"),
                      [self] {
                          if (self) self->startRename();
                      }},
                     {QStringLiteral("DELETE"), [self] {
                          if (self && self->_actions.onDelete) self->_actions.onDelete(self->_id);
                      }}});
}

void SpaceWorkLibraryItem::enterEvent(QEnterEvent* e) {
    setHover(true);
    QWidget::enterEvent(e);
}

void SpaceWorkLibraryItem::leaveEvent(QEvent* e) {
    setHover(false);
    QWidget::leaveEvent(e);
}

void SpaceWorkLibraryItem::mousePressEvent(QMouseEvent* e) {
    // Kept in screen coordinates for the menu, which opens on release and may find the pointer
    // elsewhere by then.
    if (e->button() == Qt::RightButton) _tapPosition = e->globalPosition().toPoint();
    e->accept();
}

void SpaceWorkLibraryItem::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // Letting go outside the card cancels the click, as with an ordinary button.
    if (!rect().contains(e->position().toPoint())) return;
    if (e->button() == Qt::RightButton) {
        openMenu();
    } else if (e->button() == Qt::LeftButton && _hover && addRect().contains(e->position())) {
        // Whatever the busy flag: every click starts its own fetch.
        if (_actions.onAddToCanvas) _actions.onAddToCanvas(_id);
    }
}

void SpaceWorkLibraryItem::resizeEvent(QResizeEvent* e) {
    // The cached cover was fitted to the old picture size, so it is dropped and scaled again at
    // the next paint.
    _scaledCover = QPixmap();
    const QRectF strip = stripRect();
    _name->setGeometry(strip.adjusted(6, 0, -6, 0).toRect());
    QWidget::resizeEvent(e);
}

void SpaceWorkLibraryItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    QPainterPath clip;
    clip.addRoundedRect(card, kItemCorner, kItemCorner);
    // Everything up to setClipping(false) is cut to the rounded card, so the square fills below
    // need no corners of their own.
    p.setClipPath(clip);
    p.fillRect(card, Qt::white);

    const QRectF pic = pictureRect();
    if (!_cover->showsFallback() && !_cover->image().isNull()) {
        if (_scaledCover.isNull()) {
            // Scaled once to fit inside (contain), not on every frame.
            _scaledCover = QPixmap::fromImage(
                _cover->image().scaled(pic.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        const QSizeF s = _scaledCover.size();
        p.drawPixmap(QPointF(pic.center().x() - s.width() / 2, pic.center().y() - s.height() / 2), _scaledCover);
    }
    // Drawn after the cover and before the strip, so the veil darkens the picture but never the
    // name area.
    if (_hover) p.fillRect(pic, QColor::fromRgba(kItemVeil));

    const QRectF strip = stripRect();
    QLinearGradient g(strip.topLeft(), strip.bottomLeft());
    g.setColorAt(0, QColor::fromRgba(0xFFF7F9FA));
    g.setColorAt(1, QColor::fromRgba(0xFFEEF2F5));
    p.fillRect(strip, g);

    if (_hover) {
        const QRectF add = addRect();
        p.setPen(Qt::NoPen);
        auto spinner = [&](const QRectF& r) {
            p.save();
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counterclockwise; the minus sign
            // makes the spinner turn clockwise, and the span of 270 leaves a quarter open. The
            // inset of 1 keeps the 2 pixel pen inside the rectangle.
            p.drawArc(r.adjusted(1, 1, -1, -1), -_angle * 16, 270 * 16);
            p.restore();
        };
        if (addIsRound()) {
            p.setBrush(kLightThemeData().primaryColor);
            p.drawEllipse(add);
            if (_loading) {
                spinner(QRectF(add.center() - QPointF(6, 6), QSizeF(kItemIndicator, kItemIndicator)));
            } else {
                p.setPen(Qt::white);
                p.setFont(IconFont::font(22));
                p.drawText(add, Qt::AlignCenter, IconFont::glyph(IconFont::plus));
            }
        } else {
            p.setBrush(QColor::fromRgba(kItemAccent));
            p.drawRoundedRect(add, kItemPill / 2, kItemPill / 2);
            QRectF text = add.adjusted(kItemPillPad, 0, -kItemPillPad, 0);
            if (_loading) {
                spinner(QRectF(text.left(), add.center().y() - kItemIndicator / 2, kItemIndicator, kItemIndicator));
                // Moves the label by the same 17 that addRect adds while loading, so the text
                // keeps its full width.
                text.setLeft(text.left() + kItemIndicator + kItemIndicatorGap);
            }
            p.setPen(Qt::white);
            p.setFont(itemLabelFont());
            p.drawText(text, Qt::AlignCenter, itemAddLabel());
        }
    }
    p.setClipping(false);
    if (_hover) {
        p.setPen(QPen(kLightThemeData().primaryColor, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen width, the 2 pixel frame lies wholly inside the card; the radius
        // of 7 puts its outer edge on the card's radius of 8.
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), kItemCorner - 1, kItemCorner - 1);
    }
}
