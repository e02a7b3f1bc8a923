/*
 * Runs a design canvas: it paints the layer list through a picture cache, moves newly added layers
 * into view and rebuilds the selection overlay. A paint derives the unit size from the board
 * layer's bounds, lays the grid if it is the first one, places flagged layers and then hands the
 * whole list to the cache. Painting, placement and number conversion all measure against the board
 * layer's current bounding box, so that layer has to exist first. Changes to the selection rewrite
 * the overlay layers in the same list and are announced through events.
 */
#include "core/painting_board/design_board.h"

#include <algorithm>
#include <typeinfo>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_painting_board_layer.h"
#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/utils/event_utils.h"

namespace {

// The running session's exact class (the select session when no application runs).
const std::type_info& sessionType() {
    Application* app = Application::instance();
    return app ? typeid(app->sessionCategory()) : typeid(SelectToolSession);
}
}  // namespace

DesignBoard::DesignBoard(QWidget* context) : PaintingBoard(context) { _init(); }

// The gesture record is taken from the provider by shared pointer, so ruler values written here
// later are seen by every holder. The board layer must be created before it is added at the end.
void DesignBoard::_init() {
    gestureProvider = std::make_unique<GestureProvider>();
    gestureData = gestureProvider->gestureData;
    boardLayer = std::make_shared<NvPaintingBoardLayer>();
    selectProvider = std::make_unique<SelectProvider>();
    attach(std::make_unique<LayerProvider>());
    layerProvider->addLayer(boardLayer);
}

QRectF DesignBoard::workAreaBounds() const { return boardLayer->boundingBox().value_or(QRectF()); }

// The first paint's unit is preferred so that later zooming does not change the offset: with a
// first unit of 4 it stays (20, 8) even when unitPt has grown to 8. Before any paint the current
// unitPt stands in.
QPointF DesignBoard::placementOffset() const {
    const double u = firstUnitPt.value_or(unitPt);
    return QPointF(5 * u, 2 * u);
}

void DesignBoard::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    // Paint numbers restart with each frame, before any layer is painted.
    LayerData::paintCounter = 0;
    const QRectF w = workAreaBounds();
    unitPt = w.width() / SizeUnitExt::value(sizeUnit());
    if (!firstUnitPt) firstUnitPt = unitPt;
    // Must run before paintRect is set, because an empty paintRect is how it recognises the first
    // paint.
    _paintDefaultLayer(size);
    paintRect = QRectF(0, 0, size.width(), size.height());
    const QPointF offset = placementOffset();
    const double zoom = getScale();
    const LayerList& list = layerProvider->layers;
    // Placement only moves the layer it places, so all placements can come before the painting.
    for (const LayerPtr& layer : list) {
        // Feature layers are skipped with their flag left as it is.
        if (!layer->layerHelper.needsPlacement || isFeature(layer)) continue;
        const std::optional<QRectF> b = layer->boundingBox();
        const bool inside =
            b && b->left() >= w.left() && b->top() >= w.top() && b->right() <= w.right() && b->bottom() <= w.bottom();
        // A layer stays where it is only if cutMatLayout is set and its box lies wholly inside the
        // work area, edges included. With a work area from 0 to 600, a box ending at 600 stays and
        // one ending at 601 is moved. A layer without a box counts as outside.
        if (!(cutMatLayout && inside)) toViewPortByCutMatCoordinate(*layer, w, offset, zoom);
        layer->layerHelper.needsPlacement = false;
    }
    _paintCache.paintList(canvas, size, list, style);
    if (!initialZoomDone) {
        // Set before posting, so a paint set off by these events does not post them again.
        initialZoomDone = true;
        post(*EventUtils::zoomByAction(boardLayerBounds(), ZoomAction::zoomIn, 0.25));
        post(CreateLayerUpdateGridLayerEvent());
    }
}

// The grid must be alive, cover the view and still be in this board's list; one kept alive
// elsewhere after its removal does not count.
bool DesignBoard::paintCoversView() const {
    const std::shared_ptr<NvPaintingGridStyleLayer> grid = _grid.lock();
    if (!grid || !grid->coversView()) return false;
    const LayerList& list = layerProvider->layers;
    return std::any_of(list.begin(), list.end(), [&](const LayerPtr& l) { return l.get() == grid.get(); });
}

void DesignBoard::_paintDefaultLayer(const QSizeF& size) {
    if (paintRect) return;
    auto grid = std::make_shared<NvPaintingGridStyleLayer>(context, gestureData);
    // Without a ruler result the record keeps its earlier ruler values, and the grid is added all
    // the same.
    if (const std::optional<RulerMetrics> r = computeRuler(QRectF(0, 0, size.width(), size.height()), size.width())) {
        gestureData->rulerStep = r->rulerStep;
        gestureData->rulerScreenStep = r->rulerScreenStep;
        gestureData->rulerOrigin = r->rulerOrigin;
    }
    layerProvider->addLayer(grid);
    _grid = grid;
    eventBus().fireNew<InitCanvaseSpaceDirtyEvent>();
}

// Unlike the placement in paint, this moves the layer even if it already lies inside the work
// area. Clearing the flag keeps the next paint from moving it again.
void DesignBoard::fitLayout(const LayerPtr& layer, const std::optional<QPointF>& at) {
    if (!layer) return;
    toViewPortByCutMatCoordinate(*layer, workAreaBounds(), at.value_or(placementOffset()), getScale());
    layer->layerHelper.needsPlacement = false;
}

void DesignBoard::redrawOverLayer(const LayerList& layers, const std::optional<QRectF>& bounds, bool history) {
    SelectProvider& s = *selectProvider;
    if (!layers.empty()) {
        // The old overlay goes without the history argument here; only adding the new one passes
        // it on.
        layerProvider->removeWhere([](const LayerPtr& l) { return isOverlayer(l); });
        const QRectF b = bounds.value_or(computeBounds(layers));
        // With a zero rectangle no overlay is added, yet the mode and the events below still
        // follow.
        if (b != QRectF(0, 0, 0, 0)) {
            const std::type_info& session = sessionType();
            LayerPtr frame;
            if (session != typeid(LayerAnchorPointSession)) {
                auto tools = std::make_shared<NVToolsOverlayer>();
                tools->create(b);
                frame = tools;
            } else if (std::dynamic_pointer_cast<NVAnchorPointOverlayer>(layers.back())) {
                // Selecting the anchor overlay itself keeps the current overlay instead of
                // building another around it.
                frame = s.overlay;
            } else {
                auto anchor = std::make_shared<NVAnchorPointOverlayer>();
                anchor->create(std::dynamic_pointer_cast<ShapeLayer>(layers.back()));
                frame = anchor;
            }
            if (frame) {
                const bool selectSession = session == typeid(SelectToolSession);
                // An existing anchor overlay survives this line outside the select session; any
                // other overlay, or none, is replaced by the new frame.
                if (!std::dynamic_pointer_cast<NVAnchorPointOverlayer>(s.overlay) || selectSession) s.overlay = frame;
                // An anchor overlay of the same shape keeps its node state outside the select session.
                if (auto anchor = std::dynamic_pointer_cast<NVAnchorPointOverlayer>(s.overlay);
                    anchor && anchor->ancestorId != frame->ancestorId)
                    s.overlay = frame;
                layerProvider->addLayer(s.overlay, history);
            }
        }
        s.mode = layers.size() < 2 ? SelectorMode::single : SelectorMode::multiple;
        eventBus().fireNew<LayerPropertyDirtyEvent>();
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::clearCaches);
        eventBus().fireNew<ChangeTextAttributesEvent>();
    } else {
        layerProvider->removeWhere([](const LayerPtr& l) { return isOverlayer(l); }, history);
        s.mode = SelectorMode::single;
        s.setTarget(SelectorTarget::folder);
        eventBus().fireNew<LayerSubToolDirtyEvent>();
        for (const LayerPtr& l : layerProvider->getLayers()) l->setSelected(false, std::nullopt);
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::update);
    }
    eventBus().fireNew<CanvasDirtyEvent>();
}

void DesignBoard::setFakePaint(bool fakePaint) {
    // The filter turns down image and text layers.
    fakePaintSelected(fakePaint, [](const LayerData& l) { return !l.isImageLayer() && !l.isTextLayer(); });
}

double DesignBoard::getLayerCurrentSizeForInputNumber(NVLayerProperty property, double value) const {
    switch (property) {
    case NVLayerProperty::width:
    case NVLayerProperty::height:
    case NVLayerProperty::x:
    case NVLayerProperty::y: {
        const double origin = boardLayer->originBounds ? boardLayer->originBounds->width() : kBoardUnits;
        const double current = workAreaBounds().width();
        // The origin width cancels out, leaving inches * current / 150. For 2 inches, a current
        // width of 600 and an origin of 300, that is 2 * 2 * 2 = 8. x and y are scaled like
        // lengths, without adding the work area's corner.
        return toInchBySizeUnit(value) * (current / origin) * (origin / 150);
    }
    default: return 0;
    }
}
