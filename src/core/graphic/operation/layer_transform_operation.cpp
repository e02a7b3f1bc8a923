/*
 * Moves, scales and rotates either the whole view of a board or just its selected layers. Pan and
 * zoom are not kept as a separate camera: each step multiplies into the layers themselves through
 * transformAll, after which the board's bounds are measured again, pulled back within limits where
 * the gesture calls for it, and the ruler is recomputed. Typed property values take another path:
 * they are converted to view coordinates, the selection is measured, changed and measured again,
 * and the two measurements become one undo record. That order matters, because the record is built
 * from the difference between the states.
 */
#include "core/graphic/operation/layer_transform_operation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/graphic/history/anchor_point_history.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/feature/nv_painting_board_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/utils/parallel_workers.h"
#include "foundation/log/log.h"

namespace {
constexpr double kMinPinchWidth = 2702;  // zoom 0.25

// Empty when the overlay is not the tools frame. A width or height input then does nothing, while
// an angle input falls back to an empty rectangle.
std::optional<QRectF> frameBounds(const SelectProvider& selector) {
    if (auto frame = std::dynamic_pointer_cast<NVToolsOverlayer>(selector.overlay)) return frame->targetBounds;
    return std::nullopt;
}

// Fewer top-level layers move on this thread: waking the workers would cost more.
constexpr std::size_t kParallelLayerMoveMin = 32;

// Kinds whose move changes only their own state and their children's.
bool layerMovesAlone(const LayerData& layer) {
    // typeid compares the exact dynamic type, so a class derived from one of these counts as
    // unknown and moves on the calling thread. Add a kind here only if its transform touches no
    // state shared with other layers.
    const std::type_info& t = typeid(layer);
    const bool leaf = t == typeid(ShapeLayer) || t == typeid(DrawShapeLayer) || t == typeid(LineShapeLayer) ||
                      t == typeid(TextLayer) || t == typeid(ImageLayer);
    if (leaf) return true;
    if (t != typeid(FolderLayer) && t != typeid(GroupLayer)) return false;
    // One unsuitable or null child, at whatever depth, keeps the whole folder or group off the
    // workers.
    return std::all_of(layer.children.begin(), layer.children.end(),
                       [](const LayerPtr& c) { return c && layerMovesAlone(*c); });
}

// Takes texts from the selection list itself and does not descend into folders or groups.
LayerList selectedTexts(const SelectProvider& selector) {
    LayerList out;
    for (const LayerPtr& l : selector.selected) {
        if (isExactly<TextLayer>(l)) out.push_back(l);
    }
    return out;
}
}  // namespace

// Applies one view step to everything held in view coordinates: layers, pending clipboard copies,
// and the state of a gesture in progress. Whatever is left out would drift away from the design on
// the next pan or zoom, so new state kept in view coordinates has to follow here too.
void LayerTransformOperation::transformAll(PaintingBoard& board, const Matrix4& matrix,
                                           const std::optional<QPointF>& pivot) {
    const Matrix4 m = effectiveTransform(matrix, pivot);
    const LayerList& layers = board.layerProvider->layers;
    // Every pan and zoom frame moves the whole design. A shape, image, folder or group's move
    // touches nothing but itself and its children, so a large design's layers move on several
    // threads; the rest (board layer, grid, overlays) here, as before.
    std::vector<LayerData*> alone;
    alone.reserve(layers.size());
    for (const LayerPtr& l : layers) {
        // The threshold counts all top-level layers, not just the suitable ones. With 31 layers
        // the list stays empty and each one moves right here; with 32 the suitable ones are put
        // aside for the workers.
        if (layers.size() >= kParallelLayerMoveMin && layerMovesAlone(*l)) alone.push_back(l.get());
        else l->transform(m);
    }
    // The lambda refers to the local list and matrix, so the work has to be finished when forEach
    // returns. Each index stands for its own layer, and the layer list must not change meanwhile.
    ParallelWorkers::instance().forEach(alone.size(), [&](std::size_t i) { alone[i]->transform(m); });
    // Copies waiting for a paste stay in the board's current view coordinates.
    for (const LayerPtr& l : board.clipBoardLayerDatas) l->transform(m);
    // So does what the gesture in progress keeps: its places, the record a node drag is making, the
    // pen's points.
    const ViewChange change = ViewChange::of(m);
    // A band being drawn spans from the press, which moves with the design, to the pointer, which
    // stays where it is on the screen: the corner across the press.
    const std::shared_ptr<NVMultipleOverLayer> band = board.selectProvider ? board.selectProvider->marquee : nullptr;
    std::optional<QPointF> pointer;
    if (band && board.gestureProvider) {
        const QRectF spanned = band->marqueePath.tightBounds();
        // The sum of two opposite corners minus one corner of the rectangle gives the corner
        // across from it. With the press at (10, 20) and the pointer at (50, 5), the bounds run
        // from (10, 5) to (50, 20), and (60, 25) - (10, 20) gives (50, 5) again.
        pointer = spanned.topLeft() + spanned.bottomRight() - board.gestureProvider->downPosition;
    }
    // Must stay between the two uses of downPosition: the pointer above is worked out from the
    // press as it was, the rectangle below from the press after it followed the view.
    if (board.gestureProvider) board.gestureProvider->followView(change);
    if (pointer) {
        Path path;
        // The press may now lie on any side of the pointer, so the rectangle is normalized to
        // avoid a negative width or height.
        path.addRect(QRectF(board.gestureProvider->downPosition, *pointer).normalized());
        band->marqueePath = std::move(path);
        band->targetBounds = band->marqueePath.tightBounds();
    }
    if (auto nodes = board.selectProvider ? std::dynamic_pointer_cast<NVAnchorPointOverlayer>(board.selectProvider->overlay)
                                          : nullptr;
        nodes && nodes->pendingHistory)
        nodes->pendingHistory->followChange(change, *board.layerProvider);
    Application* app = Application::instance();
    // The pen session belongs to the application and not to a board, so its points follow only
    // when the board being moved is the current one.
    if (auto* pen = app ? dynamic_cast<PenToolSession*>(&app->sessionCategory()) : nullptr;
        pen && Application::currentBoard() == &board)
        pen->penState.followView(change);
}

// Derives the ruler from where the board layer lies now and from its original width. It has to run
// after the last transform of a step. When the bounds or the metrics are not available, the
// previous ruler values stay.
void LayerTransformOperation::updateRuler(PaintingBoard& board) {
    if (!board.boardLayer || !board.boardLayer->originBounds) return;
    const std::optional<QRectF> b = board.boardLayerBounds();
    if (!b) return;
    const std::optional<RulerMetrics> r = computeRuler(*b, board.boardLayer->originBounds->width());
    if (!r) return;
    GestureData& g = *board.gestureProvider->gestureData;
    g.rulerOrigin = r->rulerOrigin;
    g.rulerStep = r->rulerStep;
    g.rulerScreenStep = r->rulerScreenStep;
}

// ---- view ----

void LayerTransformOperation::canvasTransform(const Matrix4& matrix, const std::optional<QPointF>& focal) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    // The matrix is applied as given: unlike the two scale change methods below, this one does not
    // pull the board back within limits and fires no dirty events itself.
    board->gestureProvider->gestureData->transform = matrix;
    transformAll(*board, matrix, focal);
    updateRuler(*board);
    if (board->selectProvider->isSelected()) board->redrawOverLayer(board->selectProvider->selected);
}

bool LayerTransformOperation::zoomActionEnable(ZoomAction action) const {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return false;
    const std::optional<QRectF> b = board->boardLayerBounds();
    if (!b) return false;
    const double zoom = b->width() / kBoardUnits;
    // The limits are exclusive. At zoom 5 zoomOut is refused and the other action is allowed; at
    // 0.25 it is the other way round; at 1 both are allowed.
    return action == ZoomAction::zoomOut ? zoom < 5 : zoom > 0.25;
}

void LayerTransformOperation::translateCanvas(const QPointF& offset) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    GestureData& g = *board->gestureProvider->gestureData;
    g.panX = offset.x();
    g.panY = offset.y();
    // The offset is a step from where the design is now, not an absolute position.
    // applyScaleChange picks the matrix up from the gesture data, so it must be stored before that
    // call.
    g.transform = Matrix4::translation(g.panX, g.panY);
    applyScaleChange();
}

void LayerTransformOperation::translateCanvasByAxis(Qt::Orientation axis, const QPointF& position, double value) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    GestureData& g = *board->gestureProvider->gestureData;
    if (axis == Qt::Horizontal) g.panX = value;
    else g.panY = value;
    g.focusX = position.x();
    g.focusY = position.y();
    // In the cut mat layout the design does not move sideways; the horizontal value is still
    // stored in panX.
    g.transform = Matrix4::translation(board->cutMatLayout ? 0 : g.panX, g.panY);
    LayerTransformOperation().applyScaleChange();
}

void LayerTransformOperation::applyScaleChange(const std::optional<QPointF>& pivot) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    // The step is applied in full first and corrected afterwards, so the limits are checked
    // against the bounds it really led to.
    transformAll(*board, board->gestureProvider->gestureData->transform, pivot);
    if (dynamic_cast<OutputBoard*>(board)) {
        if (const std::optional<QRectF> b = board->boardLayerBounds()) {
            // Without a paint rectangle the limit is computed with no view size.
            const std::optional<QSizeF> view = board->paintRect ? std::optional<QSizeF>(board->paintRect->size())
                                                                : std::nullopt;
            const Matrix4 t = detectionLimitTranslateForCutmatLayout(*b, view);
            if (!t.isIdentity()) transformAll(*board, t, pivot);
        }
    } else if (dynamic_cast<DesignBoard*>(board)) {
        // The scale is corrected before the position, and the bounds are read again in between,
        // because scaling changes the edges from which the translation is worked out.
        if (const std::optional<QRectF> b = board->boardLayerBounds()) {
            const Matrix4 s = detectionLimitScale(*b);
            if (!s.isIdentity()) transformAll(*board, s, pivot);
        }
        if (const std::optional<QRectF> b = board->boardLayerBounds()) {
            const Matrix4 t = detectionLimitTranslate(*b, board->paintRect);
            if (!t.isIdentity()) transformAll(*board, t, std::nullopt);
        }
    }
    // Comes after the corrections, so that the ruler matches the final place of the board. The
    // events below are fired even if the step moved nothing.
    updateRuler(*board);
    eventBus().fireNew<CanvasDirtyEvent>();
    eventBus().fireNew<CanvasPanZoomDirtyEvent>();
    eventBus().fireNew<CanvasDesignDirtyEvent>();
    eventBus().fireNew<RefreshCustomTextEvent>();
}

void LayerTransformOperation::applyCanvasScaleChange(const QPointF& focal) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    std::optional<QRectF> reference = board->boardLayerBounds();
    if (dynamic_cast<OutputBoard*>(board)) {
        for (const LayerPtr& l : board->layerProvider->layers) {
            if (auto mat = dynamic_cast<const NVCutPadMaterialLayer*>(l.get())) {
                // On an output board the first cut pad material layer decides. If it has no work
                // area, the board layer's bounds stay the reference, and later layers are not
                // asked.
                if (const std::optional<QRectF> work = mat->workAreaBounds()) reference = work;
                break;
            }
        }
    }
    // Element 0 is the horizontal scale. The width is compared with a tolerance because repeated
    // scaling leaves rounding errors: at 2702.0004 a step of 0.98 returns without firing events,
    // while 1.02 goes on.
    const Matrix4& step = board->gestureProvider->gestureData->transform;
    // At the smallest zoom a shrinking pinch does nothing; an enlarging one acts.
    if (reference && std::abs(reference->width() - kMinPinchWidth) < 0.001 && step[0] < 1) return;
    transformAll(*board, step, focal);
    if (const std::optional<QRectF> b = board->boardLayerBounds()) {
        // Scaling back about the same focal point keeps that point where the pinch holds it.
        const Matrix4 s = detectionLimitScale(*b, kMinPinchWidth);
        if (!s.isIdentity()) transformAll(*board, s, focal);
    }
    // Measured again because the correction above may have changed the size; the translation must
    // fit the final one.
    if (const std::optional<QRectF> b = board->boardLayerBounds()) {
        const Matrix4 t = detectionLimitTranslate(*b, board->paintRect);
        if (!t.isIdentity()) transformAll(*board, t, std::nullopt);
    }
    updateRuler(*board);
    // Either the selection frame is redrawn at its new place, or the canvas is marked dirty
    // directly.
    if (board->selectProvider->isSelected()) board->redrawOverLayer(board->selectProvider->selected);
    else eventBus().fireNew<CanvasDirtyEvent>();
    eventBus().fireNew<CanvasPanZoomDirtyEvent>();
    eventBus().fireNew<CanvasDesignDirtyEvent>();
    eventBus().fireNew<RefreshCustomTextEvent>();
}

// ---- layers ----

void LayerTransformOperation::applySelectorTransform(const Matrix4& matrix, std::optional<bool> inverseX,
                                                     std::optional<bool> inverseY, const std::optional<QPointF>& pivot) {
    // Acts on the current board's selection. The history methods below measure the board they are
    // handed, so that has to be the current board too, as applySelectedLayerTransform makes sure.
    PaintingBoard* board = Application::currentBoard();
    if (!board || !board->selectProvider->isSelected()) return;
    applyTransform(board->selectProvider->selected, matrix, inverseX, inverseY, pivot);
}

// The flags are absolute values, not toggles, and an empty one leaves the layer's flag alone. They
// are set before the transform, so the layer already has them when it is transformed. No undo
// record is made here.
void LayerTransformOperation::applyTransform(const LayerList& layers, const Matrix4& matrix,
                                             std::optional<bool> inverseX, std::optional<bool> inverseY,
                                             const std::optional<QPointF>& pivot) {
    for (const LayerPtr& l : layers) {
        if (inverseX) l->inverseX = *inverseX;
        if (inverseY) l->inverseY = *inverseY;
        l->transform(matrix, pivot);
    }
}

// Mirrors each layer within its own box, not the list as a whole. With left 10 and width 40, the
// left edge goes from 10 to 50 and stays there, being the pivot; the right edge goes from 50 to 90
// and is mirrored to 10. The box therefore still spans 10 to 50. Layers without bounds are
// skipped.
void LayerTransformOperation::transformMirror(const LayerList& layers) {
    for (const LayerPtr& l : layers) {
        const std::optional<QRectF> b = l->boundingBox();
        if (!b) continue;
        l->transform(Matrix4::translation(b->width(), 0));
        l->transform(effectiveTransform(Matrix4::scaling(-1, 1), QPointF(b->left() + b->width(), b->top())));
    }
}

void LayerTransformOperation::applySelectedLayerTransform(NVLayerProperty property, double value) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    switch (property) {
    case NVLayerProperty::width:
    case NVLayerProperty::height:
        // A size of zero or less would collapse or flip the selection, so it is ignored; the
        // redraw below still happens.
        if (value > 0) _transformWidthHeightToHistory(*board, value, property);
        break;
    case NVLayerProperty::lock:
        // Toggles the lock whatever the value is, and returns early because no layer has changed.
        board->ratioLocked = !board->ratioLocked;
        return;
    case NVLayerProperty::angle:
        _transformAngleToHistory(*board, value);
        // A turn changes how the layers look, so their cached pictures in the layer tree have to
        // be dropped.
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::clearCaches);
        break;
    case NVLayerProperty::x:
    case NVLayerProperty::y: _transformXYAxisToHistory(*board, value, property); break;
    case NVLayerProperty::fontSize: _transformInputFontSizeToHistory(*board, value); break;
    case NVLayerProperty::fontSpace: _transformInputFontSpaceToHistory(*board, value); break;
    case NVLayerProperty::fontLineSpace: _transformInputFontLineSpaceToHistory(*board, value); break;
    default: break;
    }
    board->redrawOverLayer(board->selectProvider->selected);
}

double LayerTransformOperation::inputToBoardUnits(const PaintingBoard& board, NVLayerProperty property, double value) {
    if (auto design = dynamic_cast<const DesignBoard*>(&board)) return design->getLayerCurrentSizeForInputNumber(property, value);
    return board.toInchBySizeUnit(value) * (kBoardUnits / 150) * board.getScale();
}

void LayerTransformOperation::_transformWidthHeightToHistory(PaintingBoard& board, double value,
                                                             NVLayerProperty property) {
    const std::optional<QRectF> frame = frameBounds(*board.selectProvider);
    if (!frame) return;
    const double target = inputToBoardUnits(board, property, value);
    const bool width = property == NVLayerProperty::width;
    // The new size relative to the frame: a target of 300 on a frame 200 wide gives 1.5. Unlocked,
    // only the edited side is scaled by it; locked, both are. A negative ratio under the lock
    // leaves both factors at 1.
    double ratio = target / (width ? frame->width() : frame->height());
    double sx = 1, sy = 1;
    if (!board.ratioLocked) {
        (width ? sx : sy) = ratio;
    } else if (ratio >= 0) {
        sx = sy = ratio;
    } else {
        ratio = 1;
    }
    const BoundsMap before = _getSelectedLayersBoundsMap(board);
    // The frame's top left corner is the fixed point, so the selection grows to the right and
    // downwards.
    applySelectorTransform(effectiveTransform(Matrix4::scaling(sx, sy), frame->topLeft()));
    const BoundsMap after = _getSelectedLayersBoundsMap(board);
    _pushTransformHistory(board, before, after);
}

void LayerTransformOperation::_transformXYAxisToHistory(PaintingBoard& board, double value, NVLayerProperty property) {
    const double target = inputToBoardUnits(board, property, value);
    // Typed positions count from the board layer's top left corner, or from (0, 0) if it has no
    // bounds.
    const QPointF origin = board.boardLayerBounds().value_or(QRectF()).topLeft();
    const std::optional<QRectF> bounds = computeBoundingBox(board.selectProvider->selected);
    if (!bounds) return;
    // The shift is the wanted edge minus the present one. With the board's left at 100, a target
    // of 50 and the selection's left at 120, it is 50 + 100 - 120 = 30, which puts the selection
    // at 150.
    const Matrix4 move = property == NVLayerProperty::x
                             ? Matrix4::translation(target + origin.x() - bounds->left(), 0)
                             : Matrix4::translation(0, target + origin.y() - bounds->top());
    const BoundsMap before = _getSelectedLayersBoundsMap(board);
    applySelectorTransform(move);
    const BoundsMap after = _getSelectedLayersBoundsMap(board);
    _pushTransformHistory(board, before, after);
}

void LayerTransformOperation::_transformAngleToHistory(PaintingBoard& board, double value) {
    const SelectProvider& selector = *board.selectProvider;
    const QPointF pivot = frameBounds(selector).value_or(QRectF()).center();
    const LayerPtr last = selector.lastLayer();
    // For a single selection the value is the final angle, so the layer's present angle is
    // subtracted: from 30, an input of 45 turns by 15 degrees. A multiple selection has no common
    // angle, so 45 turns it by the full 45.
    const double reference = selector.mode == SelectorMode::multiple ? 0 : (last ? last->angle : 0);
    const ValueMap rotateBefore = _getSelectedLayersRotateMap(board);
    const BoundsMap before = _getSelectedLayersBoundsMap(board);
    const double turn = (value - reference) * std::numbers::pi / 180;
    applySelectorTransform(effectiveTransform(computeRotation(turn), pivot));
    const ValueMap rotateAfter = _getSelectedLayersRotateMap(board);
    const BoundsMap after = _getSelectedLayersBoundsMap(board);
    // The turn goes into the record in radians. The four empty maps say that no text values
    // changed.
    _pushTransformHistory(board, before, after, rotateBefore, rotateAfter, {}, {}, {}, {}, turn);
}

void LayerTransformOperation::_transformInputFontSizeToHistory(PaintingBoard& board, double value) {
    _transformTextsToHistory(board, [&] {
        return LayerTextOperation().updateFontSize(value, selectedTexts(*board.selectProvider));
    });
}

void LayerTransformOperation::_transformInputFontSpaceToHistory(PaintingBoard& board, double value) {
    const LayerList texts = selectedTexts(*board.selectProvider);
    ValueMap spaces;
    // The old spacings must be collected before the change runs, since it overwrites them. A text
    // with none set counts as 0.
    for (const LayerPtr& l : texts) spaces.insert(l->id, static_cast<TextLayer&>(*l).wordSpace.value_or(0));
    _transformTextsToHistory(
        board, [&] { return LayerTextOperation().updateWordSpaceTextLayer(value, texts); }, spaces);
}

void LayerTransformOperation::_transformInputFontLineSpaceToHistory(PaintingBoard& board, double value) {
    const LayerPtr last = board.selectProvider->lastLayer();
    if (!isExactly<TextLayer>(last)) return;
    // Only the last text changes: the others keep their line spacing, and their undo too.
    ValueMap lineSpaces;
    // An unset line spacing is recorded as 1, the value new texts are created with.
    lineSpaces.insert(last->id, static_cast<TextLayer&>(*last).lineSpace.value_or(1));
    const auto change = [&] {
        return LayerTextOperation::editTexts({last}, [value](TextLayer& text) { return text.changeFontWordsLineSpace(value); });
    };
    _transformTextsToHistory(board, change, {}, lineSpaces);
}

// Common frame for the text inputs: measure, run the change, measure again, push one record. The
// change returns whether any text took it; if none did, nothing is pushed, so undo gets no empty
// step.
void LayerTransformOperation::_transformTextsToHistory(PaintingBoard& board, const std::function<bool()>& change,
                                                       const ValueMap& fontSpace, const ValueMap& fontLineSpace) {
    const TextMap valuesBefore = _getSelectedTextsMap(board);
    const BoundsMap before = _getSelectedLayersBoundsMap(board);
    if (!change()) return;
    const BoundsMap after = _getSelectedLayersBoundsMap(board);
    TextMap originText, newText;
    for (const auto& [id, now] : _getSelectedTextsMap(board)) {
        const TextSizeSpacing* was = valuesBefore.find(id);
        // Texts that refused the edit or already had the value are left out. With two texts
        // selected and one refusing, the text maps hold just the other, while the bounds maps
        // still cover the whole selection.
        if (!was || *was == now) continue;
        originText.insert(id, *was);
        newText.insert(id, now);
    }
    _pushTransformHistory(board, before, after, {}, {}, fontSpace, fontLineSpace, originText, newText);
}

LayerTransformOperation::TextMap LayerTransformOperation::_getSelectedTextsMap(const PaintingBoard& board) const {
    TextMap out;
    for (const LayerPtr& l : selectedTexts(*board.selectProvider))
        out.insert(l->id, static_cast<const TextLayer&>(*l).sizeAndSpacing());
    return out;
}

LayerTransformOperation::BoundsMap LayerTransformOperation::_getSelectedLayersBoundsMap(const PaintingBoard& board) const {
    BoundsMap out;
    // A layer without bounds is entered with an empty rectangle instead of being skipped, so the
    // maps from before and after a change hold the same ids.
    for (const LayerPtr& l : board.selectProvider->selected)
        out.insert(l->id, l->boundingBox().value_or(QRectF(0, 0, 0, 0)));
    return out;
}

LayerTransformOperation::ValueMap LayerTransformOperation::_getSelectedLayersRotateMap(const PaintingBoard& board) const {
    ValueMap out;
    for (const LayerPtr& l : board.selectProvider->selected) out.insert(l->id, l->angle);
    return out;
}

// Several parameters share the same map type, so swapped arguments would compile without a
// warning. An empty map means that the step did not change that kind of value, and turn is set by
// the angle input alone.
void LayerTransformOperation::_pushTransformHistory(PaintingBoard& board, const BoundsMap& originBounds,
                                                    const BoundsMap& newBounds, const ValueMap& originRotate,
                                                    const ValueMap& newRotate, const ValueMap& fontSpace,
                                                    const ValueMap& fontLineSpace, const TextMap& originText,
                                                    const TextMap& newText, std::optional<double> turn) {
    LayerProvider::TransformMaps maps;
    maps.turn = turn;
    maps.originRotateMap = originRotate;
    maps.newRotateMap = newRotate;
    maps.fontSpace = fontSpace;
    maps.fontLineSpace = fontLineSpace;
    maps.originTextMap = originText;
    maps.newTextMap = newText;
    board.layerProvider->addLayerTransformToHistory(originBounds, newBounds, maps);
}
