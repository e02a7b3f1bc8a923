/*
 * Lays the pages side by side on one wide strip and brings a page into view by moving that strip.
 * With more than one page, copies of the outer pages stand at both ends; a slide may end on a
 * copy, and the animation's finished handler then jumps to the real page, which looks the same. A
 * slot is a place on the strip and a page is an index from 0; slotOf turns one into the other.
 * _page takes the target as soon as a slide starts, so it tells where the strip will rest, not
 * where it is.
 */
#include "pages/device/connect/tutorial_carousel.h"

#include <QEasingCurve>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <algorithm>
#include <cmath>

#include "pages/device/connect/device_connect_controller.h"
#include "widgets/network_image/network_image_view.h"
#include "widgets/pagination/pel_swiper_pagination_builder.h"

namespace {
constexpr int kTutorialWidth = 618;
constexpr int kTutorialHeight = 378;
constexpr int kTutorialPageHeight = 352;

// The picture is the page's background, fitted and top-centred; the caption lies over its foot.
QWidget* makeTutorialPage(const TutorialStep& step, QWidget* parent) {
    auto* p = new QWidget(parent);
    p->setObjectName(QStringLiteral("tutorialPage"));
    auto* picture = new NetworkImageView(step.picPath, QString(), QSize(kTutorialWidth, kTutorialPageHeight), p);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture->move(0, 0);
    auto* caption = new QLabel(step.describe, p);
    caption->setObjectName(QStringLiteral("describe"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    caption->setGeometry(0, kTutorialPageHeight - 40, kTutorialWidth, 40);
    return p;
}
}  // namespace

TutorialCarousel::TutorialCarousel(const QList<TutorialStep>& steps, int page, QWidget* parent)
    : TutorialCarousel(
          int(steps.size()), [steps](int i, QWidget* p) { return makeTutorialPage(steps[i], p); },
          Options{1.0, kTutorialPageHeight, -1}, page, parent) {
    // The delegated constructor laid the pages out at the widget's initial size. A hidden widget
    // gets its resize event only once it is shown, so the layout is repeated here at the fixed
    // size.
    setFixedSize(kTutorialWidth, kTutorialHeight);
    layoutPages();
}

TutorialCarousel::TutorialCarousel(int count, PageMaker makePage, Options options, int page, QWidget* parent)
    : QWidget(parent), _options(options), _count(std::max(0, count)) {
    setCursor(_count > 1 ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // Neighbours in view need a second copy at each end for the slide past the end.
    _lead = loops() ? (_options.viewportFraction < 1.0 ? 2 : 1) : 0;
    _strip = new QWidget(this);
    _strip->setObjectName(QStringLiteral("strip"));
    for (int slot = 0; slot < slotCount(); ++slot) {
        // With 3 pages and _lead 1, slots 0 to 4 hold pages 2, 0, 1, 2, 0. Adding _count before
        // the second % is needed because -1 % 3 is -1 in C++. Without pages slotCount() is 0, so
        // the loop never divides by zero.
        const int index = ((slot - _lead) % _count + _count) % _count;
        QWidget* w = makePage(index, _strip);
        w->setProperty("slot", slot);
        w->setProperty("pageIndex", index);
        _slots << w;
    }
    _dots = new PelSwiperPaginationBuilder(this);
    _animation = new QPropertyAnimation(_strip, "pos", this);
    _animation->setDuration(300);
    // The common "ease" curve.
    QEasingCurve ease(QEasingCurve::BezierSpline);
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    _animation->setEasingCurve(ease);
    // A slide onto a copy ends on the page it copies.
    connect(_animation, &QPropertyAnimation::finished, this, [this] { _strip->move(slotX(slotOf(_page)), 0); });
    _page = std::clamp(page, 0, std::max(0, _count - 1));
    _dots->build(_count, _page);
    layoutPages();
}

int TutorialCarousel::pageWidth() const { return std::max(1, int(std::lround(width() * _options.viewportFraction))); }

void TutorialCarousel::layoutPages() {
    const int pw = pageWidth();
    const int ph = _options.pageHeight < 0 ? height() : _options.pageHeight;
    _strip->resize(pw * std::max(1, slotCount()), ph);
    for (int slot = 0; slot < _slots.size(); ++slot) _slots[slot]->setGeometry(slot * pw, 0, pw, ph);
    if (_options.dotsBottom < 0) {
        _dots->setGeometry(0, ph, width(), std::max(0, height() - ph));
    } else {
        const int dh = _dots->sizeHint().height();
        _dots->setGeometry(0, height() - _options.dotsBottom - dh, width(), dh);
    }
    _dots->raise();
    if (_animation->state() != QAbstractAnimation::Running) _strip->move(slotX(slotOf(_page)), 0);
}

void TutorialCarousel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The slide's end value was worked out for the old width. Once it is stopped, layoutPages puts
    // the strip straight at _page.
    _animation->stop();
    layoutPages();
}

int TutorialCarousel::slotX(int slot) const {
    const int pw = pageWidth();
    // Centres the slot: at width 1000 and fraction 0.8 a page is 800 wide, so slot 2 gives 100 -
    // 1600 = -1500 and leaves 100 pixels for a neighbour on each side.
    return (width() - pw) / 2 - slot * pw;
}

void TutorialCarousel::slideToSlot(int slot, int page) {
    // Set before the start because the finished handler reads _page. Stopping in mid-slide does
    // not emit finished, so the new slide begins where the strip stands.
    _page = page;
    _animation->stop();
    _animation->setStartValue(_strip->pos());
    _animation->setEndValue(QPoint(slotX(slot), 0));
    _animation->start();
    _dots->build(_count, _page);
}

void TutorialCarousel::moveTo(int index) {
    if (_count == 0) return;
    if (loops()) {
        // Past either end the slide goes on to the copy, then lands on the page it copies.
        const int wrapped = ((index % _count) + _count) % _count;
        // With 3 pages, next() on page 2 asks for index 3: wrapped is 0 and the slot is 3 + 1 = 4,
        // the copy of page 0.
        const int slot = (index < 0 || index >= _count) ? slotOf(_page) + (index < _page ? -1 : 1) : slotOf(wrapped);
        // A second call during a slide onto a copy must start from the real page, or the strip
        // would run back across the other pages. During a drag the strip stays under the pointer.
        if (!_dragging) _strip->move(slotX(slotOf(_page)), 0);
        slideToSlot(slot, wrapped);
        return;
    }
    index = std::clamp(index, 0, _count - 1);
    slideToSlot(slotOf(index), index);
}

void TutorialCarousel::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || _count == 0) return QWidget::mousePressEvent(e);
    _animation->stop();
    // A press during a slide takes the page from where the slide was headed.
    _strip->move(slotX(slotOf(_page)), 0);
    _dragging = true;
    _pressX = e->globalPosition().x();
    _stripXAtPress = _strip->x();
    if (loops()) setCursor(Qt::ClosedHandCursor);
    e->accept();
}

void TutorialCarousel::mouseMoveEvent(QMouseEvent* e) {
    if (!_dragging) return QWidget::mouseMoveEvent(e);
    int x = _stripXAtPress + qRound(e->globalPosition().x() - _pressX);
    // The strip stops at its ends (with wrapping, at the outer copies).
    x = std::clamp(x, slotX(slotCount() - 1), slotX(0));
    _strip->move(x, 0);
    e->accept();
}

void TutorialCarousel::mouseReleaseEvent(QMouseEvent* e) {
    if (!_dragging || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    _dragging = false;
    if (loops()) setCursor(Qt::OpenHandCursor);
    const double dx = e->globalPosition().x() - _pressX;
    int page = _page;
    int slot = slotOf(_page);
    // Below kClickDistance the release is a click, from there to kTurnDistance the page slides
    // back, and from kTurnDistance on it turns. A leftward drag has a negative dx and goes to the
    // next page.
    if (std::abs(dx) >= kTurnDistance) {
        const int step = dx < 0 ? 1 : -1;
        if (loops()) {
            slot += step;  // may be a copy at either end
            page = ((_page + step) % _count + _count) % _count;
        } else if (_page + step >= 0 && _page + step < _count) {
            page = _page + step;
            slot = slotOf(page);
        }
    }
    // Compared here because slideToSlot overwrites _page.
    const bool turned = page != _page;
    if (std::abs(dx) < kClickDistance) {
        _strip->move(slotX(slotOf(_page)), 0);
        e->accept();
        emit pageClicked(_page);
        return;
    }
    slideToSlot(slot, page);
    if (turned) emit pageChanged(page);
    e->accept();
}
