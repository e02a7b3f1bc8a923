#include "core/event/event_dispatcher.h"

#include <QLoggingCategory>
#include <cxxabi.h>
#include <typeinfo>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/dispatch_table.h"
#include "core/graphic/layer/feature/nv_contour_offset_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "foundation/utils/public_util.h"

// The "event: ... runtimeType: ..." trace of every command; off unless the category is enabled.
Q_LOGGING_CATEGORY(lcDispatch, "penwick.dispatch", QtWarningMsg)

namespace {
QString className(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString out = QString::fromUtf8(status == 0 && name ? name : type.name());
    std::free(name);
    return out;
}

const DispatchTable& table() {
    static const DispatchTable rows = [] {
        DispatchTable t;
        addUserInterfaceRows(t);
        addHardwareRows(t);
        addCanvasRows(t);
        addLayerToolRows(t);
        addLayerOperationRows(t);
        return t;
    }();
    return rows;
}

// The contour-offset preview joins the board while its session is current.
void contourPreHandling(PaintingBoard* board, const UserInterfaceSession& current, const UserInterfaceSession& next) {
    auto* entering = dynamic_cast<const ContourOffsetSession*>(&next);
    auto* leaving = dynamic_cast<const ContourOffsetSession*>(&current);
    if (!board) return;
    if (entering && !leaving && entering->contourLayer) board->layerProvider->addLayer(entering->contourLayer, false);
    if (!entering && leaving && leaving->contourLayer) board->layerProvider->remove(leaving->contourLayer);
}
}  // namespace

void DispatchTable::addRow(const std::type_info& type, Row row) {
    // Two families handling one class would depend on the order of the register calls.
    if (!_rows.emplace(std::type_index(type), std::move(row)).second)
        qFatal("EventDispatcher: a second row for %s", qPrintable(className(type)));
}

const DispatchTable::Row* DispatchTable::find(const std::type_info& type) const {
    const auto it = _rows.find(std::type_index(type));
    return it == _rows.end() ? nullptr : &it->second;
}

namespace dispatch {
void repaint() { eventBus().fireNew<CanvasDirtyEvent>(); }

QObject* asyncContext() {
    static QObject* context = new QObject();
    return context;
}

bool isShape(const LayerPtr& l) { return dynamic_cast<const ShapeLayer*>(l.get()) != nullptr && !l->isTextLayer(); }
}  // namespace dispatch

bool EventDispatcher::_preHandleEvent(const UserInterfaceEvent& event) {
    if (typeid(event) != typeid(UserSessionEvent)) return true;
    const auto* e = static_cast<const UserSessionEvent*>(&event);
    Application* app = Application::instance();
    if (!app || !e->session) return false;
    PaintingBoard* board = app->paintingBoard();
    const UserInterfaceSession& current = app->sessionCategory();
    // 1. Leaving the pen: its preview goes, the drawn path stays, with the size and position that
    // the property inputs show once it is selected. What was picked before its first point is let
    // go, and its frame with it.
    if (auto* pen = dynamic_cast<const PenToolSession*>(&current); pen && board) {
        board->redrawOverLayer({});
        if (pen->previewLayer) board->layerProvider->removeLayerById(pen->previewLayer->id);
        if (pen->pathLayer) pen->pathLayer->updateProperties(Matrix4::identity());
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
    }
    // 2. The contour-offset preview.
    contourPreHandling(board, current, *e->session);
    // 3. Node editing needs a shape selected last.
    if (dynamic_cast<const LayerAnchorPointSession*>(e->session.get())) {
        return board && dispatch::isShape(board->selectProvider->lastLayer());
    }
    return true;
}

void EventDispatcher::fileImportCompleted(LocalFileType type) {
    if (type != LocalFileType::svg) return;
    dispatch::repaint();
    PublicUtil::Record record{{"behaviorCode", "FILE_IMPORT"}, {"behaviorType", 1}, {"imageType", 0}};
    PublicUtil::deviceRecording(record);
}

void EventDispatcher::dispatch(const UserInterfaceEvent& event, QWidget* context, const PointerEvent* pointerEvent) {
    const QString name = className(typeid(event));
    qCDebug(lcDispatch).noquote() << "event:" + QStringLiteral("Instance of '%1'").arg(name) + " runtimeType:" + name;
    if (!_preHandleEvent(event)) return;
    Application* app = Application::instance();
    if (!app) return;
    PaintingBoard* board = app->paintingBoard();
    const DispatchTable::Row* row = table().find(typeid(event));
    // A class without a row (notifications, TransformCanvasEvent, ...) only repaints a window
    // without a board.
    if (!row) {
        if (!board) dispatch::repaint();
        return;
    }
    if (row->needsBoard && !board) return dispatch::repaint();
    DispatchCall call{*app, board, context, pointerEvent};
    row->handler(event, call);
}
