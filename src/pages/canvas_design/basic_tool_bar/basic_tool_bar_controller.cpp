/*
 * Turns presses in the left tool bar into dispatched commands and session changes, and decides
 * which rows are lit. A press is stored in _current and posts a session event; the lit state is
 * not stored but worked out on request from the hover, _current and the application's session
 * type. Rows repaint only when asked to, so a change of hover or action is followed by a refresh.
 * The bus subscription and the bitmap handler are live between onInit and onClose. Both dialogs
 * are reached through static openers that can be replaced.
 */
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_controller.h"

#include <QWidget>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_tool_event.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "foundation/log/log.h"
#include "pages/ai/ai_drawing_view.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_view.h"
#include "widgets/modal_route/modal_route.h"

namespace {

QString actionName(LeftToolBarAction action) {
    switch (action) {
    case LeftToolBarAction::drawShapes: return QStringLiteral("drawShapes");
    case LeftToolBarAction::insertShapes: return QStringLiteral("insertShapes");
    case LeftToolBarAction::text: return QStringLiteral("text");
    case LeftToolBarAction::pen: return QStringLiteral("pen");
    case LeftToolBarAction::upload: return QStringLiteral("upload");
    case LeftToolBarAction::ai: return QStringLiteral("ai");
    }
    return {};
}

// These stems must match the asset file names, which differ from the names in actionName:
// drawShapes gives "draw_shape" and ai gives "ai_draw".
QString iconStem(LeftToolBarAction action) {
    switch (action) {
    case LeftToolBarAction::drawShapes: return QStringLiteral("draw_shape");
    case LeftToolBarAction::insertShapes: return QStringLiteral("insert_shape");
    case LeftToolBarAction::text: return QStringLiteral("text");
    case LeftToolBarAction::pen: return QStringLiteral("pen");
    case LeftToolBarAction::upload: return QStringLiteral("upload");
    case LeftToolBarAction::ai: return QStringLiteral("ai_draw");
    }
    return {};
}

// Answers false while there is no Application, so the lit state can be asked for at that time too.
template <class S>
bool inSession() {
    const Application* app = Application::instance();
    return app && app->currentSessionType<S>();
}

const QString kLogTag = QStringLiteral("BasicToolBarController");

}  // namespace

// Returns a reference to one process-wide function object, so assigning to it changes the dialog
// for every controller. An emptied opener is allowed: openRasterFileDialog tests it before the
// call.
BasicToolBarController::RasterDialogOpener& BasicToolBarController::rasterDialogOpener() {
    static RasterDialogOpener opener = [](QWidget* context, const QByteArray& bytes) {
        return MainImageConversionView::open(context, bytes);
    };
    return opener;
}

BasicToolBarController::AiDialogOpener& BasicToolBarController::aiDialogOpener() {
    static AiDialogOpener opener = [](QWidget* context) { return AiDrawingView::open(context); };
    return opener;
}

BasicToolBarController::BasicToolBarController(QObject* parent) : ScreenController(parent) {}

void BasicToolBarController::onInit() {
    _dirty = eventBus().on<ToolBarItemDirtyEvent>([this](const std::shared_ptr<const ToolBarItemDirtyEvent>& e) {
        // Compares the exact type, so an event of a derived class that arrives here does not
        // repaint the rows.
        if (typeid(*e) == typeid(ToolBarItemDirtyEvent)) refreshRows();
    });
    // Picked and dropped bitmaps reach whichever bar controller is registered at that time.
    LayerCommonOperation::setRasterFileHandler([](const QByteArray& bytes) {
        if (auto* c = ControllerRegistry::instance().find<BasicToolBarController>()) c->openRasterFileDialog(bytes);
        else Log::d(kLogTag, QStringLiteral("no left tool bar to open the image conversion dialog"));
    });
}

void BasicToolBarController::onClose() {
    // The subscribed lambda holds a raw this and must not run once the controller is gone.
    _dirty.cancel();
    LayerCommonOperation::setRasterFileHandler(nullptr);
}

void BasicToolBarController::refreshRows() { update({QString::fromLatin1(kItemRefreshId)}); }

void BasicToolBarController::post(const UserInterfaceEvent& event, QWidget* context) const {
    if (dispatchCommand) dispatchCommand(event, context);
    else EventDispatcher::dispatch(event, context);
}

void BasicToolBarController::onPressedWithAction(QWidget* context, LeftToolBarAction action) {
    Log::d(kLogTag, QStringLiteral("点击了左侧工具栏 ") + QStringLiteral("LeftToolBarAction.") + actionName(action));
    _current = action;
    std::shared_ptr<UserInterfaceSession> session;
    switch (action) {
    // Text posts its session itself and returns early, because the input command must follow the
    // session and both dirty events.
    case LeftToolBarAction::text:
        post(UserSessionEvent(std::make_shared<TextToolSession>()), context);
        eventBus().fireNew<DesignEditLayerTreeDirtyEvent>();
        eventBus().fireNew<DesignEditSecondToolBarDirtyEvent>();
        post(InputCanvasTextEvent(false), context);
        refreshRows();
        return;
    case LeftToolBarAction::pen: {
        auto pen = std::make_shared<PenToolSession>();
        pen->penState = DrawToolState();
        session = pen;
        break;
    }
    // The file command goes out before the UploadSession, which is posted at the end of the
    // method. That session lights the row and is what onRasterDialogClosed looks for.
    case LeftToolBarAction::upload:
        post(UploadFileEvent(), context);
        session = std::make_shared<UploadSession>();
        break;
    case LeftToolBarAction::drawShapes:
    case LeftToolBarAction::insertShapes:
    // These presses only go back to the select tool. A DrawShapeSession starts later, when a
    // button in the shape popup is pressed.
    case LeftToolBarAction::ai: session = std::make_shared<SelectToolSession>(SelectorTarget::folder); break;
    }
    // Refreshed before the post, since a session switch may rebuild the page and take the bar
    // away; no member is used after the post.
    refreshRows();
    post(UserSessionEvent(session), context);
}

// _current tells which popup the button belongs to, so it must still be set here. NVShape::hexagon
// is in both lists: after drawShapes it starts a DrawShapeSession, otherwise it posts a
// ShapeTemplateEvent.
void BasicToolBarController::onPressedFromShapeButtonWidget(QWidget* context, NVShape shape) {
    if (_current == LeftToolBarAction::drawShapes) post(UserSessionEvent(std::make_shared<DrawShapeSession>(shape)), context);
    else post(ShapeTemplateEvent(shape), context);
    _current.reset();
}

void BasicToolBarController::clearActionState() {
    _current.reset();
    refreshRows();
}

void BasicToolBarController::setHoverAction(LeftToolBarAction action, bool hovering) {
    if (hovering) _hover = action;
    else _hover.reset();
    // Leaving clears the hover whatever action is passed. This works between rows because Qt sends
    // the leave event before the enter event of the next widget.
    refreshRows();
}

bool BasicToolBarController::isCurrentlySelectedAction(LeftToolBarAction action) const {
    if (_hover == action) return true;
    switch (action) {
    case LeftToolBarAction::drawShapes:
        // _current lights the row while the popup is open; once a shape is chosen it is reset and
        // the DrawShapeSession takes over.
        return _current == LeftToolBarAction::drawShapes || inSession<DrawShapeSession>();
    case LeftToolBarAction::insertShapes: return _current == LeftToolBarAction::insertShapes;
    case LeftToolBarAction::text: return false;
    case LeftToolBarAction::pen: return inSession<PenToolSession>();
    case LeftToolBarAction::upload: return inSession<UploadSession>();
    case LeftToolBarAction::ai: return inSession<AiDrawingSession>();
    }
    return false;
}

// An unlit ai row gives ":/assets/svg/ic_basic_ai_draw_unselect.svg"; a lit one gives the same
// path without "_unselect".
QString BasicToolBarController::getLeftToolActionIcon(LeftToolBarAction action) const {
    const QString suffix = isCurrentlySelectedAction(action) ? QString() : QStringLiteral("_unselect");
    return QStringLiteral(":/assets/svg/ic_basic_") + iconStem(action) + suffix + QStringLiteral(".svg");
}

void BasicToolBarController::openRasterFileDialog(const QByteArray& bytes) {
    ModalRoute* route = nullptr;
    if (const RasterDialogOpener& open = rasterDialogOpener()) route = open(_context, bytes);
    if (!route) {
        // Without a dialog (none registered, or it could not open) the bitmap is dropped as if the
        // dialog had been closed at once.
        Log::d(kLogTag, QStringLiteral("image conversion dialog not available, %1 bytes not converted").arg(bytes.size()));
        onRasterDialogClosed();
        return;
    }
    // The route is its own context object and the callback is static, so closing the dialog is
    // handled even if this controller has gone by then.
    QObject::connect(route, &ModalRoute::popped, route, [] { onRasterDialogClosed(); });
}

void BasicToolBarController::onRasterDialogClosed() {
    Application* app = Application::instance();
    // If the user has moved on to another tool meanwhile, that session is left as it is.
    if (!app || !app->currentSessionType<UploadSession>()) return;
    app->setSessionCategory(std::make_shared<SelectToolSession>(SelectorTarget::folder));
    eventBus().fireNew<ToolBarItemDirtyEvent>();
}

void BasicToolBarController::openAiDialog() {
    const AiDialogOpener& open = aiDialogOpener();
    if (!open || !open(_context)) Log::d(kLogTag, QStringLiteral("AI drawing dialog not available, nothing opened"));
}
