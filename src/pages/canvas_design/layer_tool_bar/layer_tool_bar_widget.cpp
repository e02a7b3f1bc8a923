/*
 * Builds the top tool bar as a horizontally scrolling row of tools beside a fixed MAKE button, and
 * keeps it in step with a controller shared through the controller registry. User input flows out
 * through callbacks into the controller. State flows back when refresh() takes one snapshot of the
 * enable rules and pushes it into the buttons, menus and input groups. The constructor depends on
 * its order: the controller must be found or created before the row is built, and the arrows and
 * MAKE must exist before the first refresh. Input groups start as empty placeholders that
 * refresh() swaps for real widgets.
 */
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>

#include "core/application/application.h"
#include "core/painting_board/painting_board.h"
#include "foundation/utils/string_util.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/layer_tool_bar/color_tools_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_offset_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_setting.h"
#include "pages/canvas_design/layer_tool_bar/tool_menu_widgets.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "widgets/button/pressable.h"
#include "widgets/tool_input_button/tool_input_button.h"
#include "pages/guide/app_guide.h"

namespace {

// One plain button. The key is both the translation key of the label and the button's object name,
// so the object name stays the same in any language.
struct ButtonRow {
    LayerToolBarAction action;
    const char* key;
    char16_t glyph;
};

// Table order is display order. The table is walked once to build the buttons and again on each
// refresh to update them, so an entry added here gets both.
const ButtonRow kFirstGroup[] = {
    {LayerToolBarAction::create, "NEW", IconFont::toolNew},
    {LayerToolBarAction::save, "SAVE", IconFont::toolSave},
    {LayerToolBarAction::undo, "UNDO", IconFont::toolUndo},
    {LayerToolBarAction::redo, "REDO", IconFont::toolRedo},
    {LayerToolBarAction::selectAll, "SELECT_ALL", IconFont::toolSelectAll},
    {LayerToolBarAction::selectMove, "SELECT_MOVE", IconFont::toolSelectMove},
    {LayerToolBarAction::editPoint, "EDIT_POINTS", IconFont::toolEditPoints},
};

// Display order of the menu buttons. An action added here also needs its own case in the switch of
// buildRow(), or it falls into the default and becomes a boolean menu.
const LayerToolBarAction kMenuGroup[] = {LayerToolBarAction::mirror, LayerToolBarAction::align,
                                         LayerToolBarAction::arrange, LayerToolBarAction::bool_};

// MAKE: the pill image, the icon and the white label; the grey image while disabled.
class MakeButton : public QPushButton {
public:
    explicit MakeButton(QWidget* parent = nullptr) : QPushButton(parent) {
        setObjectName(QStringLiteral("makeButton"));
        setFixedSize(LayerToolBarWidget::kMakeWidth, LayerToolBarWidget::kMakeHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        _icon.load(QStringLiteral(":/assets/svg/linggan.svg"));
    }

protected:
    // Draws the whole button without calling the base class, so the widget style adds no frame,
    // focus or pressed look of its own.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        const QString image = isEnabled() ? QStringLiteral(":/assets/images/material/to_make.png")
                                          : QStringLiteral(":/assets/images/material/disabled_to_make2.png");
        p.drawImage(rect(), QImage(image));
        QFont f = ButtonPaint::textFont(16);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        const int textWidth = QFontMetrics(f).horizontalAdvance(text());
        // Centres the icon, an 8 pixel gap and the text as one block. With a width of 160 and a
        // text of 48, the block is 80 wide, so the icon starts at 40 and the text at 72.
        const int left = (width() - (24 + 8 + textWidth)) / 2;
        _icon.render(&p, QRectF(left, (height() - 24) / 2.0, 24, 24));
        p.setPen(Qt::white);
        // The offset of 32 is the icon plus the gap, and the 2 extra pixels give the text a little
        // room so its last letter is not cut at the rectangle's edge.
        p.drawText(QRect(left + 32, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QSvgRenderer _icon;
};


}  // namespace

LayerToolBarWidget::LayerToolBarWidget(std::function<void()> onMake, QWidget* parent)
    : QWidget(parent), _onMake(std::move(onMake)) {
    setObjectName(QStringLiteral("layerToolBar"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    LayerToolSettingController::installBoardLayout();
    // The first build registers the controller; a later bar keeps the registered one.
    _controller = ControllerRegistry::instance().find<LayerToolBarController>();
    // Remembers who made the controller, since onInit() and onReady() further down must run once
    // for a new controller and not again for one taken from the registry.
    const bool created = !_controller;
    if (created) {
        _controller = new LayerToolBarController(this);
        ControllerRegistry::instance().put<LayerToolBarController>(_controller);
    }
    // Done for a reused controller too, so its dialogs and popovers open over the newest bar.
    _controller->setContext(this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _area = new ToolRowArea;
    _area->setObjectName(QStringLiteral("toolRowArea"));
    _area->setFrameShape(QFrame::NoFrame);
    // The row keeps its own size instead of being squeezed into the area; what does not fit
    // becomes the scroll range. This works together with the fixed size constraint set in
    // buildRow().
    _area->setWidgetResizable(false);
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setWidget(buildRow());
    _area->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal{height:3px;background:transparent;}"
                       "QScrollBar::handle:horizontal{background:#C9CDD4;border-radius:1px;}"
                       "QScrollBar::add-line,QScrollBar::sub-line{width:0;}"));
    // Mouse events between the controls arrive at the viewport, not at this widget, so dragging,
    // hovering and resizing are picked up through the filter.
    _area->viewport()->installEventFilter(this);
    outer->addWidget(_area, 1);
    outer->addSpacing(8);
    outer->addWidget(divider());
    // The MAKE area with its insets is the tour's step 4.
    _makeArea = new QWidget(this);
    _makeArea->setObjectName(QStringLiteral("makeGuideArea"));
    auto* makeRow = new QHBoxLayout(_makeArea);
    makeRow->setContentsMargins(16, 10, 16, 10);
    _make = new MakeButton;
    _make->setText(StringExt::localString(QStringLiteral("MAKE")));
    connect(_make, &QPushButton::clicked, this, [this] {
        if (_onMake) _onMake();
    });
    makeRow->addWidget(_make, 0, Qt::AlignVCenter);
    outer->addWidget(_makeArea);
    GuideCard makeCard;
    makeCard.index = 4;
    makeCard.cardTop = 40;
    makeCard.cardRight = 310;
    makeCard.cardHeight = 400;
    Showcase::put(AppGuide::makeGuideKey, _makeArea, makeCard);

    // The arrows' callbacks hold a guarded pointer and do nothing once the controller is gone.
    QPointer<LayerToolBarController> c(_controller);
    const QSize arrowBox(32, kHeight);
    // The distance is worked out at the click, so it follows the current width: an area 800 wide
    // scrolls by 800 - 64 = 736. The 64 pixels that stay in view equal the width of both arrow
    // boxes, 32 each.
    _leftArrow = new ToolRowArrow(
        QStringLiteral(":/assets/images/canvas/ic_topbar_left.png"), arrowBox,
        [this, c] { if (c) c->changeScrollPositionLeft(rowAreaWidth() - LayerToolBarController::kArrowScrollInset); },
        _area);
    _leftArrow->setObjectName(QStringLiteral("leftArrow"));
    _rightArrow = new ToolRowArrow(
        QStringLiteral(":/assets/images/canvas/ic_topbar_right.png"), arrowBox,
        [this, c] { if (c) c->changeScrollPositionRight(rowAreaWidth() - LayerToolBarController::kArrowScrollInset); },
        _area);
    _rightArrow->setObjectName(QStringLiteral("rightArrow"));
    // The arrows are siblings of the viewport, so moving onto one sends the viewport a Leave.
    // Filtering them as well lets their Enter switch the thumb back on.
    for (QWidget* arrow : {_leftArrow, _rightArrow}) arrow->installEventFilter(this);

    // Registered once the arrows and MAKE exist, because refresh() touches them, and before
    // onInit(), so an update requested there already has a bar to reach.
    _controller->registerRefresh(QString::fromLatin1(LayerToolBarController::kRefreshId), this, [this] { refresh(); });
    _controller->attachScrollController(_area->horizontalScrollBar());
    if (created) {
        _controller->onInit();
        _controller->onReady();
    }
    // Loads the field texts from the current selection. It runs for a reused controller as well,
    // which skipped the initialisation above.
    _controller->_getSelectorData();
    refresh();
}

// A controller is a child of the bar that created it and dies with that bar at the latest, so the
// registry entry must go first or it would dangle. A bar that merely reused the controller leaves
// the entry alone.
LayerToolBarWidget::~LayerToolBarWidget() {
    if (ControllerRegistry::instance().find<LayerToolBarController>() == _controller && _controller->parent() == this)
        ControllerRegistry::instance().remove<LayerToolBarController>();
}

QWidget* LayerToolBarWidget::divider() {
    auto* line = new QFrame;
    line->setFixedSize(1, 30);
    line->setStyleSheet(QStringLiteral("background:#E5E6EB;"));
    return line;
}

// Fills the row from left to right and records the widgets by action or property for the later
// refreshes. It reads _controller, so it must not be called before that is set. Tools the
// controller has no configuration for are not created and get no map entry, which the lookups and
// refresh() rely on.
QWidget* LayerToolBarWidget::buildRow() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("toolRow"));
    row->setAutoFillBackground(false);
    _rowLayout = new QHBoxLayout(row);
    _rowLayout->setContentsMargins(16, 2, 16, 2);
    _rowLayout->setSpacing(12);
    // Makes the row follow its contents' size hint by itself, so a longer label after a language
    // switch or a swapped input group changes the scroll range without further code.
    _rowLayout->setSizeConstraint(QLayout::SetFixedSize);
    LayerToolBarController* c = _controller;
    auto addButton = [&](const ButtonRow& r, bool acts) {
        if (!c->hasConfig(r.action)) return;
        PelCustomToolButton::Params p;
        p.icon = r.glyph;
        p.label = StringExt::localString(QString::fromLatin1(r.key));
        p.hoverStyle = true;
        const LayerToolBarAction action = r.action;
        if (acts) p.onPressed = [c, action] { c->onToolAction(action); };
        auto* b = new PelCustomToolButton(std::move(p));
        b->setObjectName(QString::fromLatin1(r.key));
        _buttons[action] = b;
        _rowLayout->addWidget(b, 0, Qt::AlignVCenter);
    };
    for (const ButtonRow& r : kFirstGroup) addButton(r, true);

    _rowLayout->addWidget(divider(), 0, Qt::AlignVCenter);
    _rowLayout->addWidget(new LayerToolSetting, 0, Qt::AlignVCenter);
    if (c->hasConfig(LayerToolBarAction::viewMode)) {
        // An empty widget that marks the position of the group. refreshInputs() looks up its index
        // in the layout and puts the real input there.
        _inputs[NVLayerProperty::viewMode].widget = new QWidget;
        _rowLayout->addWidget(_inputs[NVLayerProperty::viewMode].widget);
    }
    if (c->hasConfig(LayerToolBarAction::color)) {
        // The pieces of the colour tool keep a guarded pointer, and the first colour falls back to
        // the default when the controller has gone.
        QPointer<LayerToolBarController> guard(c);
        ColorToolsWidget::Params p;
        // Passed as a function rather than a value, so the picker can ask for the colour of the
        // selection at that moment instead of the one at build time.
        p.initialColor = [guard] { return guard ? guard->pickerInitialColor() : LayerToolBarController::kDefaultPickerColor; };
        p.onColor = [guard](QRgb color, bool needPop) {
            ToolActionArgs args;
            args.color = color;
            args.needPop = needPop;
            if (guard) guard->onToolAction(LayerToolBarAction::color, args);
        };
        p.onOpen = [guard] { if (guard) guard->onOpenColorWidget(); };
        p.onCancel = [guard] { if (guard) guard->onCancelColorWidget(); };
        _color = new ColorToolsWidget(std::move(p));
        _rowLayout->addWidget(_color, 0, Qt::AlignVCenter);
    }
    if (c->hasConfig(LayerToolBarAction::offset)) {
        _offset = new LayerOffsetWidget(c->enableState().offset);
        _rowLayout->addWidget(_offset, 0, Qt::AlignVCenter);
    }

    _rowLayout->addWidget(divider(), 0, Qt::AlignVCenter);
    // The enable state of these menus is set by refresh(), which runs at the end of the
    // constructor. Each callback fills just its own field of the arguments and leaves the other
    // choices empty.
    for (LayerToolBarAction action : kMenuGroup) {
        if (!c->hasConfig(action)) continue;
        QPointer<LayerToolBarController> guard(c);
        ToolMenuButton* menu = nullptr;
        switch (action) {
        case LayerToolBarAction::mirror:
            menu = new MirrorToolsWidget(false, [guard](NVLayerMirror v) {
                ToolActionArgs args;
                args.mirror = v;
                if (guard) guard->onToolAction(LayerToolBarAction::mirror, args);
            });
            break;
        case LayerToolBarAction::align:
            menu = new AlignToolsWidget(false, [guard](NVLayerAlignment v) {
                ToolActionArgs args;
                args.alignment = v;
                if (guard) guard->onToolAction(LayerToolBarAction::align, args);
            });
            break;
        case LayerToolBarAction::arrange:
            menu = new ArrangeToolsWidget(false, [guard](NVLayerArrange v) {
                ToolActionArgs args;
                args.arrange = v;
                if (guard) guard->onToolAction(LayerToolBarAction::arrange, args);
            });
            break;
        // Stands for the boolean menu, the one entry of kMenuGroup without a case of its own.
        default:
            menu = new BooleanToolsWidget(false, [guard](NVLayerBoolean v) {
                ToolActionArgs args;
                args.boolean = v;
                if (guard) guard->onToolAction(LayerToolBarAction::bool_, args);
            });
            break;
        }
        _menus[action] = menu;
        _rowLayout->addWidget(menu, 0, Qt::AlignVCenter);
    }

    // Two-field groups are filed under one property: width also covers height, and x also covers
    // y. makeInput(), refreshInputs() and input() must use the same keys, so asking for height or
    // y finds nothing.
    const std::pair<LayerToolBarAction, NVLayerProperty> groups[] = {
        {LayerToolBarAction::size, NVLayerProperty::width},
        {LayerToolBarAction::rotate, NVLayerProperty::angle},
        {LayerToolBarAction::location, NVLayerProperty::x},
    };
    for (const auto& [action, property] : groups) {
        _rowLayout->addWidget(divider(), 0, Qt::AlignVCenter);
        if (!c->hasConfig(action)) continue;
        _inputs[property].widget = new QWidget;
        _rowLayout->addWidget(_inputs[property].widget);
    }
    return row;
}

PelCustomToolButton* LayerToolBarWidget::toolButton(LayerToolBarAction action) const {
    auto it = _buttons.find(action);
    return it == _buttons.end() ? nullptr : it->second;
}

ToolMenuButton* LayerToolBarWidget::menuButton(LayerToolBarAction action) const {
    auto it = _menus.find(action);
    return it == _menus.end() ? nullptr : it->second;
}

// Gives null for a group that is not configured, and also while the plain placeholder is still in
// place, because the cast then fails.
ToolInputButton* LayerToolBarWidget::input(NVLayerProperty property) const {
    auto it = _inputs.find(property);
    return it == _inputs.end() ? nullptr : qobject_cast<ToolInputButton*>(it->second.widget);
}

int LayerToolBarWidget::rowAreaWidth() const { return _area->width(); }

// Builds a group for one property without a parent; the layout it is inserted into supplies one.
// The typed text lives in the controller's text controllers, not in the widget, so replacing a
// group does not take the text with it. A group's enabled state is fixed here, which is why a
// change of state means a new widget.
ToolInputButton* LayerToolBarWidget::makeInput(NVLayerProperty property, bool enabled) {
    LayerToolBarController* c = _controller;
    ToolInputButton::Params p;
    p.property = property;
    p.enabled = enabled;
    p.height = 52;
    // The group hands back the text controller of the field concerned, which is how the controller
    // tells width from height or x from y.
    p.onSubmitted = [c](TextEditingController* ctl) { c->onSubmitted(ctl); };
    p.onLeft = [c](TextEditingController* ctl) { c->onLeft(ctl); };
    p.onAbandoned = [c](TextEditingController* ctl) { c->onAbandoned(ctl); };
    // A disabled group gets no step callback at all.
    if (enabled) p.onStep = [c](ModifyType type, TextEditingController* ctl) { c->onStep(type, ctl); };
    switch (property) {
    case NVLayerProperty::width:
        p.title = StringExt::localString(QStringLiteral("SIZE"));
        p.firstLabel = QStringLiteral("W");
        p.secondLabel = QStringLiteral("H");
        p.first = &c->widthController;
        p.second = &c->heightController;
        p.formatters = StringUtil::inputNumAndSettingDigit();
        p.onTapOutside = [c](const PointerPress&) { c->onLayerWHTapOutside(); };
        p.onLock = [c] { c->onLayerLock(); };
        break;
    case NVLayerProperty::angle:
        p.title = StringExt::localString(QStringLiteral("ROTATE"));
        p.first = &c->angleController;
        // The angle passes its own pattern, which admits a minus sign besides digits and the
        // point.
        p.formatters = StringUtil::inputNumAndSettingDigit(QStringLiteral("[-0-9.]"));
        p.onTapOutside = [c](const PointerPress&) { c->onLayerAngleTapOutside(); };
        break;
    case NVLayerProperty::x:
        p.title = StringExt::localString(QStringLiteral("POSITION"));
        p.firstLabel = QStringLiteral("X");
        p.secondLabel = QStringLiteral("Y");
        p.first = &c->xController;
        p.second = &c->yController;
        p.formatters = StringUtil::inputNumAndSettingDigit();
        p.onTapOutside = [c](const PointerPress&) { c->onLayerXYTapOutside(); };
        break;
    case NVLayerProperty::viewMode: {
        p.title = StringExt::localString(QStringLiteral("VIEW_MODE"));
        p.value = c->viewEntity().label;
        p.viewMode = c->viewEntity();
        QPointer<LayerToolBarController> guard(c);
        // A disabled view-mode group gets no change callback, as with the steps above.
        if (enabled) {
            p.onViewModeChanged = [guard](const ToolInputButtonEntity& entity) {
                if (!guard) return;
                ToolActionArgs args;
                args.val = entity;
                guard->onToolAction(LayerToolBarAction::viewMode, args);
                // A changed view entity alters the signature in refreshInputs(), so this can
                // replace the very group whose callback is running. That is one reason the old
                // widget there is deleted later and not at once.
                guard->update({QString::fromLatin1(LayerToolBarController::kRefreshId)});
            };
        }
        break;
    }
    default: break;
    }
    auto* input = new ToolInputButton(std::move(p));
    return input;
}

// Rebuilds just the input groups whose look has changed. Everything that affects the look is
// joined into a signature and compared with the one from the last build. For example, an enabled
// size group with a locked ratio gives "1|L|Size" where SIZE translates to "Size"; unlocking gives
// "1||Size" and so a new widget. Anything new that makeInput() depends on must be added to the
// signature, or the group will go stale.
void LayerToolBarWidget::refreshInputs(const ToolBarEnableState& s) {
    PaintingBoard* board = Application::currentBoard();
    const bool locked = board && board->ratioLocked;
    const QString language = StringExt::localString(QStringLiteral("SIZE"));
    for (auto& [property, in] : _inputs) {
        bool enabled = false;
        QString extra;
        switch (property) {
        case NVLayerProperty::width: enabled = s.size; extra = locked ? QStringLiteral("L") : QString(); break;
        case NVLayerProperty::angle: enabled = s.rotate; break;
        case NVLayerProperty::x: enabled = s.location; break;
        case NVLayerProperty::viewMode:
            enabled = s.viewMode;
            extra = QString::number(int(_controller->viewEntity().value)) + _controller->viewEntity().label +
                    StringExt::localString(QStringLiteral("FILL_MODE"));
            break;
        default: break;
        }
        // Labels are part of the signature, so a language switch relabels the group.
        const QString signature = QString::number(enabled) + u'|' + extra + u'|' + language;
        // Refreshes also come from scrolling and hovering, so an unchanged group must be left
        // alone: replacing it would take the focus from a field being edited. The built flag makes
        // sure the placeholder is replaced on the first pass.
        if (in.built && in.signature == signature) continue;
        ToolInputButton* fresh = makeInput(property, enabled);
        // The index is read before the old item is taken out, and the new widget goes in at the
        // same place, so the order of the row holds.
        const int index = _rowLayout->indexOf(in.widget);
        QLayoutItem* old = _rowLayout->takeAt(index);
        _rowLayout->insertWidget(index, fresh, 0, Qt::AlignVCenter);
        // Taking an item from a layout hands over the item but does not remove its widget, so the
        // two are released separately.
        if (old) {
            if (QWidget* w = old->widget()) {
                // Until its deferred deletion the old widget is still a child of the row, so it is
                // hidden to keep it from showing over its successor.
                w->hide();
                w->deleteLater();
            }
            delete old;
        }
        in.widget = fresh;
        in.signature = signature;
        in.built = true;
    }
}

// Brings the whole bar up to date from a single snapshot, so all tools are judged by the same
// selection and board state. Labels are translated again each time, which lets a language switch
// take effect without rebuilding the buttons.
void LayerToolBarWidget::refresh() {
    const ToolBarEnableState s = _controller->enableState();
    auto setButton = [&](const ButtonRow& r, bool selected) {
        PelCustomToolButton* b = toolButton(r.action);
        if (!b) return;
        // Starts from the button's present parameters, so the icon, the hover style and the press
        // callback set in buildRow() survive.
        PelCustomToolButton::Params p = b->params();
        p.enabled = s.enabled(r.action);
        p.selected = selected;
        p.backgroundColor = selected ? kLightThemeData().primaryColorLight : QColor(Qt::transparent);
        p.label = StringExt::localString(QString::fromLatin1(r.key));
        b->setParams(std::move(p));
    };
    for (const ButtonRow& r : kFirstGroup) {
        // Of this group, just the move and the point-editing tool can appear selected; the others
        // are one-shot commands.
        const bool selected = (r.action == LayerToolBarAction::selectMove && s.selectMoveSelected) ||
                              (r.action == LayerToolBarAction::editPoint && s.editPointSelected);
        setButton(r, selected);
    }
    for (auto& [action, menu] : _menus) menu->setMenuEnabled(s.enabled(action));
    if (_offset) _offset->setOffsetEnabled(s.offset);
    // The selection's colour is looked up only while the tool is enabled; otherwise the tool is
    // given no colour.
    if (_color) _color->setState(s.color, s.color ? _controller->getSelectLayerColor() : std::nullopt);
    refreshInputs(s);
    _make->setEnabled(s.make);
    _make->setText(StringExt::localString(QStringLiteral("MAKE")));
    refreshArrows();
}

void LayerToolBarWidget::refreshArrows() {
    // Takes the scroll marker from the controller, so this must run again whenever the marker or
    // the size of the area changes.
    placeRowArrows(_leftArrow, _rightArrow, _area, _controller->scrollPosition());
    // The thin thumb shows only while the pointer is over the row or an arrow.
    _area->setHorizontalScrollBarPolicy(_controller->showScrollThumb() ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
}

// No layout manages the arrows lying over the scroll area, so they are placed again by hand after
// a resize.
void LayerToolBarWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    refreshArrows();
}

// Serves the viewport and both arrows. A left press on the viewport stores the pointer position
// and the scroll value, moves scroll relative to that pair, and a release ends the drag. Only the
// drag moves are consumed; other events go on to their widget.
bool LayerToolBarWidget::eventFilter(QObject* watched, QEvent* e) {
    // The row also scrolls by dragging it with the mouse (between its controls).
    if (watched == _area->viewport()) {
        // The cast comes before the event type is known, so m may be read only behind a test for a
        // mouse event type, as the conditions below do.
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            _dragFrom = {m->position().x(), double(_area->horizontalScrollBar()->value())};
        } else if (e->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton) && _dragFrom) {
            // Measured from the press and not from the last move, so rounding does not add up.
            // Pressed at 300 with the bar at 100 and dragged to 240, the value becomes 100 - (240
            // - 300) = 160. The scroll bar itself clamps values beyond its range.
            _area->horizontalScrollBar()->setValue(int(_dragFrom->second - (m->position().x() - _dragFrom->first)));
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            _dragFrom.reset();
        }
    }
    // Enter and Leave of the viewport or an arrow switch the thumb. Moving onto a button inside
    // the row sends the viewport no Leave, so the thumb stays on there.
    if (e->type() == QEvent::Enter) _controller->updateLeftBtn(true);
    else if (e->type() == QEvent::Leave) _controller->updateLeftBtn(false);
    else if (watched == _area->viewport() && e->type() == QEvent::Resize) refreshArrows();
    return QWidget::eventFilter(watched, e);
}
