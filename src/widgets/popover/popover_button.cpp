/*
 * Turns a click on a control into a floating list or menu of entries that are built afresh for
 * that opening. TapArea reduces mouse events to one tapped signal, and the button constructors
 * connect that signal to their opening method. An opening method runs the entry builder, passes
 * the size limits and a body to showPopover or showMenuPopover, and keeps the returned handle in
 * _last. A continuation on the handle then resets the open look or runs the owner's callback.
 * Calling an opening method directly skips acceptsTaps, which guards mouse input only.
 */
#include "widgets/popover/popover_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "theme/icon_font.h"
#include "theme/theme_data.h"

// Three entries give 3 * 36 + 20 = 128; none give 0 rather than the bare 20.
double PopoverButtons::listHeight(int entries) { return entries == 0 ? 0 : entries * kRowHeight + kListExtra; }

// The layout reparents the entries, so they belong to the returned scroll area, which has no
// parent until the caller gives it one. A second call with the same entries would pull them out of
// the first list.
QWidget* PopoverButtons::entryList(const QList<QWidget*>& entries, int padding) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("popoverEntryList"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so rows fill the list; with the horizontal
    // bar off, wider content is cut rather than scrolled.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(padding, padding, padding, padding);
    col->setSpacing(0);
    for (QWidget* e : entries) col->addWidget(e);
    // Takes the spare height when the popover is taller than its rows, keeping them packed at the
    // top.
    col->addStretch();
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    // The panel's colour shows through the list.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

// ---- TapArea

void TapArea::mousePressEvent(QMouseEvent* e) {
    // An ignored press travels on to the parent widget, so a control that takes no taps does not
    // swallow clicks.
    if (!acceptsTaps() || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    e->accept();
    _pressed = true;
    update();
}

void TapArea::mouseReleaseEvent(QMouseEvent* e) {
    // Only a release that follows a press accepted here can become a tap.
    if (!_pressed) {
        e->ignore();
        return;
    }
    e->accept();
    _pressed = false;
    update();
    // acceptsTaps is asked again because it may have changed since the press, and leaving the
    // rectangle before releasing cancels the tap. The pressed state is already cleared when slots
    // run.
    if (acceptsTaps() && rect().contains(e->position().toPoint())) emit tapped();
}

// TapArea draws nothing itself; the update lets a subclass's paintEvent read hovered().
void TapArea::enterEvent(QEnterEvent* e) {
    _hovered = true;
    update();
    QWidget::enterEvent(e);
}

void TapArea::leaveEvent(QEvent* e) {
    _hovered = false;
    update();
    QWidget::leaveEvent(e);
}

namespace {
// The layout makes self the anchor's parent. Clicks on the anchor reach self only if the anchor
// ignores them, as a plain QWidget does. A null anchor leaves an empty layout.
void holdAnchor(QWidget* self, QWidget* anchor) {
    auto* lay = new QHBoxLayout(self);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    if (anchor) lay->addWidget(anchor, 0, Qt::AlignCenter);
}
}  // namespace

// ---- PopoverButton

PopoverButton::PopoverButton(PopoverEntries entries, QWidget* anchor, Options options, QWidget* parent)
    : TapArea(parent), _entries(std::move(entries)), _o(std::move(options)) {
    setObjectName(QStringLiteral("PopoverButton"));
    holdAnchor(this, anchor);
    if (_o.flatButton) {
        setMinimumWidth(qRound(_o.buttonMinWidth));
        // A height of 0 means no fixed height, so the layout decides.
        if (_o.buttonHeight > 0) setFixedHeight(qRound(_o.buttonHeight));
        setCursor(Qt::PointingHandCursor);
    }
    // In the tap-area form the callback therefore runs twice per tap, here and again from open()
    // when the popover ends, so a toggle returns to its start. The flat form runs it only at the
    // end.
    connect(this, &TapArea::tapped, this, [this] {
        // The tap-area form tells its owner first (to flip an arrow, say).
        if (!_o.flatButton && _o.callback) _o.callback();
        open();
    });
}

// The enabled option counts only in the tap-area form; the flat form takes taps whatever it says.
bool PopoverButton::acceptsTaps() const { return _o.flatButton || _o.enabled; }

void PopoverButton::open() {
    // The builder must run before the limits are read below, since it may change them through
    // setPopoverLimits.
    const QList<QWidget*> entries = _entries ? _entries() : QList<QWidget*>();
    PopoverRequest r;
    r.context = this;
    r.arrowDxOffset = kArrowDxOffset;
    r.arrowDyOffset = kArrowDyOffset;
    r.constraints = _o.popoverConstraints;
    // An explicit height wins over the one computed from the entry count.
    r.height = _o.popoverHeight.value_or(PopoverButtons::listHeight(int(entries.size())));
    const int padding = _o.listPadding;
    r.bodyBuilder = [entries, padding] { return PopoverButtons::entryList(entries, padding); };
    _last = showPopover(std::move(r));
    // The callback is copied, so the continuation uses the one set at opening time. It runs
    // whatever the result was.
    auto cb = _o.callback;
    _last.then(this, [cb](const PopoverHandle::Result&) {
        if (cb) cb();
    });
}

void PopoverButton::paintEvent(QPaintEvent*) {
    // Only the flat form shows feedback: black at alpha 31 of 255 when pressed, 10 when merely
    // hovered. The anchor is a child and paints above it.
    if (!_o.flatButton || !(hovered() || pressed())) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, pressed() ? 0x1F : 0x0A));
    p.drawRoundedRect(QRectF(rect()), 4, 4);
}

// ---- PopoverSelectedEffectButton

PopoverSelectedEffectButton::PopoverSelectedEffectButton(PopoverEntries entries, QWidget* anchor,
                                                         std::optional<BoxConstraints> constraints, bool enabled,
                                                         QWidget* parent)
    : TapArea(parent), _entries(std::move(entries)), _constraints(constraints), _enabled(enabled) {
    setObjectName(QStringLiteral("PopoverSelectedEffectButton"));
    holdAnchor(this, anchor);
    connect(this, &TapArea::tapped, this, &PopoverSelectedEffectButton::open);
}

void PopoverSelectedEffectButton::open() {
    // Set before the builder runs, so isOpen() is already true inside it.
    _open = true;
    update();
    const QList<QWidget*> entries = _entries ? _entries() : QList<QWidget*>();
    PopoverRequest r;
    r.context = this;
    r.arrowDxOffset = kArrowDxOffset;
    r.arrowDyOffset = kArrowDyOffset;
    r.constraints = _constraints;
    // The extra 20 equals the padding of 10 above and below, so five rows of 36 fit exactly in
    // 200.
    r.height = PopoverButtons::listHeight(int(entries.size()));
    r.bodyBuilder = [entries] { return PopoverButtons::entryList(entries, kListPadding); };
    _last = showPopover(std::move(r));
    _last.then(this, [this](const PopoverHandle::Result&) {
        _open = false;
        update();
    });
}

void PopoverSelectedEffectButton::paintEvent(QPaintEvent*) {
    // Disabling the button while its list is open also removes the grey.
    if (!(_enabled && _open)) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(openColor());
    p.drawRoundedRect(QRectF(rect()), 4, 4);
}

// ---- PopOverCustomButton

PopOverCustomButton::PopOverCustomButton(PopoverEntries choices, QWidget* label, std::optional<QColor> labelColor,
                                         std::optional<int> visibleRows, QWidget* parent)
    : TapArea(parent),
      _choices(std::move(choices)),
      _visibleRows(visibleRows),
      _arrowColor(labelColor.value_or(ThemeDataExtension::primaryTextColor40())) {
    setObjectName(QStringLiteral("PopOverCustomButton"));
    // A given label colour keeps its own alpha; the theme's fallback colour is made opaque.
    _arrowColor.setAlpha(labelColor ? _arrowColor.alpha() : 255);
    setMaximumSize(int(kMaxWidth), int(kHeight));
    setFixedHeight(int(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(0);
    if (label) row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto* arrow = new QLabel(IconFont::glyph(IconFont::dropArrowClosed), this);
    arrow->setObjectName(QStringLiteral("popOverCustomArrow"));
    arrow->setFont(IconFont::font(16));
    QPalette pal = arrow->palette();
    pal.setColor(QPalette::WindowText, _arrowColor);
    arrow->setPalette(pal);
    // Must stay a QLabel, because open() and its continuation cast it back to swap the glyph.
    _arrow = arrow;
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    connect(this, &TapArea::tapped, this, &PopOverCustomButton::open);
}

void PopOverCustomButton::open() {
    _open = true;
    static_cast<QLabel*>(_arrow)->setText(IconFont::glyph(IconFont::dropArrowOpen));
    update();
    const QList<QWidget*> choices = _choices ? _choices() : QList<QWidget*>();
    const int n = int(choices.size());
    // The row count is visibleRows when set, otherwise all choices. With 12 choices and 5 visible
    // rows the height is 5 * 38 + 20 = 210, and the rest scroll.
    const double h = n == 0 ? 0 : _visibleRows.value_or(n) * kRowHeight + 20;
    PopoverRequest r;
    r.context = this;
    r.arrowDxOffset = 0;
    r.arrowDyOffset = 8;
    r.constraints = BoxConstraints{0, kMaxWidth, 0, h};
    r.height = h;
    r.bodyBuilder = [choices] { return PopoverButtons::entryList(choices, kListPadding); };
    _last = showPopover(std::move(r));
    _last.then(this, [this](const PopoverHandle::Result&) {
        _open = false;
        static_cast<QLabel*>(_arrow)->setText(IconFont::glyph(IconFont::dropArrowClosed));
        update();
    });
}

void PopOverCustomButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ThemeDataExtension::primaryBorderColor30(), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1-pixel pen inside the widget. At height 38 the outline is 37
    // high, and the radius of 18.5 gives fully round ends.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// ---- CustomPopupMenuButton

CustomPopupMenuButton::CustomPopupMenuButton(PopoverEntries entryBuilder, QWidget* content, Options options,
                                             QWidget* parent)
    : TapArea(parent), _entries(std::move(entryBuilder)), _o(std::move(options)) {
    setObjectName(QStringLiteral("CustomPopupMenuButton"));
    setMinimumSize(44, 44);
    holdAnchor(this, content);
    connect(this, &TapArea::tapped, this, &CustomPopupMenuButton::showButtonPopOverMenu);
}

void CustomPopupMenuButton::showButtonPopOverMenu() {
    const QList<QWidget*> entries = _entries ? _entries() : QList<QWidget*>();
    // Leaves before onOpened, so an empty menu triggers neither callback and _last keeps its
    // earlier handle.
    if (entries.isEmpty()) return;
    if (_o.onOpened) _o.onOpened();
    auto body = [entries] {
        auto* col = new QWidget;
        col->setObjectName(QStringLiteral("popupMenuColumn"));
        auto* lay = new QVBoxLayout(col);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        // Keeps the column from being squeezed below the space its entries need.
        lay->setSizeConstraint(QLayout::SetMinimumSize);
        for (QWidget* e : entries) lay->addWidget(e);
        return col;
    };
    _last = showMenuPopover(this, body, _o.offset, _o.color, _o.constraints);
    auto cancelled = _o.onCancelled;
    _last.then(this, [cancelled](const PopoverHandle::Result& r) {
        // A result that tests false counts as cancelled; after any other result no callback runs.
        if (!r && cancelled) cancelled();
    });
}

PelCustomPopupMenuButton::PelCustomPopupMenuButton(PopoverEntries entries, QWidget* anchor,
                                                   CustomPopupMenuButton::Options options, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PelCustomPopupMenuButton"));
    // The column becomes the button's content and is reparented by it; the button in turn belongs
    // to this widget.
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (anchor) col->addWidget(anchor, 0, Qt::AlignCenter);
    _button = new CustomPopupMenuButton(std::move(entries), column, std::move(options), this);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(_button);
}
