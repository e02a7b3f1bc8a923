/*
 * Builds the tool bar's drop-down menus: a button with a glyph and caption, and a popover of rows
 * that each stand for one action value. A menu class supplies a list of action models and a
 * callback; rowsFrom combines them, and _getPopupMenuList turns the result into widgets when the
 * popover button asks for them. The row states of COMBINE and ARRANGE are worked out while that
 * list is built, whereas the button's own enabled state is pushed in through setMenuEnabled. Label
 * widths are measured before any row is made, because the rows of a menu share one fixed width.
 */
#include "pages/canvas_design/layer_tool_bar/tool_menu_widgets.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/application/application.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/select_provider.h"
#include "localization/follow_language.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/pressable.h"
#include "widgets/popover/popover_button.h"
#include "widgets/popover/popover_utils.h"

namespace {

QString tr14(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

// The action's type selects the model type, so one helper serves all the menus. The label is
// looked up when the model is made, so a list built after a language change gets the new text.
template <class T>
ToolActionModelOf<T> menuRow(char16_t icon, const char* key, T action, bool enabled = true) {
    ToolActionModelOf<T> m;
    m.icon = icon;
    m.label = tr14(key);
    m.enabled = enabled;
    m.action = action;
    return m;
}

const QColor kEnabledInk(0xFF4E5969);
const QColor kDisabledInk(0xFFC9CDD4);

}  // namespace

// The base width is a floor: with a base of 80, labels of 60 and 95 give 95 plus kWidthExtra, and
// no labels give 80 plus kWidthExtra. The font must stay the one that ToolActionRow::paintEvent
// draws with, or labels measured to fit could be cut short.
int ToolMenus::popoverWidth(const QStringList& labels, int baseWidth) {
    const QFontMetrics fm(ButtonPaint::textFont(kLabelFontSize));
    int widest = baseWidth;
    for (const QString& l : labels) widest = std::max(widest, fm.horizontalAdvance(l));
    return widest + kWidthExtra;
}

// ---- rows

ToolActionRow::ToolActionRow(char16_t icon, const QString& label, bool enabled, int width, QWidget* parent)
    : QAbstractButton(parent), _icon(icon) {
    // The label is kept as the button's text, where paintEvent reads it back.
    setText(label);
    setEnabled(enabled);
    setFixedSize(width, ToolMenus::kRowHeight);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Clicking a row leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

// The constructor has already fixed the size, so layouts are given the menu's common width.
QSize ToolActionRow::sizeHint() const { return size(); }

void ToolActionRow::enterEvent(QEnterEvent* e) {
    // The row paints itself, so the hover state is tracked by hand and each change has to ask for
    // a repaint.
    _hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void ToolActionRow::leaveEvent(QEvent* e) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void ToolActionRow::paintEvent(QPaintEvent*) {
    const PelButtonStyle style = PelTextButtonStyle::buttonStyle(isEnabled());
    // A disabled row shows no highlight, even with the pointer over it.
    const bool hot = isEnabled() && (_hovered || isDown());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bg = style.background(hot);
    // A fully transparent background is skipped, which leaves whatever lies behind the row
    // visible.
    if (bg.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(rect()), style.cornerRadius, style.cornerRadius);
    }
    const QColor ink = isEnabled() ? style.foreground(hot) : kDisabledInk;
    p.setPen(ink);
    const int iconSize = 20;
    // The label starts at 8 + 20 + 10 = 38 px after an icon, and at 8 px in a row without one.
    int x = 8;
    if (_icon) {
        p.setFont(IconFont::font(iconSize));
        p.drawText(QRect(x, 0, iconSize, height()), Qt::AlignCenter, IconFont::glyph(_icon));
        x += iconSize + 10;
    }
    const QFont f = ButtonPaint::textFont(ToolMenus::kLabelFontSize);
    p.setFont(f);
    // Keeps 4 px free at the right: a 200 px row with an icon leaves 200 - 38 - 4 = 158 px before
    // the label is elided. The floor of 0 covers rows narrower than the insets.
    const QString shown = QFontMetrics(f).elidedText(text(), Qt::ElideRight, std::max(0, width() - x - 4));
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

// Both kinds of widget are made without a parent, so the receiver has to take them over. A divider
// ignores the callback and the enabled state.
QWidget* _toolActionButtonWidget(const ToolBaseActionModel& model, std::function<void()> onPressed, bool enabled,
                                 int width) {
    if (model.divider) {
        auto* gap = new QWidget;
        gap->setObjectName(QStringLiteral("toolMenuDivider"));
        gap->setFixedSize(width, ToolMenus::kDividerHeight);
        auto* line = new QWidget(gap);
        // Inset by 8 px on both sides: at a width of 200 the line runs from 8 to 192.
        line->setGeometry(8, ToolMenus::kDividerHeight / 2, std::max(0, width - 16), 1);
        line->setStyleSheet(QStringLiteral("background:#E5E6EB;"));
        return gap;
    }
    auto* row = new ToolActionRow(model.icon, model.label, enabled, width);
    row->setObjectName(QStringLiteral("toolMenuRow"));
    // Calling an empty std::function throws, so a row without a callback is left unconnected, as
    // is a disabled one.
    if (enabled && onPressed) QObject::connect(row, &QAbstractButton::clicked, row, [onPressed] { onPressed(); });
    return row;
}

// ---- the button

ToolMenuButton::ToolMenuButton(Spec spec, bool enabled, QWidget* parent)
    : QWidget(parent), _spec(std::move(spec)), _enabled(enabled) {
    // The caption key doubles as the object name. The layer and the text alignment menus both use
    // "ALIGN", so a lookup by that name alone does not tell them apart.
    setObjectName(_spec.labelKey);
    auto* face = new QWidget;
    auto* col = new QVBoxLayout(face);
    col->setContentsMargins(6, 4, 6, 4);
    col->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);
    auto* glyph = new QLabel(IconFont::glyph(_spec.glyph));
    glyph->setFont(IconFont::font(20));
    glyph->setAlignment(Qt::AlignCenter);
    // An empty glyphBox leaves the glyph at its natural size.
    if (!_spec.glyphBox.isEmpty()) glyph->setFixedSize(_spec.glyphBox);
    auto* drop = new QLabel(IconFont::glyph(IconFont::dropDown));
    drop->setFont(IconFont::font(10));
    top->addStretch();
    top->addWidget(glyph);
    top->addWidget(drop, 0, Qt::AlignBottom);
    top->addStretch();
    col->addLayout(top);
    auto* label = new QLabel;
    followText(label, _spec.labelKey);
    label->setFont(ButtonPaint::textFont(12));
    label->setAlignment(Qt::AlignCenter);
    col->addWidget(label);
    _glyph = face;
    _label = label;

    std::optional<BoxConstraints> limits;
    // The button gets a function and not finished rows, so the states are computed when the list
    // is asked for. The rows come from the subclass, which is not yet constructed at this point,
    // so the list must not be built inside this constructor.
    _button = new PopoverSelectedEffectButton([this] { return _getPopupMenuList(); }, face, std::nullopt, enabled, this);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(_button);
    // Comes last because relook() colours only the labels it finds in the widget tree.
    relook();
}

void ToolMenuButton::setMenuEnabled(bool enabled) {
    // A repeated refresh with the same state stops here and leaves the button and its colours
    // untouched.
    if (enabled == _enabled) return;
    _enabled = enabled;
    // The same button: the change may come while it handles its own press.
    _button->setTappable(enabled);
    relook();
}

void ToolMenuButton::relook() {
    const QColor ink = _enabled ? kEnabledInk : kDisabledInk;
    // The search goes through all levels below this widget, so glyph, arrow and caption take the
    // same ink. A label added to the face later would be recoloured too.
    for (QLabel* l : findChildren<QLabel*>()) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, ink);
        l->setPalette(pal);
    }
    setCursor(_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QList<QWidget*> ToolMenuButton::_getPopupMenuList() {
    QList<QWidget*> out;
    // A disabled menu yields an empty list unless its spec asks for rows regardless.
    if (!_enabled && !_spec.alwaysBuildRows) return out;
    const std::vector<Row> list = rows();
    QStringList labels;
    for (const Row& r : list)
        if (!r.model.divider) labels << r.model.label;
    // Has to be known before the first row is made, since each row fixes its width on
    // construction. Dividers carry no label and are left out of the measuring.
    const int width = ToolMenus::popoverWidth(labels, _spec.baseWidth);
    for (const Row& r : list) out << _toolActionButtonWidget(r.model, r.run, r.model.enabled, width);
    // Every row as wide as the widest; the popover no higher than the button allows.
    if (_button) {
        BoxConstraints c;
        // Equal minimum and maximum pin the width. The list padding counts twice, for left and
        // right, so the rows keep their full measured width inside it.
        c.minWidth = c.maxWidth = width + 2 * PopoverSelectedEffectButton::kListPadding;
        c.maxHeight = _spec.maxPopoverHeight;
        _button->setConstraints(c);
    }
    return out;
}

// Does nothing on a disabled menu, even one whose spec has rows built in that state.
void ToolMenuButton::open() {
    if (_enabled && _button) _button->open();
}

// ---- COMBINE

BooleanToolsWidget::BooleanToolsWidget(bool enabled, std::function<void(NVLayerBoolean)> onValue, QWidget* parent)
    : ToolMenuButton({.labelKey = QStringLiteral("COMBINE"), .glyph = IconFont::toolCombine, .maxPopoverHeight = 292}, enabled, parent),
      _onValue(std::move(onValue)) {}

// One selected top-level folder with a bitmapPair is enough to refuse the whole selection; only
// otherwise is the select provider asked whether the layers can be combined.
bool BooleanToolsWidget::layerBooleanEnable() {
    PaintingBoard* b = Application::currentBoard();
    if (!b) return false;
    const bool inPrintThenCut = LayerToolBarController::anySelectedTopLevel(*b, [](const LayerData& top) {
        auto folder = dynamic_cast<const FolderLayer*>(&top);
        return folder && folder->bitmapPair;
    });
    return !inPrintThenCut && b->selectProvider->booleanIntersectEnable();
}

// Needs exactly two layers, both of the shape family; three shapes are refused. The size test
// comes first because it guards the two index accesses.
bool BooleanToolsWidget::layerBooleanSegmentation() {
    PaintingBoard* b = Application::currentBoard();
    if (!b) return false;
    const LayerList all = b->selectProvider->selectedAllLayers();
    return all.size() == 2 && isShapeFamily(all[0]) && isShapeFamily(all[1]);
}

// Works on a single layer, a shape or a text. It counts the entries of the selected list itself,
// whereas layerBooleanSegmentation counts what selectedAllLayers returns.
bool BooleanToolsWidget::layerBooleanCrossoverSplit() {
    PaintingBoard* b = Application::currentBoard();
    if (!b) return false;
    const LayerList& selected = b->selectProvider->selected;
    return selected.size() == 1 &&
           (isShapeFamily(selected[0]) || dynamic_cast<const NVTextLayer*>(selected[0].get()));
}

std::vector<ToolBooleanActionModel> BooleanToolsWidget::_getBooleanToolActionList() {
    // Three tests cover the seven actions: the first governs the four combining rows, the second
    // SLICE, and the third the two rows below the divider. One shape selected on its own therefore
    // leaves those last two open and SLICE disabled.
    const bool a = layerBooleanEnable();
    const bool b = layerBooleanSegmentation();
    const bool c = layerBooleanCrossoverSplit();
    // Has no label, icon or action; the flag alone makes _toolActionButtonWidget draw a line
    // instead of a row.
    ToolBooleanActionModel divider;
    divider.divider = true;
    return {
        menuRow(IconFont::combineUnite, "UNITE", NVLayerBoolean::union_, a),
        menuRow(IconFont::combineSubtract, "SUBTRACT", NVLayerBoolean::difference, a),
        menuRow(IconFont::toolCombine, "UNITE_AT_OVERLAP", NVLayerBoolean::intersect, a),
        menuRow(IconFont::combineSubtractOverlap, "SUBTRACT_AT_OVERLAP", NVLayerBoolean::xor_, a),
        menuRow(IconFont::combineSlice, "SLICE", NVLayerBoolean::segmentation, b),
        divider,
        menuRow(IconFont::combineRemoveCrossover, "SUBTRACT_CROSSOVER", NVLayerBoolean::removeCrossover, c),
        menuRow(IconFont::combineSplit, "SPLIT", NVLayerBoolean::split, c),
    };
}

std::vector<ToolMenuButton::Row> BooleanToolsWidget::rows() const { return rowsFrom(_getBooleanToolActionList(), _onValue); }

// ---- ARRANGE

ArrangeToolsWidget::ArrangeToolsWidget(bool enabled, std::function<void(NVLayerArrange)> onValue, QWidget* parent)
    : ToolMenuButton({.labelKey = QStringLiteral("ARRANGE"), .glyph = IconFont::toolArrange, .maxPopoverHeight = 164}, enabled, parent),
      _onValue(std::move(onValue)) {}

// Each test serves two rows, the top one both upward moves and the bottom one both downward moves,
// so one direction can be disabled while the other stays open.
std::vector<ToolArrangeActionModel> ArrangeToolsWidget::_getArrangeToolActionList() {
    const LayerMutatorOperation op;
    const bool top = op.selectLayersArrangeTop();
    const bool bottom = op.selectLayersArrangeBottom();
    return {
        menuRow(IconFont::arrangeTop, "PLACE_ON_TOP", NVLayerArrange::arrangeTop, top),
        menuRow(IconFont::toolArrange, "BRING_FORWARD_UP", NVLayerArrange::arrangeUp, top),
        menuRow(IconFont::arrangeDown, "SEND_BACKWARD_DOWN", NVLayerArrange::arrangeDown, bottom),
        menuRow(IconFont::arrangeBottom, "PLACED_AT_THE_BOTTOM", NVLayerArrange::arrangeBottom, bottom),
    };
}

std::vector<ToolMenuButton::Row> ArrangeToolsWidget::rows() const { return rowsFrom(_getArrangeToolActionList(), _onValue); }

// ---- ALIGN

AlignToolsWidget::AlignToolsWidget(bool enabled, std::function<void(NVLayerAlignment)> onValue, QWidget* parent)
    : ToolMenuButton({.labelKey = QStringLiteral("ALIGN"), .glyph = IconFont::toolAlign, .maxPopoverHeight = 236}, enabled, parent),
      _onValue(std::move(onValue)) {}

// These rows take menuRow's default and are enabled in every case; whether aligning is possible
// has to be settled by the enabled state of the button.
std::vector<ToolAlignActionModel> AlignToolsWidget::_getAlignToolActionList() {
    return {
        menuRow(IconFont::toolAlign, "ALIGN_LEFT", NVLayerAlignment::left),
        menuRow(IconFont::alignRight, "ALIGN_RIGHT", NVLayerAlignment::right),
        menuRow(IconFont::alignTop, "ALIGN_TOP", NVLayerAlignment::top),
        menuRow(IconFont::alignBottom, "ALIGN_BOTTOM", NVLayerAlignment::bottom),
        menuRow(IconFont::alignCenterHorizontal, "CENTER_HORIZONTALLY", NVLayerAlignment::horizontalCenter),
        menuRow(IconFont::alignCenterVertical, "CENTER_VERTICALLY", NVLayerAlignment::verticalCenter),
    };
}

std::vector<ToolMenuButton::Row> AlignToolsWidget::rows() const { return rowsFrom(_getAlignToolActionList(), _onValue); }

// ---- FLIP

MirrorToolsWidget::MirrorToolsWidget(bool enabled, std::function<void(NVLayerMirror)> onValue, QWidget* parent)
    : ToolMenuButton({.labelKey = QStringLiteral("FLIP"), .glyph = IconFont::toolFlip, .maxPopoverHeight = 148}, enabled, parent),
      _onValue(std::move(onValue)) {}

// As with ALIGN, the rows carry no condition of their own, so only the button's state holds back a
// flip.
std::vector<ToolMirrorActionModel> MirrorToolsWidget::_getMirrorToolActionList() {
    return {
        menuRow(IconFont::toolFlip, "FLIP_HORIZONTALLY", NVLayerMirror::horizontal),
        menuRow(IconFont::flipVertical, "FLIP_VERTICALLY", NVLayerMirror::vertical),
    };
}

std::vector<ToolMenuButton::Row> MirrorToolsWidget::rows() const { return rowsFrom(_getMirrorToolActionList(), _onValue); }

// ---- text ALIGN

AlignTextWidget::AlignTextWidget(bool enabled, std::function<void(TextLayerToolBarAction)> onValue, QWidget* parent)
    : ToolMenuButton({QStringLiteral("ALIGN"), IconFont::textCenter, 128, ToolMenus::kBaseWidth, true, QSize(36, 24)},
                     enabled, parent),
      _onValue(std::move(onValue)) {}

// The values are text tool bar actions, not the NVLayerAlignment values of AlignToolsWidget, so
// the two menus need separate callbacks despite their shared caption. The rows stay enabled even
// when they are built for a disabled button.
std::vector<TextAlignActionModel> AlignTextWidget::_getAlignToolActionList() {
    return {
        menuRow(IconFont::textLeft, "TEXT_LEFT", TextLayerToolBarAction::alignLeft),
        menuRow(IconFont::textCenter, "TEXT_CENTER", TextLayerToolBarAction::alignCenter),
        menuRow(IconFont::textRight, "TEXT_RIGHT", TextLayerToolBarAction::alignRight),
    };
}

std::vector<ToolMenuButton::Row> AlignTextWidget::rows() const { return rowsFrom(_getAlignToolActionList(), _onValue); }
