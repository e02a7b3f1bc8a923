#include "core/event/event_dispatcher.h"

#include <QLoggingCategory>
#include <QTimer>
#include <cxxabi.h>
#include <typeinfo>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/hardware_event.h"
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_align_operation.h"
#include "core/graphic/operation/layer_boolean_operation.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/graphic/operation/layer_shape_operation.h"
#include "core/graphic/operation/layer_style_operation.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/utils/event_utils.h"
#include "foundation/utils/public_util.h"
#include "platform/pointer_event.h"
#include "core/graphic/history/delete_history.h"
#include "core/graphic/layer/feature/nv_contour_offset_layer.h"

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

// Context of the delayed and asynchronous steps; lives as long as the process.
QObject* dispatchContext() {
    static QObject* context = new QObject();
    return context;
}

template <class E>
const E* as(const UserInterfaceEvent& event) {
    return typeid(event) == typeid(E) ? static_cast<const E*>(&event) : nullptr;
}

void repaint() { eventBus().fireNew<CanvasDirtyEvent>(); }

// A shape whose nodes can be edited: texts are shapes of their outline, but not editable ones.
bool isShape(const LayerPtr& l) { return dynamic_cast<const ShapeLayer*>(l.get()) != nullptr && !l->isTextLayer(); }


// Leaves the pen tool before a board change: its preview goes, the select tool comes back.
void leavePenSession(Application& app) {
    auto pen = std::dynamic_pointer_cast<PenToolSession>(app.sessionPtr());
    if (!pen) return;
    if (PaintingBoard* board = app.paintingBoard(); board && pen->previewLayer)
        board->layerProvider->removeLayerById(pen->previewLayer->id);
    pen->pathLayer.reset();
    pen->previewLayer.reset();
    app.setSessionCategory(std::make_shared<SelectToolSession>(SelectorTarget::folder));
}

// Fresh copies of the selection for every board, each scaled to its board's zoom.
void copyToClipboards(Application& app) {
    PaintingBoard* current = app.paintingBoard();
    if (!current || !current->selectProvider->isSelected()) return;
    const QString currentId = current->id;
    const double zoom = current->getScale();
    const LayerList selected = current->selectProvider->selected;
    for (const auto& board : app.getBoards()) {
        LayerList copies = LayerCommonOperation().doCopyLayer(selected);
        GroupLayer measure;
        measure.children = copies;
        const std::optional<QRectF> bounds = measure.boundingBox();
        measure.children.clear();
        if (bounds) app.lastMousePosition = bounds->topLeft();
        if (board->id == currentId) {
            board->clipBoardLayerDatas = std::move(copies);
            continue;
        }
        const double factor = board->getScale() / zoom;
        for (const LayerPtr& copy : copies) copy->transform(Matrix4::scaling(factor, factor));
        board->clipBoardLayerDatas = std::move(copies);
        if (bounds) board->gestureProvider->mousePos = bounds->topLeft();
    }
}

// Removes the selection with one delete record per layer: top-level layers leave the list, layers
// inside containers stay there with their deleted flag set.
void cutSelection(PaintingBoard& board) {
    LayerProvider& provider = *board.layerProvider;
    const LayerList selected = board.selectProvider->selected;
    provider.removeWhere(
        [&](const LayerPtr& l) { return std::find(selected.begin(), selected.end(), l) != selected.end(); }, true);
    for (const LayerPtr& l : selected) {
        if (isTopLevel(*l) || l->layerHelper.deleted) continue;
        l->layerHelper.deleted = true;
        provider.deletedIds.insert(l->id);
        provider.pushHistory(std::make_shared<DeleteHistory>(LayerList{l}));
    }
    board.selectProvider->replaceAllLayers({});
    board.redrawOverLayer({});
}

void showContextMenu(const PointerEvent& pointer) {
    bool show = false;
    if (pointer.buttons == PointerEvent::kSecondaryButton) {
        show = true;
    } else if (pointer.buttons == PointerEvent::kPrimaryButton) {
        repaint();
    }
    eventBus().fireNew<MouseMenuDirtyEvent>(show, pointer.localPosition);
}

void wheel(const MouseWheelEvent& event, const PointerEvent& pointer) {
    const double dy = pointer.scrollDelta->y();
    LayerTransformOperation operation;
    if (event.action == MouseWheelAction::zoom) {
        const ZoomAction action = dy > 0 ? ZoomAction::zoomIn : ZoomAction::zoomOut;
        const auto step = EventUtils::zoomByAction(action, 0.01);
        if (!operation.zoomActionEnable(action)) return;
        operation.canvasTransform(step->matrix.value_or(Matrix4()), QPointF(0, 0));
        eventBus().fireNew<CanvasPanZoomDirtyEvent>();
        repaint();
        return;
    }
    operation.translateCanvasByAxis(Qt::Vertical, pointer.localPosition, -dy / 10);
    eventBus().fireNew<RefreshCustomTextEvent>();
}

void contourOffset(Application& app, const PathContourOffsetEvent& event, QWidget* context) {
    auto session = std::dynamic_pointer_cast<ContourOffsetSession>(app.sessionPtr());
    PaintingBoard* board = app.paintingBoard();
    if (!session || !board) return;
    if (!event.apply) {
        QPointer<QWidget> ctx(context);
        const bool hasContext = context != nullptr;
        board->layerProvider->parseSinglePathSvg(event.svg)
            .then(dispatchContext(), [session, ctx, hasContext](const LayerPtr& result) {
                Application* app = Application::instance();
                if (!app || app->sessionPtr() != session) return;
                auto shape = std::dynamic_pointer_cast<ShapeLayer>(result);
                if (!shape || !session->contourLayer) return;
                NvContourOffsetLayer& contour = *session->contourLayer;
                contour.contourPath = shape->path;
                const QRectF tight = shape->path.tightBounds();
                if (hasContext && ctx) {
                    const double r = 1 / ctx->devicePixelRatioF();
                    contour.transform(LayerMixin::effectiveTransform(Matrix4::scaling(r, r), tight.center()));
                }
                PaintingBoard* now = app->paintingBoard();
                const QRectF target = now ? LayerMixin::computeBounds(now->selectProvider->selected) : QRectF();
                const QPointF d = target.center() - tight.center();
                contour.transform(Matrix4::translation(d.x(), d.y()));
                repaint();
            })
            .onFailed(dispatchContext(), [] {});
        return;
    }
    if (!session->contourLayer) return;
    std::shared_ptr<ShapeLayer> shape = session->contourLayer->toShapeLayer();
    if (!shape) return;
    LayerProvider& provider = *board->layerProvider;
    const int index = provider.gridLayerIndex();
    provider.insert(index < 0 ? 0 : index + 1, shape, true);
    LayerList selection = board->selectProvider->selected;
    selection.push_back(shape);
    board->selectProvider->mode = SelectorMode::multiple;
    board->selectProvider->replaceAllLayers(selection);
    board->redrawOverLayer(board->selectProvider->selected);
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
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

bool EventDispatcher::_preHandleEvent(const UserInterfaceEvent& event) {
    const auto* e = as<UserSessionEvent>(event);
    if (!e) return true;
    Application* app = Application::instance();
    if (!app || !e->session) return false;
    PaintingBoard* board = app->paintingBoard();
    const UserInterfaceSession& current = app->sessionCategory();
    // 1. Leaving the pen: its preview goes, the drawn path stays.
    if (auto* pen = dynamic_cast<const PenToolSession*>(&current); pen && board) {
        board->selectProvider->resetSelectedPath();
        if (pen->previewLayer) board->layerProvider->removeLayerById(pen->previewLayer->id);
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
    }
    // 2. The contour-offset preview.
    contourPreHandling(board, current, *e->session);
    // 3. Node editing needs a shape selected last.
    if (dynamic_cast<const LayerAnchorPointSession*>(e->session.get())) {
        return board && isShape(board->selectProvider->lastLayer());
    }
    return true;
}

void EventDispatcher::fileImportCompleted(LocalFileType type) {
    if (type != LocalFileType::svg) return;
    repaint();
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

    if (const auto* e = as<UserSessionEvent>(event)) {
        e->session->reset();
        app->setSessionCategory(e->session);
        board = app->paintingBoard();
        if (!board) return repaint();
        SelectProvider& selector = *board->selectProvider;
        const UserInterfaceSession& session = *e->session;
        if (dynamic_cast<const LayerAnchorPointSession*>(&session)) {
            selector.setTarget(SelectorTarget::path, false);
            if (const LayerPtr last = selector.lastLayer(); isShape(last)) {
                board->redrawOverLayer({last});
                return;
            }
        } else if (auto* select = dynamic_cast<const SelectToolSession*>(&session)) {
            selector.setTarget(select->target, false);
            const LayerList& layers = board->layerProvider->layers;
            if (!layers.empty() && dynamic_cast<const NVAnchorPointOverlayer*>(layers.back().get())) {
                board->redrawOverLayer(selector.selected);
                return;
            }
        } else if (dynamic_cast<const DrawShapeSession*>(&session)) {
            selector.resetSelectedPath();
        }
        return repaint();
    }

    if (as<UploadFileEvent>(event)) {
        QTimer::singleShot(kUploadDelayMs, dispatchContext(), [] {
            LayerCommonOperation().importLocalFile().then(dispatchContext(), &EventDispatcher::fileImportCompleted);
        });
        return;
    }
    if (const auto* e = as<ShapeTemplateEvent>(event)) {
        if (!app->isSelectSession()) return;
        LayerShapeOperation().insertBasicShapeLayer(e->shape).then(dispatchContext(), [] { repaint(); });
        return;
    }
    if (const auto* e = as<ColorEvent>(event)) {
        LayerStyleOperation().updatePathStyleColor(e->color, e->shouldFillColor);
        repaint();
        eventBus().fireNew<LayerPropertyDirtyEvent>();
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::clearCaches);
        return;
    }
    if (as<LayerToolBarActionEvent>(event) || as<CommonToolBarEvent>(event) || as<LayerTreeDirtyEvent>(event) ||
        as<CanvasDirtyEvent>(event)) {
        if (const auto* e = as<LayerToolBarActionEvent>(event)) eventBus().fireNew<LayerToolBarActionEvent>(*e);
        else if (const auto* c = as<CommonToolBarEvent>(event)) eventBus().fireNew<CommonToolBarEvent>(*c);
        else if (const auto* t = as<LayerTreeDirtyEvent>(event)) eventBus().fireNew<LayerTreeDirtyEvent>(*t);
        else repaint();
        return;
    }
    if (const auto* e = as<MouseClickDownEvent>(event)) {
        (void)e;
        if (pointerEvent) showContextMenu(*pointerEvent);
        return;
    }
    if (const auto* e = as<MouseWheelEvent>(event)) {
        if (pointerEvent && pointerEvent->isScroll()) wheel(*e, *pointerEvent);
        return;
    }
    if (as<KeyboardResetEvent>(event)) {
        if (dynamic_cast<const CanvasDragSession*>(&app->sessionCategory()))
            app->setSessionCategory(std::make_shared<SelectToolSession>(SelectorTarget::folder));
        return repaint();
    }
    if (as<CreateCanvasBoardEvent>(event) || as<DeleteCanvasBoardEvent>(event) || as<ChangeCanvasBoardEvent>(event)) {
        if (as<CreateCanvasBoardEvent>(event)) {
            app->createPaintingBoard<DesignBoard>();
        } else if (const auto* d = as<DeleteCanvasBoardEvent>(event)) {
            leavePenSession(*app);
            app->deleteCanvasBoardById(d->id);
        } else if (const auto* c = as<ChangeCanvasBoardEvent>(event)) {
            leavePenSession(*app);
            app->changeCanvasBoardById(c->id);
        }
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
        eventBus().fireNew<DesignEditDirtyEvent>();
        eventBus().fireNew<LayerPropertyDirtyEvent>();
        return;
    }
    if (const auto* e = as<PushSvgsLayerEvent>(event)) {
        if (board) board->layerProvider->addLayerFromSvgs(e->svgs).then(dispatchContext(), [] { repaint(); });
        return;
    }
    if (const auto* e = as<PushSvgAndBitmapLayerEvent>(event)) {
        if (board)
            board->layerProvider->addLayerFromSvgAndBitmap(e->svg, e->bitmap)
                .then(dispatchContext(), [] { repaint(); })
                .onFailed(dispatchContext(), [] {});
        return;
    }
    if (const auto* e = as<PathContourOffsetEvent>(event)) {
        if (dynamic_cast<const ContourOffsetSession*>(&app->sessionCategory())) contourOffset(*app, *e, context);
        return;
    }
    if (const auto* e = as<InputCanvasTextEvent>(event)) {
        QWidget* ctx = context ? context : app->context();
        const QPointF position = e->atPointer && pointerEvent ? pointerEvent->localPosition : QPointF(0, 0);
        LayerTextOperation text;
        if (std::shared_ptr<TextLayer> layer = text.drawText(text.textDefaultData(ctx, position)); layer && board) {
            board->selectProvider->replaceAllLayers({layer});
            if (auto design = dynamic_cast<DesignBoard*>(board)) design->fitLayout(layer);
            board->redrawOverLayer(board->selectProvider->selected);
        }
        return repaint();
    }
    if (const auto* e = as<RefreshCanvasTextEvent>(event)) {
        if (e->fontData) (void)LayerTextOperation().updateFontManager(e->fontData);
        return repaint();
    }
    if (const auto* e = as<SystemFontRefreshCanvasTextEvent>(event)) {
        LayerTextOperation().updateSystemFontManager(e->map);
        return repaint();
    }
    if (const auto* e = as<DownloadSVGRenderCanvasEvent>(event)) {
        if (DesignBoard* design = app->getTypeBoard<DesignBoard>())
            design->layerProvider->addLayerFromSvgString(e->svg).onFailed(dispatchContext(), [] {});
        return repaint();
    }
    if (const auto* e = as<ZoomInOutCanvasEvent>(event)) {
        Matrix4 matrix;
        if (e->matrix) matrix = *e->matrix;
        else if (const auto step = EventUtils::zoomByAction(e->action); step && step->matrix) matrix = *step->matrix;
        LayerTransformOperation().canvasTransform(matrix);
        eventBus().fireNew<CanvasPanZoomDirtyEvent>();
        return repaint();
    }
    if (as<ResetLayoutCanvasEvent>(event)) {
        LayerTransformOperation().canvasTransform(EventUtils::zoomByPercent()->transform, QPointF(0, 0));
        eventBus().fireNew<CanvasPanZoomDirtyEvent>();
        return repaint();
    }
    if (const auto* e = as<FocusLayerInCanvasEvent>(event)) {
        if (!board) return;
        if (board->paintRect) {
            const QRectF& view = *board->paintRect;
            const QRectF& r = e->rect;
            for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
                if (LayerMixin::rectContains(view, corner)) return;
            }
        }
        LayerTransformOperation().translateCanvas(QPointF(-e->rect.left(), -e->rect.top()));
        return;
    }
    if (const auto* e = as<PropertyEvent>(event)) {
        LayerTransformOperation().applySelectedLayerTransform(e->property, e->value.value_or(0));
        eventBus().fireNew<LayerPropertyDirtyEvent>();
        return;
    }
    if (const auto* e = as<UpdateSizeUnitEvent>(event)) {
        app->boardCenter().updateSizeUnit(e->sizeUnit);
        if (board) board->redrawOverLayer(board->selectProvider->selected);
        return;
    }
    if (as<CreateLayerUpdateGridLayerEvent>(event)) {
        LayerCommonOperation().createLayerUpdateGridLayer();
        return;
    }
    if (!board) return repaint();
    SelectProvider& selector = *board->selectProvider;

    if (as<ResetSelectorEvent>(event)) {
        selector.resetAll();
        return;
    }
    if (as<CopyLayerEvent>(event)) {
        app->setSessionCategory(std::make_shared<SelectToolSession>(SelectorTarget::folder));
        copyToClipboards(*app);
        return;
    }
    if (as<PasteLayerEvent>(event)) {
        if (board->clipBoardLayerDatas.empty()) return;
        LayerCommonOperation operation;
        operation.doPasteLayer(operation.doCopyLayer(board->clipBoardLayerDatas));
        return;
    }
    if (as<CutLayerEvent>(event)) {
        if (!selector.isSelected()) return;
        copyToClipboards(*app);
        cutSelection(*board);
        eventBus().fireNew<LayerPropertyDirtyEvent>();
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
        return;
    }
    if (as<DuplicateLayerEvent>(event)) {
        if (!selector.isSelected()) return;
        LayerCommonOperation().doCopyAndPasteLayer(selector.selected);
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
        return;
    }
    if (as<DeleteLayerEvent>(event)) {
        const LayerList layers = selector.selected;
        app->hoverMode = MouseHoverMode::none;
        eventBus().fireNew<LayerTreeDirtyEvent>(layers, LayerTreeOperation::deleteMultiple);
        LayerMutatorOperation().doDeleteLayer(layers);
        board->redrawOverLayer(selector.selected);
        return;
    }
    if (const auto* e = as<TranslateLayerEvent>(event)) {
        for (const LayerPtr& l : selector.selected) l->transform(e->matrix);
        board->redrawOverLayer(selector.selected);
        return;
    }
    if (const auto* e = as<MirrorEvent>(event)) {
        LayerMutatorOperation().doMirror(e->mirror);
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::clearCaches);
    } else if (const auto* e = as<AlignEvent>(event)) {
        LayerAlignOperation().doAlignment(e->align);
    } else if (const auto* e = as<BooleanEvent>(event)) {
        switch (e->boolean) {
        case NVLayerBoolean::split:
        case NVLayerBoolean::removeCrossover:
        case NVLayerBoolean::segmentation: LayerMutatorOperation().doLayerBool(e->boolean); break;
        default: LayerBooleanOperation().doLayerBool(e->boolean); break;
        }
    } else if (const auto* e = as<ArrangeEvent>(event)) {
        LayerMutatorOperation().layerArrange(selector.selected, e->arrange);
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
    } else if (as<UndoEvent>(event)) {
        LayerCommonOperation().layerUndo();
    } else if (as<RedoEvent>(event)) {
        LayerCommonOperation().layerRedo();
    } else if (const auto* e = as<CreateLayerEvent>(event)) {
        LayerCommonOperation().createLayer(e->layer);
    } else if (const auto* e = as<GroupEvent>(event)) {
        if (e->group == NVLayerOperation::group) LayerMutatorOperation().doUnionGroup();
        else LayerMutatorOperation().doUngroup();
    } else if (as<TextToShapLayerEvent>(event)) {
        LayerCommonOperation().pathToShapeLayer();
    } else if (const auto* e = as<UpdateGridLayerEvent>(event)) {
        LayerCommonOperation().updateGridLayer(e->size);
    } else if (const auto* e = as<CreatePrePrintLayerEvent>(event)) {
        (void)LayerCommonOperation().createPrePrintLayer(e->size, e->shown);
    } else {
        // Any other class (notifications, TransformCanvasEvent, ...) does nothing.
        return;
    }
    repaint();
}
