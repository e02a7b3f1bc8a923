/*
 * Draws a cutting mat to scale, maps the design folder into its work area, and rebuilds the mat
 * when its sizes or the display unit change. The first paint builds the mat and derives unitPt
 * from it, the view units per mat inch; a rebuild computes its geometry from that value, so a size
 * change before the first paint is only stored. A paint runs in a fixed order: default layers,
 * then placement of flagged layers, then the cached painting. paintRect also serves as the mark
 * that the first paint is over.
 */
#include "core/painting_board/output_board.h"

#include <algorithm>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/feature/nv_painting_board_layer.h"
#include "core/graphic/layer/feature/nv_print_mark_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/painting_board/design_board.h"
#include "foundation/extensions/ui_extensions.h"

OutputBoard::OutputBoard(QWidget* context, QByteArray fontBytes) : PaintingBoard(context), fontBytes(std::move(fontBytes)) {
    _init();
}

void OutputBoard::_init() {
    cutPadWorkLayerScale = 0.7;
    cutMatLayout = true;
    gestureProvider = std::make_unique<GestureProvider>();
    boardLayer = std::make_shared<NvPaintingBoardLayer>();
    // The layer store is wired to the selection, so the selection comes first.
    selectProvider = std::make_unique<SelectProvider>();
    attach(std::make_unique<LayerOutputProvider>());
    // attach creates the layer store, so the board layer can only be added after it.
    layerProvider->addLayer(boardLayer);
}

// Without a stored pad size the mat counts as 12 inches wide: a length of 510 then gives 510 / 12
// = 42.5 view units per inch.
double OutputBoard::_getInchSpan(double length) const { return length / (cutPadSize ? cutPadSize->width() : 12.0); }

std::optional<double> OutputBoard::designUnitPt() const {
    Application* app = Application::instance();
    DesignBoard* design = app ? app->getTypeBoard<DesignBoard>() : nullptr;
    if (!design) return std::nullopt;
    // unitPt is 0 until the design board has measured it, hence the fallback to the work area
    // below. With no design board or an empty work area the result is absent, and the caller
    // leaves the folder unscaled.
    if (design->unitPt > 0) return design->unitPt;
    // A design board that has not painted yet: what its first paint would measure.
    const double w = design->workAreaBounds().width();
    return w > 0 ? std::optional<double>(w / SizeUnitExt::value(sizeUnit())) : std::nullopt;
}

void OutputBoard::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    LayerData::paintCounter = 0;
    _paintDefaultLayer(size);
    // Set only after _paintDefaultLayer, which takes a present paintRect to mean that the mat
    // exists; set earlier, the mat would not be built.
    if (!paintRect) paintRect = QRectF(0, 0, size.width(), size.height());
    // Placement only moves the layer it places, so all placements can come before the painting.
    _placeIntoMaterial();
    _paintCache.paintList(canvas, size, layerProvider->layers, style);
}

void OutputBoard::_placeIntoMaterial() {
    const std::optional<QRectF> m = cutPadWorkLayer ? cutPadWorkLayer->materialAreaBounds() : std::nullopt;
    for (const LayerPtr& layer : layerProvider->layers) {
        if (!layer->layerHelper.needsPlacement || isFeature(layer)) continue;
        // Cleared before the bounds are checked, so a layer is tried once per request even when it
        // has no bounds. Feature layers skipped above keep their flag.
        layer->layerHelper.needsPlacement = false;
        const std::optional<QRectF> b = layer->boundingBox();
        if (!b || !m) continue;
        // A layer wholly inside the material, touching edges included, stays where it is.
        if (b->left() >= m->left() && b->top() >= m->top() && b->right() <= m->right() && b->bottom() <= m->bottom())
            continue;
        const Matrix4 t = detectionLimitPaintBound(b, m, true);
        if (!t.isIdentity()) layer->transform(t);
    }
}

void OutputBoard::_paintDefaultLayer(const QSizeF& size) {
    const SizeUnit unit = sizeUnit();
    if (paintRect) {
        // Later paints rebuild the mat only when the display unit has changed. The update flag is
        // false so that no CanvasDirtyEvent is fired from within a paint.
        if (cutPadWorkLayer && cutPadWorkLayer->sizeUnit != unit)
            refactorCutPad(materialSize, cutMode, cutPadSize, false);
        return;
    }
    auto mat = std::make_shared<NVCutPadMaterialLayer>(fontBytes, context);
    mat->unit = SizeUnitExt::name(unit);
    mat->sizeUnit = unit;
    mat->padGestureData = gestureProvider->gestureData;
    mat->margin = kMatMargin;
    paintSize = size;
    // The mat is a square sized by the smaller view side. In a 1000 x 800 view at scale 0.7, s is
    // 560, the span is taken from 560 - 50 = 510, and the translation below moves the mat by 220
    // and 120 to centre it.
    const double s = cutPadWorkLayerScale * std::min(size.width(), size.height());
    mat->unitSpan = _getInchSpan(s - 2 * kMatMargin);
    mat->build(QSizeF(s, s), QSizeF(s, s));
    mat->transform(Matrix4::translation(size.width() / 2 - s / 2, size.height() / 2 - s / 2));
    cutPadWorkLayer = mat;
    layerProvider->addLayer(mat);
    // Every later rebuild needs the mat's scale, with a design folder or without.
    const QRectF work = mat->workAreaBounds().value_or(QRectF());
    unitPt = work.width() / SizeUnitExt::cutpadValue(SizeUnit::inch);
    if (outputFolder) {
        if (const std::optional<double> designPt = designUnitPt()) {
            // View units per display unit on the mat, divided by design units per display unit. A
            // work area 510 wide with a cutpadValue of 12 gives 42.5; with 85 design units per
            // display unit, k is 0.5.
            const double k = work.width() / SizeUnitExt::cutpadValue(unit) / *designPt;
            transfromToCoordnateSpace(*outputFolder, work, k, k);
        }
        layerProvider->addLayer(outputFolder);
    }
    eventBus().fireNew<InitCanvaseSpaceDirtyEvent>();
}

void OutputBoard::refactorCutPad(const std::optional<QSizeF>& material, const std::optional<PatternInfoModel>& mode,
                                 const std::optional<QSizeF>& pad, bool update) {
    if (pad) cutPadSize = pad;
    if (material) materialSize = material;
    // Unlike the two sizes, the mode is replaced even when absent, so a call that omits it clears
    // the stored one.
    cutMode = mode;
    // Before the first paint there is no mat to rebuild: the first paint uses the stored sizes' unit.
    if (!cutPadWorkLayer) return;
    NVCutPadMaterialLayer& mat = *cutPadWorkLayer;
    const QSizeF p = pad.value_or(cutPadSize.value_or(QSizeF(12, 12)));
    const QSizeF q = material.value_or(materialSize.value_or(QSizeF(12, 12)));
    const double extra = 2 * kMatMargin;
    // The margin is added on both sides after scaling: 12 inches at unitPt 42.5 become 510 + 50 =
    // 560 view units.
    const QSizeF outline(p.width() * unitPt + extra, p.height() * unitPt + extra);
    const QSizeF area(q.width() * unitPt + extra, q.height() * unitPt + extra);
    // The outline's corner sits one margin up and left of the material area; labels may overhang it.
    const std::optional<QRectF> before = mat.materialAreaBounds();
    mat.children.clear();
    mat.materialAreaLayer.reset();
    mat.workAreaLayer.reset();
    const SizeUnit unit = sizeUnit();
    mat.unit = SizeUnitExt::name(unit);
    mat.sizeUnit = unit;
    mat.unitSpan = _getInchSpan(p.width() * unitPt);
    mat.build(area, outline);
    if (const std::optional<QRectF> after = mat.materialAreaBounds(); before && after)
        mat.transform(Matrix4::translation(before->left() - after->left(), before->top() - after->top()));
    if (cutMode && cutMode->isPrintable() && printMarkLayer) {
        const std::optional<QRectF> m = mat.materialAreaBounds();
        const std::optional<QRectF> marks = printMarkLayer->boundingBox();
        // Marks that already match the material are left alone, and the width test keeps the
        // division below from dividing by zero.
        if (m && marks && marks->width() > 0 && !RectExtension::equalTo(*marks, *m)) {
            // One factor serves both axes, so the marks keep their proportions: marks 255 wide on
            // a material 510 wide are scaled by 2 before being fitted into its bounds.
            const double f = m->width() / marks->width();
            printMarkLayer->transform(Matrix4::scaling(f, f));
            transfromInBounds(*printMarkLayer, *m);
        }
    }
    if (update) eventBus().fireNew<CanvasDirtyEvent>();
}

void OutputBoard::redrawOverLayer(const LayerList& layers, const std::optional<QRectF>& bounds, bool history) {
    SelectProvider& s = *selectProvider;
    const auto isFrame = [](const LayerPtr& l) { return dynamic_cast<const NVToolsOverlayer*>(l.get()) != nullptr; };
    if (!layers.empty()) {
        // The old frame goes without passing the history flag on; only the addition of the new one
        // carries it. When the selection is cleared further down, the removal carries it instead.
        layerProvider->removeWhere(isFrame);
        const QRectF b = bounds.value_or(computeBounds(layers));
        if (b != QRectF(0, 0, 0, 0)) {
            auto frame = std::make_shared<NVToolsOverlayer>();
            frame->create(b);
            s.overlay = frame;
            layerProvider->addLayer(s.overlay, history);
        }
        eventBus().fireNew<ChangeTextAttributesEvent>();
        return;
    }
    layerProvider->removeWhere(isFrame, history);
    // An empty list also ends the selection state: mode and target go back to single and folder,
    // and the layers lose their selected flag.
    s.mode = SelectorMode::single;
    s.setTarget(SelectorTarget::folder);
    eventBus().fireNew<LayerSubToolDirtyEvent>();
    for (const LayerPtr& l : layerProvider->getLayers()) l->setSelected(false, std::nullopt);
}

void OutputBoard::setFakePaint(bool fakePaint) {
    fakePaintSelected(fakePaint, [](const LayerData&) { return true; });
}
