/*
 * Keeps three number fields in step with the selected text layer and turns edits into property
 * commands. Values are loaded from the layer at the start and after a text attributes event. A
 * commit clamps the field, stores its text as the last known value and posts the command; that
 * stored text later tells an edit from an untouched field. The steppers write a new number into
 * the field and then take the same commit path. Alignment bypasses the fields and edits the layer
 * through a text operation.
 */
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"

#include <cmath>
#include <limits>

#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/select_provider.h"
#include "foundation/extensions/number_extensions.h"
#include "foundation/log/log.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/string_util.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// Text that does not parse gives the fallback, so each caller decides what bad input means.
double numberOr(const QString& text, double fallback) { return NumberText::tryParseDouble(text).value_or(fallback); }

QString oneDecimal(double v) { return NumberText::fixed(v, 1); }

QString actionName(TextLayerToolBarAction a) {
    switch (a) {
    case TextLayerToolBarAction::size: return QStringLiteral("size");
    case TextLayerToolBarAction::spacing: return QStringLiteral("spacing");
    case TextLayerToolBarAction::lineSpacing: return QStringLiteral("lineSpacing");
    case TextLayerToolBarAction::alignLeft: return QStringLiteral("alignLeft");
    case TextLayerToolBarAction::alignCenter: return QStringLiteral("alignCenter");
    case TextLayerToolBarAction::alignRight: return QStringLiteral("alignRight");
    }
    return {};
}

}  // namespace

LayerSubToolBarController::LayerSubToolBarController(QObject* parent) : ScreenController(parent) {}

// Cancels again for a controller destroyed without onClose(), as the event handler holds a bare
// this.
LayerSubToolBarController::~LayerSubToolBarController() { _subscription.cancel(); }

void LayerSubToolBarController::onInit() {
    getCurrentFontAttributes();
    // typeid compares the exact type, so an event class derived from ChangeTextAttributesEvent
    // would be passed over.
    _subscription = eventBus().onAny([this](const EventBus::Event& e) {
        if (typeid(*e) == typeid(ChangeTextAttributesEvent)) getCurrentFontAttributes();
    });
}

void LayerSubToolBarController::onClose() {
    _subscription.cancel();
    _rowScroll.attach(nullptr);
}

std::shared_ptr<TextLayer> LayerSubToolBarController::selectedText() const {
    PaintingBoard* board = Application::currentBoard();
    return board && board->selectProvider ? board->selectProvider->selectedTextLayer() : nullptr;
}

// Wider than selectedText(): a selected layer of another kind counts too, so the commit methods
// still have to look for a text themselves.
bool LayerSubToolBarController::anythingSelected() const {
    PaintingBoard* board = Application::currentBoard();
    return board && board->selectProvider && !board->selectProvider->selected.empty();
}

void LayerSubToolBarController::post(const UserInterfaceEvent& event) const {
    if (dispatchCommand) dispatchCommand(event);
    else EventDispatcher::dispatch(event, _context);
}

void LayerSubToolBarController::redrawFrame(const std::shared_ptr<TextLayer>& layer) const {
    if (PaintingBoard* board = Application::currentBoard(); board && layer) board->redrawOverLayer({layer});
}

void LayerSubToolBarController::getCurrentFontAttributes() {
    const std::shared_ptr<TextLayer> text = selectedText();
    if (!text) return;
    PaintingBoard* board = Application::currentBoard();
    // Field and stored value get the same string, so commitIfChanged() sees no edit until the user
    // types. The size is asked for at the board's current scale, or at 1 without a board. An unset
    // letter spacing shows as 0.0 and an unset line spacing as 1.0.
    _property.fontSize = oneDecimal(text->fontSize(board ? board->getScale() : 1));
    _property.wordSpace = oneDecimal(text->wordSpace.value_or(0));
    _property.lineSpace = oneDecimal(text->lineSpace.value_or(1));
    fontSizeController.setText(_property.fontSize);
    wordSpaceController.setText(_property.wordSpace);
    lineSpaceController.setText(_property.lineSpace);
    refresh();
}

void LayerSubToolBarController::changeFontSizeAttributes() {
    const std::shared_ptr<TextLayer> text = selectedText();
    if (!text) return;
    // Unreadable text counts as 0 here, so it ends as 1.0 just like 0.4 or a negative number.
    if (numberOr(fontSizeController.text(), 0) < 1) fontSizeController.setText(QStringLiteral("1.0"));
    double v = numberOr(fontSizeController.text(), 1);
    // The largest size whose outline still fits the board at zoom 1.
    const QRectF box = text->originBounds.value_or(QRectF());
    // Missing or empty bounds set no upper limit, which also keeps the division below from meeting
    // a zero side.
    if (box.width() > 0 && box.height() > 0) {
        // The tighter side decides. Bounds of 1000 x 200 give 64 * min(10.808, 54.04) = 691.712,
        // so a typed 900 is replaced by 692, the limit rounded up.
        const double max = 64 * std::min(kBoardExtent / box.width(), kBoardExtent / box.height());
        if (v > max) {
            v = std::ceil(max);
            fontSizeController.setText(NumberText::integer(qint64(v)));
        }
    }
    // Stored before the command is posted: should posting bring back an attributes event, the
    // values reloaded from the layer are the ones that stay.
    _property.fontSize = fontSizeController.text();
    post(PropertyEvent(NVLayerProperty::fontSize, v));
    refresh();
}

// Shared commit of both spacings. The field is clamped even when no text is selected, but storing
// and posting need one. A typed 72 becomes 50.0 and -80 becomes -50.0. The flag refreshFirst only
// sets whether the bar is refreshed before or after the board is redrawn.
void LayerSubToolBarController::commitSpacing(TextEditingController& field, QString& stored, NVLayerProperty property,
                                              bool refreshFirst) {
    const double typed = numberOr(field.text(), 0);
    if (typed < -kSpacingLimit) field.setText(oneDecimal(-kSpacingLimit));
    else if (typed > kSpacingLimit) field.setText(oneDecimal(kSpacingLimit));
    const std::shared_ptr<TextLayer> text = selectedText();
    if (!text) return;
    // Read again because the clamp may have rewritten the field; text that is no number is sent as
    // 0.
    const double v = numberOr(field.text(), 0);
    stored = field.text();
    post(PropertyEvent(property, v));
    if (refreshFirst) refresh();
    redrawFrame(text);
    if (!refreshFirst) refresh();
}

void LayerSubToolBarController::changeFontWordSpaceAttributes() {
    commitSpacing(wordSpaceController, _property.wordSpace, NVLayerProperty::fontSpace, false);
}

void LayerSubToolBarController::changeFontLineSpaceAttributes() {
    commitSpacing(lineSpaceController, _property.lineSpace, NVLayerProperty::fontLineSpace, true);
}

void LayerSubToolBarController::commitIfChanged(TextEditingController& field, const QString& stored,
                                                void (LayerSubToolBarController::*commit)()) {
    // An emptied field is left alone and not taken as 0. The comparison is of text, not of
    // numbers: 64 against a stored 64.0 counts as an edit and is committed.
    if (!anythingSelected() || field.text().isEmpty() || field.text() == stored) return;
    (this->*commit)();
}

void LayerSubToolBarController::onTextFontSizeTap() {
    commitIfChanged(fontSizeController, _property.fontSize, &LayerSubToolBarController::changeFontSizeAttributes);
}

void LayerSubToolBarController::onTextFontSpaceTap() {
    commitIfChanged(wordSpaceController, _property.wordSpace, &LayerSubToolBarController::changeFontWordSpaceAttributes);
}

void LayerSubToolBarController::onTextFontLineSpaceTap() {
    commitIfChanged(lineSpaceController, _property.lineSpace, &LayerSubToolBarController::changeFontLineSpaceAttributes);
}

std::optional<double> LayerSubToolBarController::returnSystemAddAndMinus(const QString& text, ModifyType direction,
                                                                         const std::function<void(double)>& onValue,
                                                                         std::optional<double> minValue,
                                                                         std::optional<double> maxValue) const {
    double v = numberOr(text, 0);
    const double step = isModifierShiftKey() ? 10 : 1;
    // Steps of 1 land on whole numbers: 12.7 goes up to 13 and down to 11, and -3.5 is floored to
    // -4 before it moves. With Shift the fraction stays, so 12.7 goes up to 22.7.
    if (step == 1) v = std::floor(v);
    if (direction == ModifyType::down) {
        // The limit is tested before the step, so a step may pass it: 45 with Shift gives 55, and
        // commitSpacing() then cuts it to 50.0. Without a given minimum, stepping down stops at 0.
        if (v <= minValue.value_or(0)) return std::nullopt;
        v -= step;
    } else {
        if (v >= maxValue.value_or(std::numeric_limits<double>::max())) return std::nullopt;
        v += step;
    }
    if (onValue) onValue(v);
    return v;
}

void LayerSubToolBarController::stepFontSize(ModifyType direction) {
    // Steps are ignored during a TextEditSession, the same state in which the bar builds its
    // fields disabled.
    if (isTextEditSession()) return;
    returnSystemAddAndMinus(fontSizeController.text(), direction, [this](double v) {
        double x = 0;
        try {
            // A conversion that throws leaves 0, and whatever is below 1 is written as 1.0. A step
            // down from 1 gives 0 and so puts 1.0 back.
            x = StringExt::toDoubleAsFixed(StringUtil::filterFirstLeftNO0(NumberText::shortest(v)), 2);
        } catch (const std::exception&) {
            x = 0;
        }
        fontSizeController.setText(x >= 1 ? NumberText::shortest(x) : QStringLiteral("1.0"));
        changeFontSizeAttributes();
    });
}

void LayerSubToolBarController::stepWordSpace(ModifyType direction) {
    if (isTextEditSession()) return;
    returnSystemAddAndMinus(
        wordSpaceController.text(), direction,
        [this](double v) {
            wordSpaceController.setText(oneDecimal(v));
            changeFontWordSpaceAttributes();
        },
        -kSpacingLimit, kSpacingLimit);
}

void LayerSubToolBarController::stepLineSpace(ModifyType direction) {
    if (isTextEditSession()) return;
    returnSystemAddAndMinus(
        lineSpaceController.text(), direction,
        [this](double v) {
            lineSpaceController.setText(oneDecimal(v));
            changeFontLineSpaceAttributes();
        },
        -kSpacingLimit, kSpacingLimit);
}

bool LayerSubToolBarController::isModifierShiftKey() const {
    Application* app = Application::instance();
    // Without an application instance Shift counts as not held, so steps stay at 1.
    return app && app->isModifierShiftKey();
}

bool LayerSubToolBarController::isTextEditSession() const {
    Application* app = Application::instance();
    return app && app->currentSessionType<TextEditSession>();
}

void LayerSubToolBarController::onAlignPressed(TextLayerToolBarAction action) {
    Log::d(this, QStringLiteral("点击了 对齐 ") + actionName(action));
    const QList<ModalRoute*> routes = ModalRoute::openRoutes();
    // Pops the last route in the list, whichever it is, before the text changes. With none open,
    // only the alignment runs.
    if (!routes.isEmpty()) routes.back()->pop();
    changeTextAlign(action);
}

void LayerSubToolBarController::changeTextAlign(TextLayerToolBarAction action) {
    // Left is the default, so an action that is neither alignCenter nor alignRight aligns left.
    LayerTextAlign align = LayerTextAlign::Left;
    if (action == TextLayerToolBarAction::alignCenter) align = LayerTextAlign::Center;
    else if (action == TextLayerToolBarAction::alignRight) align = LayerTextAlign::Right;
    const std::shared_ptr<TextLayer> text = selectedText();
    // An unset alignment counts as left, so choosing left for such a text starts no edit.
    if (!text || text->align.value_or(LayerTextAlign::Left) == align) return;
    LayerTextOperation::editTexts({text}, [align](TextLayer& t) { return t.changeTextAlign(align); });
    redrawFrame(text);
    refresh();
}

void LayerSubToolBarController::onTextLayerToolPressed(TextLayerToolBarAction action) {
    Log::d(this, QStringLiteral("点击了字体编辑工具栏 ") + actionName(action));
}
