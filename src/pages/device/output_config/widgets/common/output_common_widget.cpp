/*
 * Builds the small parts the output panels share: numbered heads, title rows with a control at the
 * right, radio-like items, and a drop-down field with its list. A click on the field opens a
 * popover anchored to it, whose body is a scrolling column of menu items; a click on an item runs
 * its action and then closes the popover. State such as selected, faded or open is handed in at
 * construction and only painted here, so showing a new state takes a new widget. Callbacks may
 * rebuild the owner and destroy the widget that called them, which decides the order of several
 * steps.
 */
#include "pages/device/output_config/widgets/common/output_common_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "pages/device/output_config/output_config_controller.h"
#include "platform/screen_controller.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// Gives style sheets a colour as text with the alpha as a fraction: opaque black becomes
// rgba(0,0,0,1).
QString outputCss(const QColor& c) { return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF()); }

QLabel* outputLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(style.toFont());
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(outputCss(style.color)));
    return l;
}

// The radio-like mark and its text.
class _ParameterTypeItem : public QWidget {
public:
    _ParameterTypeItem(const QString& text, bool selected, std::function<void()> onPressed, const TextStyle& style,
                       bool faded, QWidget* parent)
        : QWidget(parent), _selected(selected), _faded(faded), _onPressed(std::move(onPressed)) {
        auto* row = new QHBoxLayout(this);
        // The left margin keeps the text clear of the ring, which paintEvent draws from x 2 to 16.
        row->setContentsMargins(22, 0, 0, 0);
        row->setSpacing(0);
        auto* label = outputLabel(text, style, this);
        label->setObjectName(QStringLiteral("parameterTypeText"));
        row->addWidget(label);
        setFixedHeight(24);
        if (_onPressed) setCursor(Qt::PointingHandCursor);
    }
    bool selected() const { return _selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centred vertically: at the fixed height of 24 the ring's box runs from y 5 to 19.
        const QRectF ring(2, height() / 2.0 - 7, 14, 14);
        if (_selected) {
            QColor c = kLightThemeData().primaryColor;
            if (_faded) c.setAlphaF(0.5);
            p.setPen(QPen(c, 4));
            // The pen is 4 wide and centred on the outline, so an inset of 2 keeps the stroke
            // inside the 14-wide box and leaves a hole 6 across.
            p.drawEllipse(ring.adjusted(2, 2, -2, -2));
        } else {
            p.setPen(QPen(QColor(0xC9, 0xCD, 0xD4), 1));
            p.drawEllipse(ring.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Releasing outside the item cancels the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onPressed) _onPressed();
    }

private:
    bool _selected;
    bool _faded;
    std::function<void()> _onPressed;
};

}  // namespace

QString _OutputCommonWidget::stepNumber(int n) {
    // Unicode has the circled numbers 1 to 20 in one run from 0x2460, so 3 gives 0x2462. Other
    // values, such as 0 or 21, come out as plain digits.
    if (n < 1 || n > 20) return QString::number(n);
    return QString(QChar(char16_t(0x2460 + n - 1)));
}

TextStyle _OutputCommonWidget::labelStyle(bool faded) {
    TextStyle s;
    s.color = ThemeDataExtension::primaryTextColor();
    // Has to follow the colour assignment, which would overwrite the alpha.
    if (faded) s.color.setAlphaF(0.5);
    s.fontSize = 14;
    return s;
}

QWidget* _OutputCommonWidget::cutHeadWidget(QWidget* context, const QString& number, const QString& title) {
    auto* head = new QWidget(context);
    head->setObjectName(QStringLiteral("cutHead"));
    head->setFixedHeight(kHeadHeight);
    head->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and round corners off the child labels, so it must
    // match the object name set above.
    head->setStyleSheet(QStringLiteral("#cutHead { background:%1; border-top-left-radius:8px; border-top-right-radius:8px; }")
                            .arg(outputCss(ThemeDataExtension::primaryBlue10())));
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    TextStyle s = labelStyle();
    s.fontSize = 16;
    s.fontWeight = 600;
    auto* n = outputLabel(number, s, head);
    n->setObjectName(QStringLiteral("cutHeadNumber"));
    auto* t = outputLabel(title, s, head);
    t->setObjectName(QStringLiteral("cutHeadTitle"));
    row->addWidget(n);
    row->addWidget(t, 1);
    return head;
}

QWidget* _OutputCommonWidget::cutTitleAndPopBtnWidget(QWidget* context, QWidget* control, const QString& title,
                                                      std::optional<QMargins> padding,
                                                      std::optional<TextStyle> textStyle) {
    auto* row = new QWidget(context);
    row->setObjectName(QStringLiteral("cutTitleRow"));
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(padding.value_or(QMargins(38, 10, 20, 10)));
    lay->setSpacing(8);
    auto* t = outputLabel(title, textStyle.value_or(labelStyle()), row);
    t->setObjectName(QStringLiteral("cutRowTitle"));
    lay->addWidget(t, 1);
    if (control) {
        // The row becomes the control's parent and deletes it along with itself. Without a control
        // the row holds just the title.
        control->setParent(row);
        lay->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    return row;
}

QPushButton* _OutputCommonWidget::cutPopMenuItem(const QString& text, std::function<void()> onPressed,
                                                 std::optional<TextStyle> textStyle) {
    // Made without a parent: the caller has to put it into a layout or otherwise own it, as
    // listBody does.
    auto* b = new QPushButton(text);
    b->setObjectName(QStringLiteral("cutPopMenuItem"));
    b->setFlat(true);
    b->setFixedHeight(kMenuItemHeight);
    b->setCursor(Qt::PointingHandCursor);
    TextStyle s = textStyle.value_or(TextStyle{});
    // The defaults apply only when no style is given; a given style is used whole, not merged with
    // them.
    if (!textStyle) {
        s.color = ThemeDataExtension::primaryTextColor();
        s.fontSize = 14;
    }
    b->setFont(s.toFont());
    b->setStyleSheet(QStringLiteral("QPushButton { text-align:left; padding-left:10px; border:none; color:%1; background:transparent; }"
                                    "QPushButton:hover { background:%2; }")
                         .arg(outputCss(s.color), outputCss(ThemeDataExtension::primaryFillColor10())));
    QObject::connect(b, &QPushButton::clicked, b, [b, onPressed = std::move(onPressed)] {
        // The action may destroy this button, for instance by rebuilding the panel, and
        // closePopover needs a live widget to start from. Hence the guard is taken before the
        // action runs.
        const QPointer<QPushButton> alive(b);
        if (onPressed) onPressed();
        if (alive) closePopover(alive);
    });
    return b;
}

bool _OutputCommonWidget::closeOpenPopup() {
    const QList<ModalRoute*> routes = ModalRoute::openRoutes();
    // Searched from the end of the list, and only the first match is popped, so nested popovers
    // close one per call. Other kinds of routes are passed over, and false means no popover was
    // open.
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        if ((*it)->page() && (*it)->page()->objectName() == QStringLiteral("PopoverItem")) {
            (*it)->pop();
            return true;
        }
    }
    return false;
}

// The faded flag only dims the mark of a selected item. Faded text has to come in through the
// style, as labelStyle(true) gives it.
QWidget* _OutputCommonWidget::cutParameterTypeItem(QWidget* context, const QString& text, bool selected,
                                                   std::function<void()> onPressed, const TextStyle& style, bool faded) {
    auto* item = new _ParameterTypeItem(text, selected, std::move(onPressed), style, faded, context);
    item->setObjectName(QStringLiteral("cutParameterTypeItem"));
    return item;
}

// ---- _PopButton

_PopButton::_PopButton(Params params, QWidget* parent) : QWidget(parent), _p(std::move(params)) {
    setObjectName(QStringLiteral("popButton"));
    setFixedSize(int(kFieldWidth), int(kFieldHeight));
    setCursor(_p.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(QString());
}

QString _PopButton::labelText() const { return _p.label; }

void _PopButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(_p.isOpen ? kLightThemeData().primaryColor : ThemeDataExtension::primaryBorderColor(), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 6, 6);
    TextStyle s = _p.textStyle.value_or(_OutputCommonWidget::labelStyle(!_p.enabled));
    p.setFont(s.toFont());
    p.setPen(s.color);
    // Leaves room for the arrow: in a field 200 wide the text may run from 12 to 164 and the
    // arrow's box from 168 to 188. Longer labels are elided.
    const QRect textRect = rect().adjusted(12, 0, -36, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(_p.label, Qt::ElideRight, textRect.width()));
    p.setFont(IconFont::font(14));
    p.setPen(ThemeDataExtension::primaryTextColor40());
    p.drawText(QRect(width() - 32, 0, 20, height()), Qt::AlignCenter,
               IconFont::glyph(_p.isOpen ? IconFont::dropArrowOpen : IconFont::dropArrowClosed));
}

void _PopButton::mouseReleaseEvent(QMouseEvent* e) {
    // The enabled parameter is checked only here, so a direct call of open() opens the list
    // regardless.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _p.enabled) open();
}

PopoverHandle _PopButton::open() {
    const std::vector<_PopMenuEntry> items = _p.items;
    const double width = popWidth(_p.width);
    const double dx = anchorOffset(_p.width);
    // A copy is moved on below, so the button keeps its own callback and can be opened again.
    auto onClose = _p.onClose;
    // The open action usually rebuilds the owner, which replaces this button: anchor first.
    PopoverHandle h = openList(this, items, width, popHeight(int(items.size())), dx, std::move(onClose));
    // May destroy this button, so nothing after it touches a member; the handle to return is a
    // local.
    if (_p.onOpen) _p.onOpen();
    return h;
}

QWidget* _PopButton::listBody(const std::vector<_PopMenuEntry>& items) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("popList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #popListContent { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("popListContent"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(0);
    for (const _PopMenuEntry& e : items) col->addWidget(_OutputCommonWidget::cutPopMenuItem(e.text, e.onPressed, e.textStyle));
    // Takes up spare height, so a short list stays at the top instead of spreading its items out.
    col->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

PopoverHandle _PopButton::openList(QWidget* anchor, const std::vector<_PopMenuEntry>& items, double width,
                                   double height, double dx, std::function<void()> onPop) {
    PopoverRequest r;
    r.context = anchor;
    // The builder holds its own copy of the entries, so it doesn't depend on the caller's vector
    // or on the button staying alive.
    r.bodyBuilder = [items] { return listBody(items); };
    r.width = width;
    r.height = height;
    r.arrowDxOffset = dx;
    r.onPop = std::move(onPop);
    return showPopover(std::move(r));
}
