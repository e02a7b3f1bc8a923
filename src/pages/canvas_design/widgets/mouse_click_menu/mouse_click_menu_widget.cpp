/*
 * Builds the menu's rows for the current board and turns a click on one into a command. An entry's
 * position ties everything together: the translation keys, the shortcut pieces and the list of
 * entries run in parallel, so a change to one needs the same change in the others. The state
 * object copies the full list, may shorten it at the end and says which entries are enabled; the
 * widget asks it once per row while building. A click then passes through onClickMenu, which sends
 * the command and hides the overlay.
 */
#include "pages/canvas_design/widgets/mouse_click_menu/mouse_click_menu_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/painting_board/painting_board.h"
#include "localization/string_ext.h"
#include "theme/theme_data.h"
#include "widgets/button/pressable.h"
#include "widgets/context_menu/context_menu_overlay.h"

// ---- labels and hints, by position in the full list

namespace {
// Translation keys by position in the full list; separators have none.
constexpr const char* kKeys[] = {"COPY", "PASTE", "DELETE", "", "PLACE_ON_TOP", "PLACE_ON_THE_NEXT_LEVEL",
                                 "PLACE_ON_THE_PREVIOUS_LAYER", "PLACED_AT_THE_BOTTOM", "", "GROUP", "UNGROUP", "",
                                 "LAYERING"};

// A position outside the table gives an empty string, as do the separators at 3, 8 and 11, so
// callers need one test for both.
QString keyAt(int position) {
    if (position < 0 || position >= int(std::size(kKeys))) return {};
    return QString::fromLatin1(kKeys[position]);
}
}  // namespace

// The emptiness test keeps separators and unknown positions from being looked up as translations.
QString MouseClickMenuExt::getName(int position) {
    const QString key = keyAt(position);
    return key.isEmpty() ? QString() : StringExt::localString(key);
}

// The pieces carry their own spaces and plus signs because the row sets them side by side without
// spacing: position 4 reads "Shift + Ctrl + ]". Separators and the last entry have no hint.
QStringList MouseClickMenuExt::getModifiers(int position) {
    const QString ctrl = QStringLiteral("Ctrl");
    const QString shift = QStringLiteral("Shift + ");
    switch (position) {
    case 0: return {ctrl, QStringLiteral(" + C")};
    case 1: return {ctrl, QStringLiteral(" + V")};
    case 2: return {QStringLiteral("Del")};
    case 4: return {shift, ctrl, QStringLiteral(" + ]")};
    case 5: return {ctrl, QStringLiteral(" + [")};
    case 6: return {ctrl, QStringLiteral(" + ]")};
    case 7: return {shift, ctrl, QStringLiteral(" + [")};
    case 9: return {ctrl, QStringLiteral(" + G")};
    case 10: return {shift, ctrl, QStringLiteral(" + G")};
    default: return {};
    }
}

// ---- MouseClickMenuWidgetState

const std::vector<MouseClickMenu>& MouseClickMenuWidgetState::allMenus() {
    using M = MouseClickMenu;
    // Must keep the order of kKeys and of the cases in getModifiers. Built at the first call and
    // kept, so the returned reference stays valid.
    static const std::vector<M> list{M::copy,      M::paste,   M::delete_,     M::line,  M::topLevel,
                                     M::nextLevel, M::upLevel, M::bottomLevel, M::line,  M::group,
                                     M::ungroup,   M::line,    M::pathToShape};
    return list;
}

// The entry has to go before its separator, since only then is the separator the last element.
// Without a text layer the 13 entries shrink to 11 and the list ends with ungroup.
MouseClickMenuWidgetState::MouseClickMenuWidgetState() : menus(allMenus()) {
    if (!pathToShape()) return;
    if (!menus.empty() && menus.back() == MouseClickMenu::pathToShape) menus.pop_back();
    if (!menus.empty() && menus.back() == MouseClickMenu::line) menus.pop_back();
}

// True means that the entry is to be left out, and that also holds without a board.
bool MouseClickMenuWidgetState::pathToShape() {
    PaintingBoard* board = Application::currentBoard();
    return !board || board->selectProvider->selectedLayers<TextLayer>().empty();
}

// The board is tested before it is read, so without one these tests answer false. Pasting depends
// on the copied layers and not on the selection.
bool MouseClickMenuWidgetState::getMenuEnable(MouseClickMenu entry) const {
    PaintingBoard* board = Application::currentBoard();
    const bool selected = board && board->selectProvider->isSelected();
    switch (entry) {
    case MouseClickMenu::copy:
    case MouseClickMenu::delete_:
    case MouseClickMenu::pathToShape: return selected;
    case MouseClickMenu::paste: return board && !board->clipBoardLayerDatas.empty();
    // One test serves both raising entries and another both lowering ones, so the two of a pair
    // are enabled or disabled together.
    case MouseClickMenu::topLevel:
    case MouseClickMenu::upLevel: return LayerMutatorOperation().selectLayersArrangeTop();
    case MouseClickMenu::nextLevel:
    case MouseClickMenu::bottomLevel: return LayerMutatorOperation().selectLayersArrangeBottom();
    case MouseClickMenu::group: return board && board->selectProvider->layerGroupEnable();
    case MouseClickMenu::ungroup: return board && board->selectProvider->layerUngroupEnable();
    case MouseClickMenu::line: return false;
    }
    return false;
}

// ---- MouseClickMenuWidget

namespace {

// The line is the widget's top border: of the 9 pixels, 4 are margin above it, 1 is the line and 4
// remain below.
QWidget* menuSeparator() {
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("menuLine"));
    line->setFixedHeight(9);
    line->setStyleSheet(QStringLiteral("#menuLine{border-top:1px solid #E5E6EB;margin-top:4px;}"));
    return line;
}

// The room kept between an entry's label and its shortcut.
constexpr int kHintGap = 24;

// A button laid out by its own row: as wide as its label, the gap and its shortcut, so that a long
// label widens the menu rather than running into the shortcut.
class EntryButton : public QPushButton {
public:
    // The button itself has no text, so its own hint would ignore the labels. The layout is read
    // unchecked: it must be installed before anything asks for the size.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
};

// The object name is the translation key, so a row can be found whatever language its label is
// shown in.
QPushButton* entryButton(int position, bool enabled) {
    auto* row = new EntryButton;
    row->setObjectName(keyAt(position));
    row->setFlat(true);
    row->setFixedHeight(32);
    row->setEnabled(enabled);
    row->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    row->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:4px;}"
                                      "QPushButton:hover:enabled{background:#F1F5F6;}"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(10, 0, 10, 0);
    h->setSpacing(0);
    const QColor color = enabled ? ThemeDataExtension::primaryTextColor() : ThemeDataExtension::primaryTextColor20();
    // HexArgb writes the alpha part as well, so a translucent colour stays translucent in the
    // style sheet.
    const QString style = QStringLiteral("color:%1;").arg(color.name(QColor::HexArgb));
    auto* label = new QLabel(MouseClickMenuExt::getName(position));
    label->setObjectName(QStringLiteral("menuLabel"));
    label->setFont(ButtonPaint::textFont(14));
    label->setStyleSheet(style);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(label);
    h->addSpacing(kHintGap);
    // The gap before this is the least distance; the stretch takes what room is left and pushes
    // the shortcut to the right edge.
    h->addStretch(1);
    for (const QString& piece : MouseClickMenuExt::getModifiers(position)) {
        auto* hint = new QLabel(piece);
        hint->setObjectName(QStringLiteral("menuHint"));
        hint->setFont(ButtonPaint::textFont(14, 400));
        hint->setStyleSheet(style);
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(hint);
    }
    return row;
}

}  // namespace

MouseClickMenuWidget::MouseClickMenuWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MouseClickMenuWidget"));
    setMinimumWidth(kMinWidth);
    // Looked up anew at each click, so replacing it later also redirects rows that are already
    // connected.
    post = [this](const UserInterfaceEvent& e) { EventDispatcher::dispatch(e, this); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the column grow to the width of the view; otherwise the shortcuts would not reach the
    // right edge of a wider menu.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("menuColumn"));
    column->setStyleSheet(QStringLiteral("#menuColumn{background:transparent;}"));
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const auto& all = MouseClickMenuWidgetState::allMenus();
    for (size_t i = 0; i < _state.menus.size(); ++i) {
        const MouseClickMenu m = _state.menus[i];
        // The list only loses entries at its end, so a position here is a position in the full list.
        const int position = int(i);
        // Labels and shortcuts are fetched by position, so an entry dropped from the middle would
        // give the rows after it the wrong ones.
        Q_ASSERT(all[i] == m);
        if (m == MouseClickMenu::line) {
            col->addWidget(menuSeparator());
            continue;
        }
        const bool enabled = _state.getMenuEnable(m);
        QPushButton* row = entryButton(position, enabled);
        if (enabled) connect(row, &QPushButton::clicked, this, [this, m] { onClickMenu(m); });
        col->addWidget(row);
    }
    scroll->setWidget(column);
    // As tall as its content.
    scroll->setMinimumSize(column->sizeHint());
    outer->addWidget(scroll);
}

void MouseClickMenuWidget::onClickMenu(MouseClickMenu entry) {
    switch (entry) {
    case MouseClickMenu::copy: post(CopyLayerEvent()); break;
    case MouseClickMenu::paste: post(PasteLayerEvent()); break;
    case MouseClickMenu::delete_: post(DeleteLayerEvent()); break;
    case MouseClickMenu::topLevel: post(ArrangeEvent(NVLayerArrange::arrangeTop)); break;
    case MouseClickMenu::nextLevel: post(ArrangeEvent(NVLayerArrange::arrangeDown)); break;
    case MouseClickMenu::upLevel: post(ArrangeEvent(NVLayerArrange::arrangeUp)); break;
    case MouseClickMenu::bottomLevel: post(ArrangeEvent(NVLayerArrange::arrangeBottom)); break;
    // Grouping and ungrouping go straight onto the bus, so a replaced `post` does not see them.
    case MouseClickMenu::group: eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::group); break;
    case MouseClickMenu::ungroup: eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::ungroup); break;
    case MouseClickMenu::pathToShape: post(TextToShapLayerEvent()); break;
    case MouseClickMenu::line: return;
    }
    // Comes after the command, which is dispatched with this widget as an argument; a separator
    // has returned before it.
    ContextMenuOverlay::of(this)->hide();
}

// The layout's hint does not take the minimum width into account: content 180 wide gives 240,
// content 300 wide gives 300.
QSize MouseClickMenuWidget::sizeHint() const {
    const QSize s = QWidget::sizeHint();
    return QSize(std::max(kMinWidth, s.width()), s.height());
}

void MouseClickMenuWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE5, 0xE6, 0xEB), 1));
    p.setBrush(Qt::white);
    // A pen one pixel wide is centred on its path. The half-pixel inset puts the border on whole
    // pixels inside the widget, from 0.5 to 239.5 at a width of 240.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
