/*
 * Turns tool bar clicks and typed values into commands for the board, and keeps the bar's fields
 * and buttons in step with the selection. Dirty events from the bus refill the five text fields
 * and refresh the buttons, whose enable rules are worked out afresh from the board and the current
 * session. Edits go the other way: a field's text is compared with the record in _toolProperty,
 * and a changed value is posted as a PropertyEvent. A visit to the colour widget is bracketed by
 * onOpenColorWidget and onCancelColorWidget, which share _pendingHistory. The bus subscription and
 * the session listener taken at start-up are given back in onClose.
 */
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/save/save_production_widget.h"

#include <QSet>
#include <QPalette>
#include <QScrollBar>
#include <cmath>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/common/size_unit.h"
#include "core/graphic/history/path_style_history.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_style_operation.h"
#include "core/painting_board/design_board.h"
#include "core/painting_board/output_board.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
#include "core/tool_handler/layer_handler.h"
#include "foundation/config/global_instance.h"
#include "foundation/extensions/number_extensions.h"
#include "foundation/log/log.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/string_util.h"
#include "localization/i18n_event.h"
#include "localization/string_ext.h"
#include "platform/debouncer.h"
#include "platform/window_manager.h"
#include "theme/theme_data.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// The text of a zero value in all five fields; twoDecimals returns it too, so a reset field and a
// measured zero read the same.
const QString kZero = QStringLiteral("0.00");

// The enumerator's value is the index into the table, so the names must stay in the enum's order.
// An action added to the enum needs its name here, or the lookup reads past the end.
QString actionName(LayerToolBarAction a) {
    static const char* names[] = {"create", "save",   "undo",  "redo",    "selectAll", "selectMove",
                                  "editPoint", "viewMode", "color", "offset", "mirror", "align",
                                  "arrange", "bool",   "size",  "rotate",  "location"};
    return QStringLiteral("LayerToolBarAction.") + QString::fromLatin1(names[int(a)]);
}

// Same scheme as actionName: the value indexes the list without a bounds check, so each caller
// must list the names of its enum completely and in order.
template <class E>
QString enumText(const char* type, E value, std::initializer_list<const char*> names) {
    return QString::fromLatin1(type) + u'.' + QString::fromLatin1(*(names.begin() + int(value)));
}

// The text's number, none when it is not one.
std::optional<double> number(const QString& text) { return NumberText::tryParseDouble(text); }

// A value as the fields show it, with two decimals; one that rounds to zero has no sign (a layer at
// the board's edge sits a hair beyond it after the view's moves).
QString twoDecimals(double value) {
    // The sign is judged after rounding: -0.004 becomes "-0.00" and is shown as "0.00", while
    // -0.006 stays "-0.01".
    const QString text = NumberText::fixed(value, 2);
    return text == QLatin1String("-0.00") ? kZero : text;
}

// Leading-zero clean-up that leaves a text it cannot read as it is.
QString normalised(const QString& text) {
    try {
        return StringUtil::filterFirstLeftNO0(text);
    } catch (const FormatError&) {
        // Callers test the text themselves afterwards, so a half-typed value must come back
        // unchanged instead of ending the input handler with an exception.
        return text;
    }
}

// A layer's own fill colour, else its stroke colour; a shape's are those of its path style.
std::optional<QColor> ownColor(const LayerData& layer) {
    // The path style comes first, fill before stroke. A shape whose path style has neither falls
    // through to the layer's own fields below.
    if (auto shape = dynamic_cast<const ShapeLayer*>(&layer)) {
        if (shape->pathStyle.fill) return shape->pathStyle.fill->toUiColor();
        if (shape->pathStyle.stroke) return shape->pathStyle.stroke->toUiColor();
    }
    if (layer.fillColor) return layer.fillColor;
    return layer.strokeColor;
}

// Wraps an angle into 0 up to, but not including, 360: 725 gives 5 and 360 gives 0.
double modulo360(double v) {
    double r = std::fmod(v, 360.0);
    // fmod keeps the sign of its first operand, so -30 stays -30 and needs a full turn added to
    // become 330.
    if (r < 0) r += 360.0;
    // A negative remainder too small to matter, such as -1e-20, rounds to exactly 360 when the
    // turn is added; it has to read as 0 to stay inside the range.
    return r == 360.0 ? 0.0 : r;
}

}  // namespace

// Maps an action to its flag. The switch has no default, so a compiler that warns about unhandled
// enumerators points here when an action is added.
bool ToolBarEnableState::enabled(LayerToolBarAction action) const {
    switch (action) {
    case LayerToolBarAction::create: return create;
    case LayerToolBarAction::save: return save;
    case LayerToolBarAction::undo: return undo;
    case LayerToolBarAction::redo: return redo;
    case LayerToolBarAction::selectAll: return selectAll;
    case LayerToolBarAction::selectMove: return selectMove;
    case LayerToolBarAction::editPoint: return editPoint;
    case LayerToolBarAction::viewMode: return viewMode;
    case LayerToolBarAction::color: return color;
    case LayerToolBarAction::offset: return offset;
    case LayerToolBarAction::mirror: return mirror;
    case LayerToolBarAction::align: return align;
    case LayerToolBarAction::arrange: return arrange;
    case LayerToolBarAction::bool_: return boolean;
    case LayerToolBarAction::size: return size;
    case LayerToolBarAction::rotate: return rotate;
    case LayerToolBarAction::location: return location;
    }
    // Reached by a value that is no listed enumerator; such an action counts as disabled.
    return false;
}

LayerToolBarController::LayerToolBarController(QObject* parent) : ScreenController(parent) {
    // Fills the list with every value from 0 to location, which therefore has to remain the last
    // enumerator, with no gaps before it.
    for (int i = 0; i <= int(LayerToolBarAction::location); ++i) _actions.push_back(LayerToolBarAction(i));
    _viewEntity = ToolInputButtonEntity{ViewModeType::fill, StringExt::localString(QStringLiteral("FILL_MODE"))};
}

// The waiting colour job captures this, so it must not outlive the controller, even if onClose was
// not called.
LayerToolBarController::~LayerToolBarController() { Debouncer::instance().cancel(QString::fromLatin1(kColorSelectTag)); }

void LayerToolBarController::onInit() {
    _resizeConnection = connect(&WindowManager::instance(), &WindowManager::windowResize, this,
                                &LayerToolBarController::onWindowResize);
    // The selected look of SELECT_MOVE and EDIT_POINTS and the pen's rule follow the session.
    if (Application* app = Application::instance()) {
        // The listener is held by the application, so it goes through a QPointer: if it fires
        // after the controller is gone it does nothing.
        QPointer<LayerToolBarController> self(this);
        _sessionListener = app->addSessionListener([self] {
            if (self) self->update({QString::fromLatin1(kRefreshId)});
        });
    }
    loadColors();
}

void LayerToolBarController::onReady() {
    // The handler captures a bare this; cancelling the subscription in onClose is what ends its
    // calls.
    _subscription = eventBus().onAny([this](const EventBus::Event& e) { onBusEvent(e); });
}

void LayerToolBarController::onClose() {
    _subscription.cancel();
    // A pick still waiting is dropped here, whereas onCancelColorWidget flushes it, so leaving the
    // colour widget has to come before closing for the pick to be applied.
    Debouncer::instance().cancel(QString::fromLatin1(kColorSelectTag));
    disconnect(_resizeConnection);
    // The application is looked up again instead of being kept, since it may have gone before the
    // controller. An id of 0 stands for no listener, and resetting it below keeps a second close
    // from removing it twice.
    if (Application* app = Application::instance(); app && _sessionListener) app->removeSessionListener(_sessionListener);
    _sessionListener = 0;
    _rowScroll.attach(nullptr);
}

void LayerToolBarController::onBusEvent(const EventBus::Event& e) {
    const BusEvent& event = *e;
    // typeid compares the exact dynamic type, so a class derived from one of these events would
    // not be matched.
    if (typeid(event) == typeid(CanvasDirtyEvent) || typeid(event) == typeid(LayerPropertyDirtyEvent)) {
        // The fields and their record are brought up to date before the refresh, so the rebuilt
        // widgets show the new values.
        _getSelectorData();
        update({QString::fromLatin1(kRefreshId)});
    } else if (typeid(event) == typeid(LayerToolBarActionEvent)) {
        // Just the action travels with the event, so onToolAction runs with its default arguments
        // on this path.
        onToolAction(static_cast<const LayerToolBarActionEvent&>(event).action);
    } else if (typeid(event) == typeid(LocaleChangeEvent)) {
        // The labels are looked up at each refresh.
        update({QString::fromLatin1(kRefreshId)});
    }
}

void LayerToolBarController::post(const UserInterfaceEvent& event) const {
    // A set dispatchCommand takes the command instead of the dispatcher, not in addition to it.
    if (dispatchCommand) dispatchCommand(event);
    else EventDispatcher::dispatch(event, _context);
}

// ---- board access ----

PaintingBoard* LayerToolBarController::board() const { return Application::currentBoard(); }

// A pen session counts as having no selection, even while the provider still holds selected
// layers. A true result also guarantees a board, which enableState relies on.
bool LayerToolBarController::hasSelection() const {
    PaintingBoard* b = board();
    return b && b->selectProvider->isSelected() && !isPenToolSession();
}

// ---- enable rules ----

bool LayerToolBarController::isPenToolSession() const {
    Application* app = Application::instance();
    return app && app->currentSessionType<PenToolSession>();
}

bool LayerToolBarController::toMakeEnable() const { return hasSelection(); }

bool LayerToolBarController::selectAllEnable() const {
    PaintingBoard* b = board();
    if (!b || isPenToolSession()) return false;
    // Feature layers do not count as design, so a board holding nothing else has nothing to
    // select.
    for (const LayerPtr& l : b->layerProvider->layers) {
        if (!isFeature(l)) return true;
    }
    return false;
}

bool LayerToolBarController::editPointEnable() const {
    PaintingBoard* b = board();
    return b && b->selectProvider->singleShapeLayerSelected() && !isPenToolSession();
}

bool LayerToolBarController::anySelectedTopLevel(const PaintingBoard& board,
                                                 const std::function<bool(const LayerData&)>& test) {
    // Each selected layer's top-level layer: the first one (paint order) whose subtree holds the
    // selected layer's ancestor id. Ancestor ids name top-level layers as a rule, so one pass over
    // the top-level list finds them; only an id it misses is searched for in the subtrees.
    QSet<QString> wanted;
    // A set, so many selected children of one folder cost a single lookup: three layers with
    // ancestor id "A" give just {"A"}.
    for (const LayerPtr& l : board.selectProvider->selected) {
        if (!l->ancestorId.isEmpty()) wanted.insert(l->ancestorId);
    }
    const LayerList& tops = board.layerProvider->layers;
    QSet<QString> missing = wanted;
    for (const LayerPtr& top : tops) {
        if (missing.isEmpty()) break;
        // remove reports whether the id was wanted and strikes it off at once, so a later layer
        // with the same id is not tested and the loop can stop as soon as nothing is missing.
        if (!missing.remove(top->id)) continue;
        if (test(*top)) return true;
    }
    // What is left are ids that name no top-level layer, such as that of a folder nested in
    // another one.
    for (const QString& id : std::as_const(missing)) {
        for (const LayerPtr& top : tops) {
            if (!top->findLayerById(id)) continue;
            if (test(*top)) return true;
            // The first top-level layer holding the id decides, even when its test failed; later
            // holders are not asked.
            break;
        }
    }
    return false;
}

bool LayerToolBarController::boolEnable() const {
    PaintingBoard* b = board();
    if (!b) return false;
    // Kinds of top-level layer that block combining: a folder with a bitmapPair, a line shape and
    // a drawn shape. One of them behind the selection is enough to turn the action off.
    const auto refusesCombine = [](const LayerData& top) {
        if (auto folder = dynamic_cast<const FolderLayer*>(&top); folder && folder->bitmapPair) return true;
        return dynamic_cast<const LineShapeLayer*>(&top) || dynamic_cast<const DrawShapeLayer*>(&top);
    };
    if (anySelectedTopLevel(*b, refusesCombine)) return false;
    const SelectProvider& selector = *b->selectProvider;
    return selector.isSelected() && selector.boolEnable() && !isPenToolSession();
}

// _viewStyle is set in any view other than fill, so colours cannot be changed while the board
// shows outlines.
bool LayerToolBarController::colorEnable() const { return !_viewStyle && !isPenToolSession(); }

bool LayerToolBarController::isMultipleSelectMode() const {
    PaintingBoard* b = board();
    return b && b->selectProvider->mode == SelectorMode::multiple;
}

bool LayerToolBarController::selectMoveActionSelect() const {
    Application* app = Application::instance();
    return app && app->currentSessionType<SelectToolSession>();
}

bool LayerToolBarController::editPointActionSelect() const {
    Application* app = Application::instance();
    return app && app->currentSessionType<LayerAnchorPointSession>();
}

// Computes all flags from the current state; nothing is cached, so a caller needs a new call after
// each change. The same pen test runs through the rules, which leaves selectMove as the one action
// still enabled during a pen session.
ToolBarEnableState LayerToolBarController::enableState() const {
    ToolBarEnableState s;
    s.pen = isPenToolSession();
    PaintingBoard* b = board();
    s.selection = hasSelection();
    // Saving stays enabled on an empty board; save itself checks for a design and answers with a
    // toast.
    s.create = s.save = !s.pen;
    s.undo = b && b->layerProvider->undoable() && !s.pen;
    s.redo = b && b->layerProvider->redoAble() && !s.pen;
    s.selectAll = selectAllEnable();
    s.selectMove = true;
    s.editPoint = editPointEnable();
    s.viewMode = s.selectAll;
    s.color = s.selection && colorEnable();
    s.offset = s.mirror = s.arrange = s.size = s.rotate = s.location = s.selection;
    // b needs no test of its own because s.selection is true only with a board. Aligning takes at
    // least two selected layers.
    s.align = s.selection && b->selectProvider->selected.size() > 1;
    s.boolean = boolEnable();
    s.make = toMakeEnable();
    s.selectMoveSelected = selectMoveActionSelect();
    s.editPointSelected = editPointActionSelect();
    return s;
}

bool LayerToolBarController::hasConfig(LayerToolBarAction action) const {
    return std::find(_actions.begin(), _actions.end(), action) != _actions.end();
}

// ---- actions ----

void LayerToolBarController::onToolAction(LayerToolBarAction action, const ToolActionArgs& args) {
    // Carries out the action without asking enableState, so the rules for buttons hold only where
    // the caller applies them. Actions that need a value are logged and then do nothing if their
    // argument is absent.
    Log::d(this, QStringLiteral("点击了图层顶部工具栏 ") + actionName(action));
    Application* app = Application::instance();
    switch (action) {
    case LayerToolBarAction::create: post(CreateCanvasBoardEvent()); break;
    case LayerToolBarAction::save: save(); break;
    case LayerToolBarAction::undo: undo(); break;
    case LayerToolBarAction::redo: post(RedoEvent()); break;
    case LayerToolBarAction::selectAll:
        if (app && board()) app->getLayerHandler().allFolderSelected();
        break;
    case LayerToolBarAction::selectMove:
        post(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
        break;
    case LayerToolBarAction::editPoint: post(UserSessionEvent(std::make_shared<LayerAnchorPointSession>())); break;
    case LayerToolBarAction::viewMode:
        if (!args.val) break;
        _viewEntity = *args.val;
        // An empty _viewStyle is the mark of the fill view, which colorEnable reads; any other
        // mode gets the outline style.
        if (_viewEntity.value == ViewModeType::fill) _viewStyle.reset();
        else _viewStyle = contourStyle();
        // The board shows the new view at once, not only at the next change.
        eventBus().fireNew<CanvasDirtyEvent>();
        break;
    case LayerToolBarAction::color:
        if (args.color) _onColorSelect(*args.color, args.needPop);
        break;
    case LayerToolBarAction::mirror:
        if (!args.mirror) break;
        Log::d(this, QStringLiteral("点击了 翻转 ") + enumText("NVLayerMirror", *args.mirror, {"horizontal", "vertical"}));
        // The popover that offered the choice is closed before the command goes out; the cases
        // below keep the same order.
        closeOpenPopover();
        post(MirrorEvent(*args.mirror));
        break;
    case LayerToolBarAction::align:
        if (!args.alignment) break;
        Log::d(this, QStringLiteral("点击了 对齐 ") +
                         enumText("NVLayerAlignment", *args.alignment,
                                  {"left", "right", "top", "bottom", "horizontalCenter", "verticalCenter"}));
        closeOpenPopover();
        post(AlignEvent(*args.alignment));
        break;
    case LayerToolBarAction::arrange:
        if (!args.arrange) break;
        Log::d(this, QStringLiteral("点击了 排列 ") +
                         enumText("NVLayerArrange", *args.arrange,
                                  {"arrangeTop", "arrangeBottom", "arrangeUp", "arrangeDown"}));
        closeOpenPopover();
        post(ArrangeEvent(*args.arrange));
        break;
    case LayerToolBarAction::bool_:
        if (!args.boolean) break;
        Log::d(this, QStringLiteral("点击了 合并（bool运算） ") +
                         enumText("NVLayerBoolean", *args.boolean,
                                  {"union", "intersect", "xor", "difference", "reverseDifference", "segmentation",
                                   "split", "removeCrossover"}));
        closeOpenPopover();
        post(BooleanEvent(*args.boolean));
        break;
    // Nothing is posted here: sizes, angles and positions are committed by the field handlers
    // further down, and the offset panel computes its own outline.
    case LayerToolBarAction::offset:
    case LayerToolBarAction::size:
    case LayerToolBarAction::rotate:
    case LayerToolBarAction::location: break;
    }
}

LayerToolBarController::SaveDialogOpener& LayerToolBarController::saveProductionOpener() {
    // One opener shared by all controllers and returned by reference, so assigning to it replaces
    // the dialog for every later save. An empty function makes save merely write a log line.
    static SaveDialogOpener opener = [](QWidget* context) { SaveProductionWidget::openForDesign(context); };
    return opener;
}

void LayerToolBarController::save() {
    PaintingBoard* b = board();
    // Feature layers are ignored as in selectAllEnable: a board with just those gets the toast
    // instead of the dialog.
    const bool hasDesign = b && std::any_of(b->layerProvider->layers.begin(), b->layerProvider->layers.end(),
                                            [](const LayerPtr& l) { return !isFeature(l); });
    if (!hasDesign) {
        EasyLoading::showToast(StringExt::localString(QStringLiteral("PLEASE_CREATE_AN_IMAGE_FIRST")));
        return;
    }
    if (const SaveDialogOpener& open = saveProductionOpener()) open(_context);
    else Log::d(this, QStringLiteral("save dialog not available yet, nothing opened"));
}

void LayerToolBarController::undo() {
    Application* app = Application::instance();
    if (!app) return;
    // Taken once, before any command is posted, because both the removal and the session switch
    // depend on the session as it was on entry.
    const bool pen = app->currentSessionType<PenToolSession>();
    if (pen) {
        // The cast relies on the pen test above. The path has to be read and removed before the
        // switch below, since it belongs to the session that the switch replaces.
        auto& session = static_cast<PenToolSession&>(app->sessionCategory());
        // The unfinished path goes without a record.
        if (session.pathLayer && board()) board()->layerProvider->remove(session.pathLayer);
    }
    if (pen || app->currentSessionType<TextEditSession>())
        post(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    // Posted last, so the undo runs after the request to return to the select tool.
    post(UndoEvent());
}

void LayerToolBarController::closeOpenPopover() {
    const QList<ModalRoute*> routes = ModalRoute::openRoutes();
    // Pops just the last open route; others beneath it stay open.
    if (!routes.isEmpty()) routes.back()->pop();
}

// ---- inputs ----

bool LayerToolBarController::isModifierShiftKey() const {
    Application* app = Application::instance();
    return app && app->isModifierShiftKey();
}

void LayerToolBarController::resetProperty() {
    for (TextEditingController* c : {&xController, &yController, &widthController, &heightController, &angleController})
        c->setText(kZero);
    _toolProperty = ToolProperty{};
}

// How many canvas units make one unit of the board's measure. With a reference 900 canvas units
// wide and a SizeUnitExt value of 300 the span is 3, so a layer 45 wide reads "15.00".
double LayerToolBarController::_getUnitSpan() const {
    PaintingBoard* b = board();
    if (!b) return 1;
    std::optional<QRectF> reference;
    // On an output board the cut pad's work layer is the reference, on other boards the board
    // layer. selectionTexts must choose the same one, or positions and scale would refer to
    // different rectangles.
    if (auto output = dynamic_cast<OutputBoard*>(b)) {
        if (output->cutPadWorkLayer) reference = output->cutPadWorkLayer->boundingBox();
    } else {
        reference = b->boardLayerBounds();
    }
    // A span of 1 shows raw canvas units and keeps _getCurrentConvertValue from dividing by zero.
    if (!reference || reference->width() <= 0) return 1;
    return reference->width() / SizeUnitExt::value(b->sizeUnit());
}

QString LayerToolBarController::_getCurrentConvertValue(double value) const {
    return twoDecimals(value / _getUnitSpan());
}

// The texts the fields should show for the selection, or none without a board or a property. It
// changes nothing, so it serves both the full refill and that of a single field.
std::optional<ToolProperty> LayerToolBarController::selectionTexts() const {
    PaintingBoard* b = board();
    if (!b) return std::nullopt;
    QPointF origin;
    if (auto output = dynamic_cast<OutputBoard*>(b)) {
        if (output->cutPadWorkLayer) origin = output->cutPadWorkLayer->boundingBox().value_or(QRectF()).topLeft();
    } else {
        origin = b->boardLayerBounds().value_or(QRectF()).topLeft();
    }
    const std::shared_ptr<LayerProperty> p = b->selectProvider->getSelectedLayerProperty(origin);
    if (!p) return std::nullopt;
    // Lengths and positions are divided by the unit span; the angle is not a length and is merely
    // rounded. Values the property lacks appear as zero.
    return ToolProperty{_getCurrentConvertValue(p->x.value_or(0)), _getCurrentConvertValue(p->y.value_or(0)),
                        _getCurrentConvertValue(p->width.value_or(0)), _getCurrentConvertValue(p->height.value_or(0)),
                        p->angle ? twoDecimals(*p->angle) : kZero};
}

void LayerToolBarController::_getSelectorData() {
    const std::optional<ToolProperty> p = selectionTexts();
    if (!p) return resetProperty();
    xController.setText(p->x);
    yController.setText(p->y);
    widthController.setText(p->width);
    heightController.setText(p->height);
    angleController.setText(p->angle);
    // The record takes exactly the texts put in the fields, so leaving a field nobody edited finds
    // no difference and posts nothing.
    _toolProperty = *p;
}

void LayerToolBarController::showValueInEffect(TextEditingController& field) {
    // Picks the record's member that matches the field, so one routine serves all five. Whatever
    // is not one of the first four is treated as the angle.
    QString ToolProperty::*text = &field == &xController       ? &ToolProperty::x
                                  : &field == &yController     ? &ToolProperty::y
                                  : &field == &widthController ? &ToolProperty::width
                                  : &field == &heightController ? &ToolProperty::height
                                                                : &ToolProperty::angle;
    // Read afresh from the design instead of from _toolProperty, which may hold typed text that
    // the design shows differently.
    const ToolProperty now = selectionTexts().value_or(ToolProperty{});
    field.setText(now.*text);
    _toolProperty.*text = now.*text;
}

void LayerToolBarController::onLeft(TextEditingController* field) {
    // Leaving a field is a click outside it: what changed is committed (after Escape nothing has).
    // Then it shows what the design has, also when nothing was committed (a field left empty).
    if (field == &xController || field == &yController) onLayerXYTapOutside();
    else if (field == &widthController || field == &heightController) onLayerWHTapOutside();
    else if (field == &angleController) onLayerAngleTapOutside();
    else return;
    // Without a selection the handler above has already reset all fields, so there is no design
    // value to show.
    if (hasSelection()) showValueInEffect(*field);
}

void LayerToolBarController::onAbandoned(TextEditingController* field) {
    // The field shows the design's value again, so leaving it afterwards has nothing to commit.
    if (field && hasSelection()) showValueInEffect(*field);
}

void LayerToolBarController::onChangeXY(bool isX) {
    TextEditingController& field = isX ? xController : yController;
    // Empty or unreadable text is left alone: neither the record nor the design changes.
    if (field.text().isEmpty()) return;
    const std::optional<double> n = number(field.text());
    if (!n) return;
    // Rounded before it is recorded and posted, so typing 3.456 commits 3.46.
    const double v = DoubleExt::toFixed(*n, 2);
    (isX ? _toolProperty.x : _toolProperty.y) = NumberText::shortest(v);
    Log::d(this, QStringLiteral("点击了 位置 ") + (isX ? QStringLiteral("X") : QStringLiteral("Y")) +
                     QStringLiteral("，值为: ") + NumberText::shortest(v));
    post(PropertyEvent(isX ? NVLayerProperty::x : NVLayerProperty::y, v));
}

void LayerToolBarController::onChangeWH(bool isWidth) {
    TextEditingController& field = isWidth ? widthController : heightController;
    if (field.text().isEmpty()) return;
    const std::optional<double> n = number(field.text());
    // Sizes have a floor of 0.01, so that a layer cannot be given a zero or negative extent:
    // typing 0 puts 0.01 in the field, the record and the command.
    if (n && *n < 0.01) {
        field.setText(QStringLiteral("0.01"));
        (isWidth ? _toolProperty.width : _toolProperty.height) = QStringLiteral("0.01");
    }
    const double v = number(field.text()).value_or(0.01);
    // The record holds what was committed, so a second click outside does not post it again.
    (isWidth ? _toolProperty.width : _toolProperty.height) = field.text();
    post(PropertyEvent(isWidth ? NVLayerProperty::width : NVLayerProperty::height, v));
}

void LayerToolBarController::onChangeAngle() {
    if (angleController.text().isEmpty()) return;
    // Rounded first, then wrapped: -90 is posted as 270 and 360 as 0.
    const double v = modulo360(DoubleExt::toFixed(number(angleController.text()).value_or(0), 2));
    // The record keeps the text as typed, not the wrapped value, because commitIfChanged compares
    // texts; "360" in the field would otherwise differ from a recorded "0" and be posted again.
    _toolProperty.angle = angleController.text();
    post(PropertyEvent(NVLayerProperty::angle, v));
}

void LayerToolBarController::commitIfChanged(TextEditingController& field, const QString& stored,
                                             const std::function<void()>& commit) {
    // Compares characters, not numbers, so "3" against "3.00" counts as a change. An empty field
    // never commits.
    if (!field.text().isEmpty() && field.text() != stored) commit();
}

void LayerToolBarController::onLayerXYTapOutside() {
    PaintingBoard* b = board();
    // With nothing selected there is no target for a value, so typed text is discarded and the
    // fields go back to zero.
    if (!b || !b->selectProvider->isSelected()) return resetProperty();
    // The stored text is the shortest form of the committed value ("3.0" for "3"): the same value
    // written another way was committed already (by the field's own click outside, say).
    const auto sameValue = [](const QString& text, const QString& stored) {
        const std::optional<double> a = number(text), b = number(stored);
        // The typed number is rounded as onChangeXY rounds it: 3.004 against a stored "3.0" counts
        // as the same and is not posted. If either text is no number the answer is false, and
        // commitIfChanged decides.
        return a && b && DoubleExt::toFixed(*a, 2) == *b;
    };
    if (!sameValue(xController.text(), _toolProperty.x))
        commitIfChanged(xController, _toolProperty.x, [this] { onChangeXY(true); });
    if (!sameValue(yController.text(), _toolProperty.y))
        commitIfChanged(yController, _toolProperty.y, [this] { onChangeXY(false); });
}

void LayerToolBarController::onLayerWHTapOutside() {
    PaintingBoard* b = board();
    if (!b || !b->selectProvider->isSelected()) return resetProperty();
    // Comparing texts is enough here, since onChangeWH records the field's text as it stands, not
    // a reformatted number.
    commitIfChanged(widthController, _toolProperty.width, [this] { onChangeWH(true); });
    commitIfChanged(heightController, _toolProperty.height, [this] { onChangeWH(false); });
}

void LayerToolBarController::onLayerAngleTapOutside() {
    PaintingBoard* b = board();
    if (!b || !b->selectProvider->isSelected()) return resetProperty();
    commitIfChanged(angleController, _toolProperty.angle, [this] { onChangeAngle(); });
}

void LayerToolBarController::onLayerLock() { post(PropertyEvent(NVLayerProperty::lock)); }

void LayerToolBarController::onSubmitted(TextEditingController* field) {
    // Return with no value to commit (the field emptied, or everything typed refused) leaves the
    // selection as it is, so the field shows its value again rather than staying blank.
    if (field == &xController || field == &yController) {
        // Cleaned before it is read, so the field shows the same text that is committed.
        field->setText(normalised(field->text()));
        if (!number(field->text())) return showValueInEffect(*field);
        onChangeXY(field == &xController);
    } else if (field == &widthController || field == &heightController) {
        field->setText(normalised(field->text()));
        if (field->text().isEmpty()) return showValueInEffect(*field);
        onChangeWH(field == &widthController);
    } else if (field == &angleController || !field) {
        // A null field stands for the angle as well, which is why this branch works on
        // angleController and not on the pointer.
        if (angleController.text().isEmpty()) return showValueInEffect(angleController);
        const double v = number(angleController.text()).value_or(0);
        // Return clamps where leaving the field wraps: -90 becomes 0 here but 270 there. A value
        // of 400 becomes "360", which onChangeAngle posts as 0.
        if (v < 0) angleController.setText(QStringLiteral("0"));
        else if (v >= 360) angleController.setText(QStringLiteral("360"));
        angleController.setText(normalised(angleController.text()));
        onChangeAngle();
    }
}

double LayerToolBarController::returnSystemAddAndMinus(const QString& text, ModifyType modify, NVLayerProperty property,
                                                       const std::function<void(double)>& callback, double defaultNum) {
    // Shift makes the step ten times as large, so the 0.1 used for positions becomes 1.
    const double step = isModifierShiftKey() ? defaultNum * 10 : defaultNum;
    double value = number(text).value_or(0);
    // A step of exactly 1 starts from the whole number below: 12.7 goes up to 13 and down to 11,
    // not to 13.7 and 11.7.
    if (step == 1) value = std::floor(value);
    double result = modify == ModifyType::down ? value - step : value + step;
    // Lets the angle run round: 359 up by 1 gives 0, and 0 down by 1 gives 359.
    if (property == NVLayerProperty::angle) result = modulo360(result);
    // The callback writes the field and posts the value, so both have happened by the time the
    // result is returned.
    if (callback) callback(result);
    return result;
}

void LayerToolBarController::onStep(ModifyType modify, TextEditingController* field) {
    if (field == &xController || field == &yController) {
        const bool isX = field == &xController;
        returnSystemAddAndMinus(field->text(), modify, isX ? NVLayerProperty::x : NVLayerProperty::y,
                                [this, field, isX](double r) {
                                    QString t = normalised(NumberText::shortest(r));
                                    // The arrows stop a position at zero: 0.05 down by 0.1 would
                                    // be -0.05, so "0.00" is shown and committed. This limit is
                                    // for stepping alone; a negative number typed into the field
                                    // is not held back by onChangeXY.
                                    if (DoubleExt::toFixed(number(t).value_or(0), 2) < 0) t = kZero;
                                    field->setText(t);
                                    onChangeXY(isX);
                                },
                                0.1);
    } else if (field == &widthController || field == &heightController) {
        const bool isWidth = field == &widthController;
        returnSystemAddAndMinus(field->text(), modify, isWidth ? NVLayerProperty::width : NVLayerProperty::height,
                                [this, field, isWidth](double r) {
                                    // No lower limit is needed here: stepping 0.01 down gives 0,
                                    // which onChangeWH raises to 0.01 again.
                                    field->setText(normalised(NumberText::shortest(r)));
                                    onChangeWH(isWidth);
                                },
                                0.01);
    } else {
        const double v = number(angleController.text()).value_or(0);
        // Brings the text into range before the step; 360.0 up by 1 then gives 361, which wraps to
        // 1.
        if (v < 0) angleController.setText(kZero);
        else if (v >= 360) angleController.setText(QStringLiteral("360.0"));
        // In multiple mode each step counts from zero, whatever the field showed: a step of 1 up
        // posts 1, and down posts 359.
        if (isMultipleSelectMode()) angleController.setText(kZero);
        returnSystemAddAndMinus(angleController.text(), modify, NVLayerProperty::angle, [this](double r) {
            angleController.setText(normalised(NumberText::shortest(r)));
            onChangeAngle();
        });
    }
}

// ---- colour ----

std::optional<QRgb> LayerToolBarController::getSelectLayerColor() const {
    // No colour is reported in an outline view or a pen session, matching the rule that disables
    // the colour action.
    if (!colorEnable()) return std::nullopt;
    const std::optional<QColor> c = LayerStyleOperation::getSelectedLayerColor();
    if (!c) return std::nullopt;
    return c->rgba();
}

QRgb LayerToolBarController::pickerInitialColor() const {
    PaintingBoard* b = board();
    const std::optional<QColor> c = b ? b->selectProvider->getSelectedPathStyleColor() : std::nullopt;
    // The picker needs some colour to start from, so a missing board or path style colour gives
    // the default.
    return c ? c->rgba() : kDefaultPickerColor;
}

std::shared_ptr<PathStyleHistory> LayerToolBarController::colorSnapshot() {
    // The cast gives null when there is no history or it is of another kind; both callers treat
    // that as nothing to record.
    return std::dynamic_pointer_cast<PathStyleHistory>(LayerStyleOperation::getSelectLayersColorOrPathStyleHistory(false));
}

void LayerToolBarController::onOpenColorWidget() {
    // The styles as they are before any pick. onCancelColorWidget pairs them with those at the
    // end, so this has to come before the session changes and colours are applied.
    _pendingHistory = colorSnapshot();
    post(UserSessionEvent(std::make_shared<LayerChangeColorSession>()));
}

void LayerToolBarController::onCancelColorWidget() {
    // A pick still waiting for its delay belongs to this visit: apply it before the snapshot.
    Debouncer::instance().flush(QString::fromLatin1(kColorSelectTag));
    post(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    // Without a first snapshot there is nothing to compare with; the return to the select tool has
    // been requested all the same.
    if (!_pendingHistory) return;
    const std::shared_ptr<PathStyleHistory> after = colorSnapshot();
    if (!after) {
        _pendingHistory.reset();
        return;
    }
    PaintingBoard* b = board();
    const LayerPtr first = b ? b->selectProvider->firstLayer() : nullptr;
    if (!first) return;
    // The visit is recorded only if the first selected layer has a colour of its own, and that
    // colour also becomes the most recent one.
    if (const std::optional<QColor> own = ownColor(*first)) {
        // One record spans the whole visit, from the styles at opening to those after the last
        // pick, however many colours were tried between.
        b->layerProvider->pushHistory(
            std::make_shared<PathStyleHistory>(_pendingHistory->originStyles, after->originStyles));
        addRecentColor(own->rgba());
    }
    _pendingHistory.reset();
}

void LayerToolBarController::_onColorSelect(QRgb color, bool needPop) {
    if (needPop) closeOpenPopover();
    // Picks in quick succession share one tag, so each replaces the waiting one and the last
    // colour is posted. The colour is captured by value because the job runs after this call has
    // returned.
    Debouncer::instance().debounce(QString::fromLatin1(kColorSelectTag), this,
                                   [this, color] { post(ColorEvent(color, true)); });
}

void LayerToolBarController::loadColors() {
    Preferences* prefs = GlobalInstance::instance().preferences();
    if (!prefs) return;
    const std::optional<QString> stored = prefs->getString(QString::fromLatin1(kRecentColorsKey));
    if (!stored) return;
    // Collected in a local list and moved over at the end, so the member is not replaced by a
    // half-read one.
    std::vector<QRgb> colors;
    for (const QString& item : stored->split(u',')) {
        bool ok = false;
        const uint v = item.toUInt(&ok, 16);
        // One unreadable item discards the whole list, including the items before it, and leaves
        // the recent colours empty.
        if (!ok) {
            Log::e(this, QStringLiteral("FormatException: Invalid radix-16 number: ") + item);
            _recentColors.clear();
            return;
        }
        // The stored text carries no alpha, so it is set to opaque: "ff0000" becomes 0xFFFF0000.
        colors.push_back(0xFF000000u | v);
    }
    _recentColors = std::move(colors);
}

void LayerToolBarController::addRecentColor(QRgb color) {
    // Removing an equal entry first moves a colour used again to the front instead of listing it
    // twice.
    std::erase(_recentColors, color);
    _recentColors.insert(_recentColors.begin(), color);
    // Each call adds at most one entry, so a single pop keeps a list that was within the limit
    // within it. The oldest colour goes.
    if (int(_recentColors.size()) > kMaxRecentColors) _recentColors.pop_back();
    saveColors();
}

void LayerToolBarController::saveColors() {
    Preferences* prefs = GlobalInstance::instance().preferences();
    if (!prefs) return;
    QStringList items;
    // The alpha byte is masked off and the rest padded to six hex digits, so pure blue is written
    // as "0000ff". This is the form loadColors reads back, with items joined by commas.
    for (QRgb c : _recentColors) items << QStringLiteral("%1").arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    prefs->setString(QString::fromLatin1(kRecentColorsKey), items.join(u','));
}

// ---- view mode ----

LayerOutlineStyle LayerToolBarController::contourStyle() {
    // The style of every view other than fill, built anew at each switch by onToolAction. Its
    // colours come from the light theme's data, and the stroke is 1 wide.
    const ThemeData& theme = kLightThemeData();
    LayerOutlineStyle s;
    s.width = 1.0;
    s.mode = PaintMode::outline;
    s.style = PaintingStyle::stroke;
    s.color = theme.primaryColorDark;
    s.secondaryColor = theme.palette().color(QPalette::PlaceholderText);
    return s;
}
