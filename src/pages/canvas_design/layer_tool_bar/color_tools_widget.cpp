/*
 * Shows a selection's colour as a swatch over a label and opens a colour picker when pressed. The
 * constructor's Params hold the state: the swatch reads them back through the owner when it
 * paints, and the popover's entry function reads them when it opens. setState replaces colour and
 * enabled flag in place, without rebuilding a widget, so an open picker is left alone. Picked
 * colours leave through onColor; the swatch changes when the caller answers with setState.
 */
#include "pages/canvas_design/layer_tool_bar/color_tools_widget.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/pressable.h"
#include "widgets/color_picker/color_picker.h"
#include "widgets/popover/popover_button.h"

namespace {

constexpr QRgb kDisabled = 0xFFC9CDD4;

// The round swatch: the colour with a thin grey rim, or the no-colour glyph on white.
class Swatch : public QWidget {
public:
    // Keeps a reference to the owner and no colour of its own, so the owner must outlive it; as
    // its child widget it does.
    explicit Swatch(const ColorToolsWidget& owner) : _owner(owner) {
        setObjectName(QStringLiteral("colorSwatch"));
        setFixedSize(ColorToolsWidget::kSwatch, ColorToolsWidget::kSwatch);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const std::optional<QRgb> c = _owner.color();
        p.setPen(QPen(QColor(0xFFC9CDD4), 1));
        p.setBrush(c ? QColor::fromRgba(*c) : QColor(Qt::white));
        // The half-pixel inset keeps the 1-px rim inside the widget: on the 20-px square the
        // ellipse runs from 0.5 to 19.5, and the pen covers 0 to 20.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        if (!c) {
            p.setFont(IconFont::font(14));
            p.setPen(_owner.isActive() ? ThemeDataExtension::primaryTextColor40() : QColor(kDisabled));
            p.drawText(rect(), Qt::AlignCenter, IconFont::glyph(IconFont::help));
        }
    }

private:
    const ColorToolsWidget& _owner;
};

}  // namespace

ColorToolsWidget::ColorToolsWidget(Params params, QWidget* parent) : QWidget(parent), _p(std::move(params)) {
    setObjectName(QStringLiteral("ColorToolsWidget"));
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(6, 4, 6, 4);
    col->setSpacing(4);
    _swatch = new Swatch(*this);
    col->addWidget(_swatch, 0, Qt::AlignHCenter);
    _label = new QLabel;
    _label->setObjectName(QStringLiteral("colorLabel"));
    _label->setFont(ButtonPaint::textFont(12));
    col->addWidget(_label, 0, Qt::AlignHCenter);

    // A disabled control gives no entry, so nothing opens.
    PopoverEntries entries = [this]() -> QList<QWidget*> {
        if (!_p.enabled) return {};
        // The picker is taller than the popover may be: it scrolls inside it, so its recent colours
        // stay reachable.
        auto* area = new QScrollArea;
        area->setObjectName(QStringLiteral("colorPickerArea"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QPalette white = area->palette();
        white.setColor(QPalette::Window, Qt::white);
        area->setPalette(white);
        area->viewport()->setPalette(white);
        area->verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical{width:4px;background:transparent;}"
                           "QScrollBar::handle:vertical{background:#C9CDD4;border-radius:2px;}"
                           "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"));
        // Read at each opening, so the picker starts from the current colour; without a callback
        // it starts from a fixed one.
        const QRgb initial = _p.initialColor ? _p.initialColor() : 0xFF443A49;
        // The picker's callback holds its own copy of onColor, so it does not reach through this
        // widget.
        auto onColor = _p.onColor;
        _picker = new CustomColorPicker(
            initial, [onColor](QRgb c) { if (onColor) onColor(c, false); }, PaletteType::hsvWithHue, 5);
        area->setWidget(_picker);
        // A picker with a height hint of 600 gets an area of 440 and scrolls, one of 300 gets 300;
        // the width is fixed at 296.
        area->setFixedSize(kPopoverWidth, std::min(kPopoverHeight, _picker->sizeHint().height()));
        return {area};
    };
    CustomPopupMenuButton::Options o;
    // The button stays enabled for good. The entry function checks _p.enabled at each press, so
    // setState has no need to reach into the popover button.
    o.enabled = true;
    o.color = Qt::white;
    o.constraints = BoxConstraints{0, double(kPopoverWidth), 0, double(kPopoverHeight)};
    o.onOpened = [this] { if (_p.onOpen) _p.onOpen(); };
    o.onCancelled = [this] { if (_p.onCancel) _p.onCancel(); };
    o.arrowSize = QSizeF(0, 10);
    auto* button = new PelCustomPopupMenuButton(entries, content, o, this);
    _opener = button->button();
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(button);
    // Runs the shared update once for the first look. The flag equals the stored one here, and the
    // still empty style sheet is what lets the call past the early return.
    setState(_p.enabled, _p.color);
}

void ColorToolsWidget::setState(bool enabled, std::optional<QRgb> color) {
    const QString label = StringExt::localString(QStringLiteral("COLOUR"));
    if (label != _label->text()) _label->setText(label);
    // The repaint is asked for before the new colour is stored; update() only schedules it, so
    // paintEvent already sees the new value.
    if (_p.color != color) _swatch->update();
    _p.color = color;
    // Colour and label are handled above, so an unchanged flag skips restyling. The label's style
    // sheet doubles as the sign that the styling ran before.
    if (enabled == _p.enabled && !_label->styleSheet().isEmpty()) return;
    _p.enabled = enabled;
    const QColor text = enabled ? ThemeDataExtension::primaryTextColor40() : QColor(kDisabled);
    _label->setStyleSheet(QStringLiteral("color:%1;").arg(text.name()));
    _opener->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _swatch->update();
}
