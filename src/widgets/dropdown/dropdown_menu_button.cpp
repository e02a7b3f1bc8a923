/*
 * Restyles a combo box so that it shows whatever entry its owner last set. A click goes through
 * the combo box's activated signal, which puts the owner's index back and queues a report; the
 * queued step looks the clicked text up among the entries as they then stand and emits picked.
 * Opening lets the base class show its popup, then resizes, masks and restyles that window and
 * puts a separate shadow window round it. Button and rows are painted here by hand from the style
 * and the current entry, while the delegate and the layout share one fixed row height.
 */
#include "widgets/dropdown/dropdown_menu_button.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "foundation/manager/user_info.h"
#include "theme/icon_font.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "theme/theme_data.h"

namespace {

QFont dropdownFont() {
    QFont f = kLightThemeData().bodyMedium().toFont();
    f.setPixelSize(14);
    return f;
}

class DropdownEntryDelegate : public QStyledItemDelegate {
public:
    explicit DropdownEntryDelegate(DropdownMenuButton* owner) : QStyledItemDelegate(owner), _owner(owner) {}
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
        // Fixed, because showPopup works out the popup's height as the entry count times this.
        return {o.rect.width(), DropdownMenuButton::kItemHeight};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
        p->save();
        if (o.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            p->fillRect(o.rect, ThemeDataExtension::primaryFillColor20());
        p->setFont(dropdownFont());
        p->setPen(QColor::fromRgba(_owner->isMenuDisabled() ? DropdownMenuButton::kDisabledTextColor
                                                            : DropdownMenuButton::kTextColor));
        const QRect r = o.rect.adjusted(14, 0, -14, 0);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(p->font()).elidedText(index.data().toString(), Qt::ElideRight, r.width()));
        p->restore();
    }

private:
    DropdownMenuButton* _owner;
};

// The menu's elevation: a soft shadow ring around the list, offset downwards. It paints nothing over
// the list itself, so whichever window the system stacks on top, the list shows unchanged.
class DropdownShadow : public QWidget {
public:
    explicit DropdownShadow(QWidget* owner)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput) {
        setObjectName(QStringLiteral("dropdownShadow"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    static constexpr double kRadius = 14;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int reach = DropdownMenuButton::kShadowReach;
        // showPopup makes this window kShadowReach larger than the list on each side, so shrinking
        // it gives the list's own rectangle back.
        const QRectF list = QRectF(rect()).adjusted(reach, reach, -reach, -reach);
        QPainterPath inside;
        inside.addRoundedRect(list, kRadius, kRadius);
        QPainterPath outside;
        outside.addRect(rect());
        p.setClipPath(outside.subtracted(inside));
        p.setPen(Qt::NoPen);
        // Rings of falling strength, centred a little below the list.
        for (int i = reach; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, 5));
            // The outermost ring, i = 10, reaches 8 px beyond the shifted list; the innermost, i =
            // 1, lies 1 px inside it. The faint fills overlap, so the shadow darkens towards the
            // list.
            const QRectF ring = list.translated(0, 3).adjusted(-i + 2, -i + 2, i - 2, i - 2);
            p.drawRoundedRect(ring, kRadius + i - 2, kRadius + i - 2);
        }
    }
};

}  // namespace

DropdownMenuButton::DropdownMenuButton(Style style, QWidget* parent) : QComboBox(parent), _style(std::move(style)) {
    setFixedSize(_style.width, _style.height);
    setFont(dropdownFont());
    setCursor(Qt::PointingHandCursor);
    // A plain list under the button with a scroll bar, not the style's scroll-arrow popup.
    setStyleSheet(QStringLiteral("QComboBox{combobox-popup:0;}"));
    auto* view = new QListView(this);
    view->setItemDelegate(new DropdownEntryDelegate(this));
    view->setUniformItemSizes(true);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral(
        "QListView{background:white;border:none;outline:none;}"
        "QScrollBar:vertical{width:6px;background:transparent;margin:14px 0 14px 0;}"
        "QScrollBar::handle:vertical{background:rgba(0,0,0,60);border-radius:3px;min-height:20px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
    setView(view);
    // 200 / 40 gives 5 rows; a height under one row still allows 1.
    setMaxVisibleItems(std::max(1, _style.menuMaxHeight / kItemHeight));
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        // The owner decides the current entry; show its value until it sets one.
        {
            QSignalBlocker block(this);
            QComboBox::setCurrentIndex(_current);
        }
        // Reported once the combo box has finished with the click: an owner that rebuilds on the
        // pick may delete this dropdown, which must not happen under the combo box's own handler.
        // By then the owner may have replaced the entries: the entry clicked is found again by
        // its text, and a pick of an entry that is gone is dropped.
        const QString text = itemText(i);
        // Bound to this object, so Qt drops the call if the dropdown is destroyed before it runs.
        QMetaObject::invokeMethod(this, [this, i, text] {
            const int now = entryNow(i, text);
            if (now >= 0) emit picked(now);
        }, Qt::QueuedConnection);
    });
}

// The old place is tried first, so among entries with equal texts the clicked one wins as long as
// it has not moved. Otherwise the first exact match counts: a click on "B" at 1 in A, B gives 0
// once the entries are B, C.
int DropdownMenuButton::entryNow(int index, const QString& text) const {
    if (index < count() && itemText(index) == text) return index;
    return findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void DropdownMenuButton::setEntries(const QStringList& texts, int current) {
    // Filling the combo box moves its index, which must not be reported as a change.
    QSignalBlocker block(this);
    clear();
    addItems(texts);
    // An index outside the new entries counts as none, so the hint shows.
    _current = (current >= 0 && current < texts.size()) ? current : -1;
    // Needed for -1 as well: adding to an empty combo box selects its first entry.
    QComboBox::setCurrentIndex(_current);
    update();
}

void DropdownMenuButton::showPopup() {
    if (_style.disabled || count() == 0) return;
    QComboBox::showPopup();
    // The base class sizes the popup its own way, so the geometry is set only after it has opened.
    QWidget* popup = popupWindow();
    if (!popup) return;
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int contentHeight = count() * kItemHeight;
    // With a limit of 200, three entries give 120 px; eight would need 320 and are held to 200,
    // and the rest scrolls.
    const int h = std::min(_style.menuMaxHeight, contentHeight);
    const QPoint below = mapToGlobal(QPoint(0, height() - 3));
    popup->setGeometry(below.x(), below.y(), width(), h);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, width(), h), 14, 14);
    popup->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    popup->setStyleSheet(QStringLiteral("background:white;border:none;"));
    if (!_shadow) _shadow = new DropdownShadow(this);
    _shadow->setGeometry(popup->geometry().adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach));
    _shadow->show();
    // The shadow was shown last, so the list goes back on top.
    popup->raise();
}

void DropdownMenuButton::hidePopup() {
    if (_shadow) _shadow->hide();
    QComboBox::hidePopup();
}

QWidget* DropdownMenuButton::popupShadow() const { return _shadow && _shadow->isVisible() ? _shadow.data() : nullptr; }

QWidget* DropdownMenuButton::popupWindow() const {
    QWidget* w = view() ? view()->window() : nullptr;
    // Null unless the list stands in a visible window other than the button's own.
    return (w && w != window() && w->isVisible()) ? w : nullptr;
}

void DropdownMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the 1 px outline covers whole pixels instead of straddling two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor::fromRgba(0xE5E5E6EB), 1));
    p.setBrush(Qt::white);
    const double r = std::min(_style.radius, box.height() / 2);
    p.drawRoundedRect(box, r, r);

    // Leaves the right margin and the 18 px arrow free: at width 200 the text has 154 px.
    const QRect inner = rect().adjusted(14, 0, -14 - 18, 0);
    p.setFont(font());
    QString text;
    QColor color = QColor::fromRgba(kTextColor);
    if (_current >= 0) {
        text = itemText(_current);
        if (_style.disabled) color = QColor::fromRgba(kDisabledTextColor);
    } else {
        text = _style.hint;
    }
    const QRect textRect = _current >= 0 ? inner : inner.adjusted(4, 0, 0, 0);
    p.setPen(color);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    p.setFont(IconFont::font(18));
    p.setPen(QColor::fromRgba(_style.disabled ? kDisabledTextColor : kTextColor));
    p.drawText(QRect(width() - 14 - 18, 0, 18, height()), Qt::AlignCenter, IconFont::glyph(IconFont::dropArrowClosed));
}

// Defined here because the header only forward-declares SelectValue and this needs its members.
QString dropdownText(const SelectValue& v) { return v.value; }
