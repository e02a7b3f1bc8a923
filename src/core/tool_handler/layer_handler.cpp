#include "core/tool_handler/layer_handler.h"

#include <algorithm>
#include <cmath>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_translate.h"
#include "core/graphic/history/anchor_point_history.h"
#include "core/graphic/history/create_history.h"
#include "core/graphic/history/transform_history.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/painting_board/output_board.h"
#include "core/tool_handler/select_tool_handler.h"
#include "foundation/utils/number_text.h"
#include "localization/string_ext.h"
#include "platform/pointer_event.h"

namespace {

// A mat without a size of its own is 12 inches wide.
constexpr double kDefaultMatInches = 12;
// Edges that moved less than this many board units are no edit worth an undo record.
constexpr double kRecordThreshold = 0.5;
// Below this change of a pinch's scale a touch gesture pans instead of zooming.
constexpr double kTouchZoomThreshold = 0.05;

template <class T>
bool is(const LayerPtr& l) {
    return dynamic_cast<const T*>(l.get()) != nullptr;
}

const NVCutPadMaterialLayer* matOf(const PaintingBoard& board) {
    for (const LayerPtr& l : board.layerProvider->layers) {
        if (auto mat = dynamic_cast<const NVCutPadMaterialLayer*>(l.get())) return mat;
    }
    return nullptr;
}

bool isOutput(const PaintingBoard& board) { return dynamic_cast<const OutputBoard*>(&board) != nullptr; }

// The selection frame while it is on the board (the selection keeps the last one it had).
LayerPtr frameOf(const PaintingBoard& board) {
    const LayerPtr& overlay = board.selectProvider->overlay;
    if (!overlay) return nullptr;
    const LayerList& layers = board.layerProvider->layers;
    return std::find(layers.begin(), layers.end(), overlay) != layers.end() ? overlay : nullptr;
}

// Board units per display unit: the board side on a design board, the mat width on the output board.
double unitsPerDisplayUnit(const PaintingBoard& board) {
    if (isOutput(board)) {
        const NVCutPadMaterialLayer* mat = matOf(board);
        const std::optional<QRectF> work = mat ? mat->workAreaBounds() : std::nullopt;
        if (!work) return 1;
        return board.toInchBySizeUnit(work->width() / kDefaultMatInches);
    }
    const std::optional<QRectF> r = board.boardLayerBounds();
    return r ? r->width() / SizeUnitExt::value(board.sizeUnit()) : 1;
}

// Where positions count from: the board's top-left, or the mat work area's on the output board.
QPointF originOf(const PaintingBoard& board) {
    if (isOutput(board)) {
        const NVCutPadMaterialLayer* mat = matOf(board);
        const std::optional<QRectF> work = mat ? mat->workAreaBounds() : std::nullopt;
        return work ? work->topLeft() : QPointF(0, 0);
    }
    return board.boardLayerBounds().value_or(QRectF()).topLeft();
}

// Where the selection must stay: the mat's work area on a mat layout, else the board rectangle.
std::optional<QRectF> paintLimit(const PaintingBoard& board) {
    if (board.cutMatLayout && isOutput(board)) {
        const NVCutPadMaterialLayer* mat = matOf(board);
        return mat ? mat->workAreaBounds() : std::nullopt;
    }
    return board.boardLayerBounds();
}

// What a mat layout's selection must fit into: the material area, or the board rectangle.
std::optional<QRectF> fitLimit(const PaintingBoard& board) {
    if (isOutput(board)) {
        const NVCutPadMaterialLayer* mat = matOf(board);
        return mat ? mat->materialAreaBounds() : std::nullopt;
    }
    return board.boardLayerBounds();
}

QString unitText(double value, double u) { return NumberText::fixed(value / u, 2); }

// The selection and its frame (never the marquee) take the matrix.
void transformSelectionAndFrame(PaintingBoard& board, const Matrix4& m) {
    LayerList targets = board.selectProvider->selected;
    if (LayerPtr frame = frameOf(board); frame && !is<NVMultipleOverLayer>(frame)) targets.push_back(frame);
    LayerTransformOperation().applyTransform(targets, m);
}

}  // namespace

// ---- press ----

void LayerHandler::onPointerDown(const PointerEvent& event) {
    EventTranslate::translate(event);
    Application* app = Application::instance();
    PaintingBoard* board = Application::currentBoard();
    if (!app || !board) return;
    SelectProvider& selector = *board->selectProvider;
    GestureProvider& gesture = *board->gestureProvider;
    board->setFakePaint(false);
    gesture.gestureData->pointers.insert(event.pointer);
    if (gesture.gestureData->isMultipleFinger()) {
        // A multi-finger press never selects.
        board->layerProvider->removeWhere([](const LayerPtr& l) { return is<NVToolsOverlayer>(l); });
        selector.resetAll();
        return;
    }
    // The hand tool, chosen before or by this press (Space held), pans: its press picks nothing
    // and lets nothing go. What is picked draws as in any drag.
    if (auto* hand = dynamic_cast<CanvasDragSession*>(&app->sessionCategory())) {
        // The closed hand from the press to the release: the flag its creator gave it went with the
        // reset of the switch to the tool.
        hand->dragging = true;
        board->setFakePaint(true);
        return;
    }
    const bool additive = app->isModifierCtrlCmdKey();
    if (additive) selector.mode = SelectorMode::multiple;
    LayerList hits = hitTestLayer(event.localPosition, additive);
    gesture.scalePivot = calculateScalePivot(app->hoverMode, computeBounds(hits));
    const auto* tools = dynamic_cast<const NVToolsOverlayer*>(frameOf(*board).get());
    gesture.handleGap = tools ? tools->handleGap(app->hoverMode) : QPointF();
    if (selector.mode != SelectorMode::multiple && hits.size() > 1) hits = {hits.back()};
    board->setFakePaint(true);
    if (!additive) board->redrawOverLayer(hits);
    touchDownInterrupt(gesture, event);
    _rememberLayerBounds(selector, gesture, *board->layerProvider, true);
}

LayerList LayerHandler::hitTestLayer(const QPointF& position, bool isMultipleSelectMode) {
    Application* app = Application::instance();
    PaintingBoard* board = Application::currentBoard();
    if (!app || !board) return {};
    SelectProvider& selector = *board->selectProvider;
    // The press acts on the handle under it, not on one the pointer rested on before (the view
    // may have moved since, or the press is a finger's or a pen's that never hovered).
    hoverAt(position);
    if (const LayerPtr frame = frameOf(*board); frame && selector.isSelected() && !isMultipleSelectMode) {
        // A press on a handle, a rotate zone or inside the frame keeps the selection.
        if (app->hoverMode != MouseHoverMode::none) return selector.selected;
        if (!is<NVMultipleOverLayer>(frame) &&
            std::any_of(frame->children.begin(), frame->children.end(),
                        [&](const LayerPtr& c) { return c->hitTest(position); }))
            return selector.selected;
    }
    if (!isMultipleSelectMode) selector.resetSelectedPath();
    LayerList hits;
    for (const LayerPtr& l : board->layerProvider->layers) {
        if (is<NVToolsOverlayer>(l) || is<NVCutPadLayer>(l)) continue;
        if (l->hitTest(position)) hits.push_back(l);
    }
    if (hits.empty()) return {};
    const LayerPtr last = hits.back();
    if (selector.target == SelectorTarget::folder) {
        selector.addLayer(last);
        return hits;
    }
    LayerList inner;
    if (auto folder = std::dynamic_pointer_cast<FolderLayer>(last)) inner = folder->hitTestLayers(position);
    else if (last->hitTest(position)) inner = {last};
    if (inner.empty()) return hits;
    const LayerPtr found = last->findLayerById(inner.back()->id);
    if (!found) return hits;
    selector.addLayer(found);
    return {found};
}

void LayerHandler::touchDownInterrupt(GestureProvider& gesture, const PointerEvent& event) {
    gesture.downPosition = event.localPosition;
}

// ---- move ----

void LayerHandler::onPointerMove(const PointerEvent& event) {
    if (event.localPosition.x() < 0 || event.localPosition.y() < 0) return;
    Application* app = Application::instance();
    PaintingBoard* board = Application::currentBoard();
    if (!app || !board) return;
    if (dynamic_cast<const TextEditSession*>(&app->sessionCategory())) return;
    GestureProvider& gesture = *board->gestureProvider;
    if (gesture.gestureData->isMultipleFinger()) return;
    SelectProvider& selector = *board->selectProvider;
    if (selector.isSelected()) applySelectedLayer(event);
    else applyMultipleSelectorLayer(selector, gesture, *board->layerProvider, event);
    repaint();
    if (!selector.isSelected()) return;

    const std::shared_ptr<LayerProperty> property = selector.getSelectedLayerProperty(originOf(*board));
    if (!property) return;
    const LayerPtr frame = frameOf(*board);
    if (!frame) return;
    auto* overlay = dynamic_cast<NVOverlayer*>(frame.get());
    if (!overlay) return;
    overlay->tooltip = frameTooltip(app->getSelectorAction(), *property, unitsPerDisplayUnit(*board),
                                    SizeUnitExt::name(board->sizeUnit()));
}

QString LayerHandler::frameTooltip(std::optional<SelectorAction> action, const LayerProperty& property, double u,
                                   const QString& unit) {
    if (action == SelectorAction::rotate) {
        const QString angle = property.angle ? NumberText::fixed(*property.angle, 2) : QStringLiteral("_");
        return StringExt::localString(QStringLiteral("ANGLE")) + ":" + angle + QChar(0x00BA);
    }
    if (action == SelectorAction::scale) {
        return "W:" + unitText(property.width.value_or(0), u) + " " + unit + "  H:" +
               unitText(property.height.value_or(0), u) + " " + unit;
    }
    return "X:" + unitText(property.x.value_or(0), u) + " " + unit + "  Y:" + unitText(property.y.value_or(0), u) +
           " " + unit;
}

void LayerHandler::applySelectedLayer(const PointerEvent& event) {
    Application* app = Application::instance();
    PaintingBoard* board = Application::currentBoard();
    if (!app || !board) return;
    const Matrix4 step = computeMatrixByAction(event);
    if (step.isIdentity()) return;
    GestureProvider& gesture = *board->gestureProvider;
    SelectProvider& selector = *board->selectProvider;
    LayerTransformOperation().applySelectorTransform(step, gesture.inverseX, gesture.inverseY, gesture.scalePivot);
    const std::optional<SelectorAction> action = app->getSelectorAction();
    if (!action) {
        const std::optional<QRectF> bbox = computeBoundingBox(selector.selected);
        const Matrix4 clamp = detectionLimitPaintBound(bbox, paintLimit(*board), board->cutMatLayout);
        if (!clamp.isIdentity()) {
            transformSelectionAndFrame(*board, clamp);
            gesture.scalePivot = calculateScalePivot(app->hoverMode, computeBounds(selector.selected));
        }
    }
    if (action == SelectorAction::scale) {
        board->redrawOverLayer(selector.selected, computeBoundingBox(selector.selected));
        eventBus().fireNew<ChangeTextAttributesEvent>();
    } else if (const LayerPtr frame = frameOf(*board); frame && !is<NVMultipleOverLayer>(frame)) {
        frame->transform(step);
    }
}

Matrix4 LayerHandler::computeMatrixByAction(const PointerEvent& event) {
    Application* app = Application::instance();
    PaintingBoard* board = Application::currentBoard();
    if (!app || !board) return Matrix4();
    GestureProvider& gesture = *board->gestureProvider;
    SelectProvider& selector = *board->selectProvider;
    const std::optional<SelectorAction> action = app->getSelectorAction();
    if (action == SelectorAction::rotate) {
        // The turn keeps the centre it began about, which follows the view (a view change draws
        // the frame anew around the turned layers), and adds up its steps for the release and the
        // record: the angles of the layers are rounded at each step.
        if (!gesture.turn || !gesture.scalePivot) {
            QRectF rect = computeBounds(selector.selected);
            if (const LayerPtr frame = frameOf(*board); frame && !frame->children.empty()) {
                if (const std::optional<QRectF> b = frame->children.front()->boundingBox()) rect = *b;
            }
            gesture.scalePivot = rect.center();
            gesture.turn = 0;
        }
        const QPointF centre = *gesture.scalePivot;
        const double angle = computeRotationFactor(LineBetweenPointers{centre, gesture.downPosition},
                                                   LineBetweenPointers{centre, event.localPosition});
        gesture.downPosition = event.localPosition;
        *gesture.turn += angle;
        return effectiveTransform(computeRotation(angle), centre);
    }
    if (action == SelectorAction::scale) {
        const QRectF bounds = computeBounds(selector.selected);
        gesture.scaleBounds = bounds;
        const double u = unitsPerDisplayUnit(*board);
        const MouseHoverMode mode = app->hoverMode;
        // A text's size is the scale its matrix holds: the move's matrix sets it.
        return calculateScaleMatrix(bounds, event.localPosition - gesture.handleGap, board->ratioLocked, mode, gesture,
                                    u);
    }
    // From the pointer's last place on the design, which moved with the view if the view moved.
    const QPointF step = gesture.travelTo(event.localPosition);
    return Matrix4::translation(step.x(), step.y());
}

void LayerHandler::applyMultipleSelectorLayer(SelectProvider& selector, GestureProvider& gesture,
                                              LayerProvider& provider, const PointerEvent& event) {
    provider.removeWhere([](const LayerPtr& l) { return is<NVMultipleOverLayer>(l); });
    Path path;
    path.addRect(QRectF(gesture.downPosition, event.localPosition).normalized());
    auto marquee = std::make_shared<NVMultipleOverLayer>(std::move(path), accentStrokeStyle());
    selector.marquee = marquee;
    provider.addLayer(marquee);
}

// ---- release ----

void LayerHandler::onPointerUp(const PointerEvent& event) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    EventTranslate::translate(event);
    // The translation may have switched the board (a new board, for one).
    board = Application::currentBoard();
    if (!board) return;
    SelectProvider& selector = *board->selectProvider;
    GestureProvider& gesture = *board->gestureProvider;
    LayerProvider& provider = *board->layerProvider;
    if (auto anchor = std::dynamic_pointer_cast<NVAnchorPointOverlayer>(selector.overlay);
        anchor && anchor->pendingHistory) {
        provider.pushHistory(anchor->pendingHistory);
        anchor->pendingHistory.reset();
    }
    board->setFakePaint(false);
    // The band selects from the press (which followed the view, were it scrolled or zoomed since the
    // last move) to where the pointer is let go, as a move there would have drawn it.
    if (selector.marquee && event.localPosition.x() >= 0 && event.localPosition.y() >= 0)
        applyMultipleSelectorLayer(selector, gesture, provider, event);
    LayerList layers = provider.getLayers();
    composeSnapshot(layers, gesture.scalePivot, gesture.turn, gesture.viewSincePress);
    const std::size_t records = provider.undoStack.size();
    computeSelectorOverLayer();
    gesture.gestureData->pointers.clear();
    gesture.reset();

    bool scaled = false;
    if (board->cutMatLayout) {
        if (const std::optional<QRectF> limit = fitLimit(*board)) {
            const Matrix4 fit = detectionLimitScaleForCutmatLayout(computeBoundingBox(selector.selected), limit->size(),
                                                                   board->ratioLocked, gesture.scaleBounds);
            if (!fit.isIdentity()) {
                transformSelectionAndFrame(*board, fit);
                scaled = true;
            }
        }
    }
    const Matrix4 clamp =
        detectionLimitPaintBound(computeBoundingBox(selector.selected), paintLimit(*board), board->cutMatLayout);
    if (!clamp.isIdentity()) {
        transformSelectionAndFrame(*board, clamp);
        // The push inside the board belongs to the change this release recorded.
        if (provider.undoStack.size() > records) {
            if (auto change = std::dynamic_pointer_cast<TransformHistory>(provider.undoStack.back()))
                change->pushedBy(QPointF(clamp[12], clamp[13]));
        }
    }
    if ((!clamp.isIdentity() || scaled) && selector.isSelected()) board->redrawOverLayer(selector.selected);
    repaint();
}

void LayerHandler::computeSelectorOverLayer() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    SelectProvider& selector = *board->selectProvider;
    LayerProvider& provider = *board->layerProvider;
    if (selector.marquee) {
        LayerList collected;
        for (const LayerPtr& l : provider.layers) {
            if (is<NVToolsOverlayer>(l) || is<NVCutPadLayer>(l)) continue;
            if (l->isVisible() && !l->isDeleted() && l->intersect(selector.marquee->marqueePath)) collected.push_back(l);
        }
        if (!collected.empty()) {
            selector.mode = SelectorMode::multiple;
            selector.replaceAllLayers(collected);
            board->redrawOverLayer(collected);
        } else {
            selector.mode = SelectorMode::single;
        }
    } else if (frameOf(*board)) {
        board->redrawOverLayer(selector.selected);
    }
    provider.removeWhere([](const LayerPtr& l) { return is<NVMultipleOverLayer>(l); });
    _rememberLayerBounds(selector, *board->gestureProvider, provider, false);
    selector.marquee.reset();
}

void LayerHandler::_rememberLayerBounds(SelectProvider& selector, GestureProvider& gesture, LayerProvider& provider,
                                        bool isPress) {
    if (gesture.gestureData->isMultipleFinger()) return;
    if (isPress) gesture.forgetTransform();
    auto& bounds = isPress ? gesture.originBoundsMap : gesture.newBoundsMap;
    auto& rotations = isPress ? gesture.originRotateMap : gesture.newRotateMap;
    auto& inverses = isPress ? gesture.originInverseMap : gesture.newInverseMap;
    bounds.clear();
    rotations.clear();
    inverses.clear();
    for (const LayerPtr& l : selector.selectedAllLayers()) {
        bounds.insert(l->id, l->boundingBox().value_or(QRectF(0, 0, 0, 0)));
        rotations.insert(l->id, l->angle);
        inverses.insert(l->id, std::pair(l->inverseX, l->inverseY));
    }
    if (isPress || !_checkNeedRecord(false, gesture)) return;
    // A node edit records itself; a pan with the hand tool is no edit.
    if (std::dynamic_pointer_cast<NVAnchorPointOverlayer>(selector.overlay)) return;
    Application* app = Application::instance();
    if (app && dynamic_cast<const CanvasDragSession*>(&app->sessionCategory())) return;
    LayerProvider::TransformMaps maps;
    maps.originRotateMap = gesture.originRotateMap;
    maps.newRotateMap = gesture.newRotateMap;
    // A scale drag that ended past its fixed point mirrored the selection.
    maps.mirror = Matrix4::scaling(gesture.inverseX ? -1 : 1, gesture.inverseY ? -1 : 1);
    maps.turn = gesture.turn;
    maps.originInverseMap = gesture.originInverseMap;
    maps.newInverseMap = gesture.newInverseMap;
    provider.addLayerTransformToHistory(gesture.originBoundsMap, gesture.newBoundsMap, maps);
}

bool LayerHandler::_checkNeedRecord(bool isPress, const GestureProvider& gesture) const {
    if (isPress || gesture.originBoundsMap.empty() || gesture.newBoundsMap.empty()) return false;
    for (const auto& [id, origin] : gesture.originBoundsMap) {
        const QRectF* found = gesture.newBoundsMap.find(id);
        const QRectF now = found ? *found : QRectF(0, 0, 0, 0);
        if (std::abs(now.top() - origin.top()) > kRecordThreshold ||
            std::abs(now.left() - origin.left()) > kRecordThreshold ||
            std::abs(now.right() - origin.right()) > kRecordThreshold ||
            std::abs(now.bottom() - origin.bottom()) > kRecordThreshold)
            return true;
    }
    return false;
}

// ---- hover, double click, select all, size text ----

void LayerHandler::onPointerHover(const PointerEvent& event) {
    Application* app = Application::instance();
    if (!app) return;
    const MouseHoverMode before = app->hoverMode;
    hoverAt(event.localPosition);
    if (app->hoverMode != before) repaint();
}

void LayerHandler::hoverAt(const QPointF& position) {
    Application* app = Application::instance();
    PaintingBoard* board = Application::currentBoard();
    if (!app || !board) return;
    // With nothing picked there is no handle: a press must not act on one kept from before. Only
    // the select tool's press acts on a handle; no other tool shows a handle's cursor.
    MouseHoverMode mode = MouseHoverMode::none;
    const LayerPtr frame = frameOf(*board);
    const bool selectTool = &app->getLayerHandler() == app->selectToolHandler.get();
    if (auto tools = dynamic_cast<const NVToolsOverlayer*>(frame.get());
        tools && selectTool && board->selectProvider->isSelected())
        mode = tools->hitTestForMouseHover(position);
    app->hoverMode = mode;
}

void LayerHandler::onDoubleTapDown() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    SelectProvider& selector = *board->selectProvider;
    if (const std::shared_ptr<TextLayer> text = selector.selectedTextLayer()) {
        board->post(UserSessionEvent(std::make_shared<TextEditSession>()));
        board->post(RefreshCanvasTextEvent(text));
        // The canvas text field hears this one and starts editing in place.
        eventBus().fireNew<RefreshCanvasTextEvent>(text);
        return;
    }
    selector.setTarget(selector.isSelected() ? SelectorTarget::path : SelectorTarget::folder);
    // The emptied selection keeps no frame on the canvas.
    board->layerProvider->removeWhere([](const LayerPtr& l) { return is<NVToolsOverlayer>(l); });
    repaint();
}

void LayerHandler::allFolderSelected() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    SelectProvider& selector = *board->selectProvider;
    selector.mode = SelectorMode::multiple;
    selector.replaceAllLayers(board->layerProvider->getLayers());
    board->redrawOverLayer(selector.selected);
    repaint();
}

QString LayerHandler::overLayerTooltip() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return QString();
    const std::optional<QRectF> b = computeBoundingBox(board->selectProvider->selected);
    if (!b) return QString();
    const double u = unitsPerDisplayUnit(*board);
    const QString unit = SizeUnitExt::name(board->sizeUnit());
    return "W:" + unitText(b->width(), u) + " " + unit + "  H:" + unitText(b->height(), u) + " " + unit;
}

// ---- navigation ----

void LayerHandler::onPointerPanZoomStart(const PointerPanZoomStartEvent& event) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    board->gestureProvider->gestureData->lastFocalPoint = event.localPosition;
    board->gestureProvider->lastScale.reset();
}

void LayerHandler::onPointerPanZoomUpdate(const PointerPanZoomUpdateEvent& event) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    GestureProvider& gesture = *board->gestureProvider;
    GestureData& g = *gesture.gestureData;
    if (event.scale != 1) {
        // No trackpad zoom on the output page.
        if (isOutput(*board)) return;
        if (!gesture.lastScale) gesture.lastScale = event.scale;
        const double f = 1 + event.scale - *gesture.lastScale;
        g.transform = Matrix4::scaling(f, f);
        gesture.lastScale = event.scale;
    } else {
        g.panX = event.localPanDelta.x();
        g.panY = event.localPanDelta.y();
        g.focusX = event.localPosition.x();
        g.focusY = event.localPosition.y();
        g.lastFocalPoint = event.localPosition;
        g.transform = Matrix4::translation(g.panX, g.panY);
    }
    LayerTransformOperation().applyCanvasScaleChange(event.localPosition);
}

void LayerHandler::onScaleStart(const ScaleStartDetails& details) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    board->gestureProvider->gestureData->lastFocalPoint = details.focalPoint;
    board->gestureProvider->lastScale.reset();
}

void LayerHandler::onScaleUpdate(const ScaleUpdateDetails& details) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    GestureProvider& gesture = *board->gestureProvider;
    GestureData& g = *gesture.gestureData;
    // Only a gesture whose fingers the select tool registered.
    if (!g.isMultipleFinger() || details.pointerCount <= 1) return;
    const double change = std::abs(details.scale - gesture.lastScale.value_or(0));
    if (change > kTouchZoomThreshold && !board->cutMatLayout) {
        if (!gesture.lastScale) gesture.lastScale = details.scale;
        const double f = 1 + details.scale - *gesture.lastScale;
        g.transform = Matrix4::scaling(f, f);
        gesture.lastScale = details.scale;
    } else {
        const QPointF step = details.focalPoint - g.lastFocalPoint;
        g.panX = step.x();
        g.panY = step.y();
        g.focusX += step.x();
        g.focusY += step.y();
        g.lastFocalPoint = details.focalPoint;
        g.transform = Matrix4::translation(board->cutMatLayout ? 0 : step.x(), step.y());
    }
    const QPointF pivot = details.scale != 1
                              ? details.localFocalPoint + (details.focalPoint - details.localFocalPoint) / details.scale
                              : details.focalPoint;
    LayerTransformOperation().applyScaleChange(pivot);
}

void LayerHandler::panUpdate(Qt::Orientation axis, double offset) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    const QRectF r = board->boardLayerBounds().value_or(QRectF());
    GestureData& g = *board->gestureProvider->gestureData;
    g.transform = axis == Qt::Horizontal ? Matrix4::translation(-(offset + r.left()), 0)
                                         : Matrix4::translation(0, -(offset + r.top()));
    LayerTransformOperation().applyScaleChange(QPointF(0, 0));
}

void LayerHandler::repaint() { eventBus().fireNew<CanvasDirtyEvent>(); }

void LayerHandler::removeCreationRecord(LayerProvider& provider, const LayerPtr& layer) {
    auto& stack = provider.undoStack;
    const auto it = std::find_if(stack.rbegin(), stack.rend(), [&](const std::shared_ptr<LayerHistory>& r) {
        auto create = std::dynamic_pointer_cast<CreateHistory>(r);
        return create && create->layer == layer;
    });
    if (it != stack.rend()) stack.erase(std::next(it).base());
}
