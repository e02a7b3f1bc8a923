/*
 * Lays out a titled row of material cards that scrolls sideways with two arrow buttons. setRow()
 * stores the records and gives the strip a function that makes a card for an index; the strip
 * builds just the cards that touch its visible range and deletes those that leave it. An arrow
 * click goes through scrollLeftCheck() or scrollRightCheck() to animateTo(), whose animation feeds
 * setOffset() until the strip has moved. Positions are set by hand in relayout(), which has to run
 * again after a change of size, text or arrow visibility.
 */
#include "pages/material/material_find_item.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "localization/follow_language.h"
#include "localization/string_ext.h"
#include "platform/screen_util.h"
#include "theme/icon_font.h"

namespace {
constexpr int kRowHeaderHeight = 28;
constexpr int kRowGapY = 20;

// The control points of the CSS "ease" curve: a quick start and a long, soft stop. The segment has
// to end at (1, 1) for the easing to reach its target.
QEasingCurve rowEase() {
    QEasingCurve ease(QEasingCurve::BezierSpline);
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return ease;
}

QPushButton* rowArrowButton(char16_t glyph, QWidget* parent) {
    auto* b = new QPushButton(IconFont::glyph(glyph), parent);
    b->setFixedSize(MaterialFindItem::kArrow, MaterialFindItem::kArrow);
    b->setFont(IconFont::font(12));
    b->setCursor(Qt::PointingHandCursor);
    // Clicking an arrow leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:19px;background:rgba(0,0,0,102);color:white;}"));
    return b;
}
}  // namespace

// --- the strip ----------------------------------------------------------------------------------

MaterialCardStrip::MaterialCardStrip(QWidget* parent) : QWidget(parent) { setFixedHeight(MaterialScrollItem::kHeight); }

// Cards are always made anew, even for the same records, since their content comes from the maker.
// The scroll position survives, pulled back if the new list is shorter.
void MaterialCardStrip::setCards(int count, CardMaker make) {
    qDeleteAll(_cards);
    _cards.clear();
    _count = count;
    _make = std::move(make);
    _offset = std::clamp(_offset, 0.0, maxExtent());
    placeCards();
}

double MaterialCardStrip::maxExtent() const { return std::max(0.0, contentWidth() - width()); }

void MaterialCardStrip::setOffset(double offset) {
    // The scroll position stops at the ends of the strip.
    offset = std::clamp(offset, 0.0, maxExtent());
    if (offset == _offset) return;
    _offset = offset;
    placeCards();
}

void MaterialCardStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A wider strip has less left to scroll, so an offset near the end may now lie past it and is
    // pulled back.
    _offset = std::clamp(_offset, 0.0, maxExtent());
    placeCards();
}

// Brings the built cards in line with the offset. Scrolled by 2.5 steps in a strip 3 steps wide,
// first is 2 and last is floor(5.5) = 5, so cards 2 to 5 exist and the rest are deleted or not yet
// made.
void MaterialCardStrip::placeCards() {
    if (_count == 0 || !_make) return;
    const int first = std::max(0, int(std::floor(_offset / kStep)));
    const int last = std::min(_count - 1, int(std::floor((_offset + width()) / kStep)));
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (it.key() < first || it.key() > last) {
            delete it.value();
            it = _cards.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        MaterialScrollItem*& card = _cards[i];
        if (!card) {
            card = _make(i, this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            card->show();
        }
        card->move(int(std::lround(i * kStep - _offset)), 0);
    }
}

// --- the row ------------------------------------------------------------------------------------

MaterialFindItem::MaterialFindItem(QWidget* parent) : QWidget(parent) {
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("rowTitle"));
    _title->setStyleSheet(QStringLiteral("color:#131A20;font-size:20px;"));
    _more = new QWidget(this);
    _more->setObjectName(QStringLiteral("checkMore"));
    _more->setCursor(Qt::PointingHandCursor);
    auto* moreRow = new QHBoxLayout(_more);
    moreRow->setContentsMargins(0, 0, 16, 0);
    moreRow->setSpacing(10);
    auto* moreText = new QLabel(_more);
    moreText->setStyleSheet(QStringLiteral("color:#3183FF;font-size:14px;"));
    moreRow->addWidget(moreText);
    auto* moreArrow = new QLabel(_more);
    moreArrow->setPixmap(QPixmap(QStringLiteral(":/assets/images/material/material_arrow.png")).scaled(16, 16));
    moreRow->addWidget(moreArrow);
    _more->installEventFilter(this);
    _strip = new MaterialCardStrip(this);
    _left = rowArrowButton(IconFont::stepBack, this);
    _left->setObjectName(QStringLiteral("rowLeftArrow"));
    _right = rowArrowButton(IconFont::arrowRight, this);
    _right->setObjectName(QStringLiteral("rowRightArrow"));
    connect(_left, &QPushButton::clicked, this, &MaterialFindItem::scrollLeftCheck);
    connect(_right, &QPushButton::clicked, this, &MaterialFindItem::scrollRightCheck);
    _anim = new QVariantAnimation(this);
    _anim->setDuration(kStepMs);
    _anim->setEasingCurve(rowEase());
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { _strip->setOffset(v.toDouble()); });
    // relayout() runs inside this call, so the title, link, strip and both arrows must exist by
    // now.
    setRow(QString(), {}, 0, QString(), false, {});
    // The link's box follows its text.
    followLanguage(moreText, [this, moreText] {
        moreText->setText(StringExt::localString(QStringLiteral("CHECK_MORE")));
        relayout();
    });
}

void MaterialFindItem::setRow(const QString& title, const QList<MaterialListRecords>& list, int type, const QString&,
                              bool isJoining, Actions actions) {
    // The fields are set before setCards(), which calls the maker at once. The maker also runs
    // later, while scrolling, and reads _list and _joining as they are then.
    _list = list;
    _type = type;
    _joining = isJoining;
    _actions = std::move(actions);
    _title->setText(title);
    _strip->setVisible(!_list.isEmpty());
    _strip->setCards(int(_list.size()), [this](int i, QWidget* parent) {
        // Each card's callbacks keep their own copy of the record, so they do not depend on the
        // list staying unchanged.
        const MaterialListRecords record = _list[i];
        MaterialScrollItem::Actions a;
        a.onCollect = [this, record](std::function<void()> done) {
            if (_actions.onCollect) _actions.onCollect(record, std::move(done));
        };
        a.onAdd = [this, record](bool goToCanvas, std::function<void()> done) {
            if (_actions.onAdd) _actions.onAdd(goToCanvas, record, std::move(done));
        };
        a.onTap = [this, record] {
            if (_actions.onTap) _actions.onTap(record);
        };
        return new MaterialScrollItem(record, _joining, std::move(a), MaterialCardStrip::kCardWidth, parent);
    });
    // An empty row keeps only its header and gaps: 28 + 20 + 0 + 20 = 68 pixels.
    setFixedHeight(kRowHeaderHeight + kRowGapY + (_list.isEmpty() ? 0 : MaterialScrollItem::kHeight) + kRowGapY);
    relayout();
}

void MaterialFindItem::setJoining(bool joining) {
    _joining = joining;
    // Updates the cards that exist now; those scrolled in later take _joining from the maker.
    for (MaterialScrollItem* card : _strip->cards()) card->setJoining(joining);
}

double MaterialFindItem::windowWidth() { return ScreenUtil::instance().scaleWidth() * 1920.0; }

// Whole cards that one arrow click moves by. The room is the window width less both side margins:
// 1920 - 2 * 108 = 1704 at 1920, and 1000 - 40 = 960 at 1000. The result is rounded down, so a
// partly fitting card is not counted.
int MaterialFindItem::stepCards(double W) {
    const double room = W >= 1920 ? W - 2 * (108 * W / 1920) : W - 40;
    return std::max(0, int(std::floor(room / MaterialCardStrip::kStep)));
}

// Margins depend on the window width, while the space to share out is the row's own width. At a
// window width of 1280 the margin is 20 and the spacer 54; at 806 or less the spacer is gone.
void MaterialFindItem::relayout() {
    const double W = windowWidth();
    const int margin = W >= 1920 ? int(std::lround(ScreenUtil::instance().w(108))) : 20;
    const int spacer = W > 806 ? 54 : 0;
    const int mainX = margin + kArrow + 16;
    const int mainW = std::max(0, width() - mainX - spacer - margin);
    _title->setGeometry(mainX, 0, mainW / 2, kRowHeaderHeight);
    const QSize moreSize = _more->sizeHint();
    _more->setGeometry(mainX + mainW - moreSize.width(), 0, moreSize.width(), kRowHeaderHeight);
    _strip->setGeometry(mainX, kRowHeaderHeight + kRowGapY, mainW, MaterialScrollItem::kHeight);
    _left->move(margin, kArrowTop);
    _right->move(width() - margin - kArrow, kArrowTop);
    _left->setVisible(_showLeft);
    _right->setVisible(_showRight);
    // The arrows are raised so that the strip cannot cover them.
    _left->raise();
    _right->raise();
}

void MaterialFindItem::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

bool MaterialFindItem::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _more && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        // A row without materials has a link that does nothing.
        if (!_list.isEmpty() && _actions.onMore) _actions.onMore();
        // A left release on the link is consumed even when there was nothing to open.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void MaterialFindItem::animateTo(double target, std::function<void()> done) {
    _animating = true;
    _anim->stop();
    // Drops the finished handler of the previous run, which would otherwise fire again with its
    // old callback. This also cuts the valueChanged link to the strip, so that is connected again
    // below.
    _anim->disconnect(this, nullptr);
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { _strip->setOffset(v.toDouble()); });
    connect(_anim, &QVariantAnimation::finished, this, [this, done] {
        _animating = false;
        done();
    });
    _anim->setStartValue(_strip->offset());
    // A step past either end is shortened to stop there, so callers need not check how much is
    // left.
    _anim->setEndValue(std::clamp(target, 0.0, _strip->maxExtent()));
    _anim->start();
}

void MaterialFindItem::scrollRightCheck() {
    _showLeft = true;
    relayout();
    const double offset = _strip->offset();
    // Within 5 pixels of the end counts as being there. A click during a running animation is
    // ignored, so steps do not pile up.
    if (offset + 5 >= _strip->maxExtent() || _animating) return;
    animateTo(offset + stepCards(windowWidth()) * MaterialCardStrip::kStep, [this] {
        // Checked after the movement, when the offset is final: the right arrow goes once 10
        // pixels or less remain.
        if (_strip->offset() + 10 >= _strip->maxExtent()) _showRight = false;
        relayout();
    });
}

// The mirror of scrollRightCheck(): it brings the right arrow back at the click and hides the left
// one when the strip has come to rest at 0.
void MaterialFindItem::scrollLeftCheck() {
    _showRight = true;
    relayout();
    const double offset = _strip->offset();
    if (offset <= 0 || _animating) return;
    animateTo(offset - stepCards(windowWidth()) * MaterialCardStrip::kStep, [this] {
        if (_strip->offset() == 0) _showLeft = false;
        relayout();
    });
}
