#include "core/painting_board/output_board.h"

#include "core/event/dirty_event.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/feature/nv_painting_board_layer.h"

OutputBoard::OutputBoard(QWidget* context, QByteArray fontBytes) : PaintingBoard(context), fontBytes(std::move(fontBytes)) {
    cutMatLayout = true;
    gestureProvider = std::make_unique<GestureProvider>();
    boardLayer = std::make_shared<NvPaintingBoardLayer>();
    selectProvider = std::make_unique<SelectProvider>();
    attach(std::make_unique<LayerOutputProvider>());
    layerProvider->addLayer(boardLayer);
}

void OutputBoard::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    LayerData::paintCounter = 0;
    paintRect = QRectF(0, 0, size.width(), size.height());
    const LayerList& list = layerProvider->layers;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const LayerPtr& layer = list[i];
        const bool feature = dynamic_cast<const FeatureLayer*>(layer.get()) != nullptr;
        layer->paint(canvas, size, feature ? std::nullopt : style);
    }
}

void OutputBoard::redrawOverLayer(const LayerList& layers, const std::optional<QRectF>& bounds, bool history) {
    SelectProvider& s = *selectProvider;
    layerProvider->removeWhere([](const LayerPtr& l) { return isOverlayer(l); }, layers.empty() && history);
    if (!layers.empty()) {
        const QRectF b = bounds.value_or(computeBounds(layers));
        if (b != QRectF(0, 0, 0, 0)) {
            auto frame = std::make_shared<NVToolsOverlayer>();
            frame->create(b);
            s.overlay = frame;
            layerProvider->addLayer(s.overlay, history);
        }
        s.mode = layers.size() < 2 ? SelectorMode::single : SelectorMode::multiple;
        eventBus().fireNew<LayerPropertyDirtyEvent>();
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::clearCaches);
        eventBus().fireNew<ChangeTextAttributesEvent>();
    } else {
        s.mode = SelectorMode::single;
        s.setTarget(SelectorTarget::folder);
        eventBus().fireNew<LayerSubToolDirtyEvent>();
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::update);
    }
    eventBus().fireNew<CanvasDirtyEvent>();
}

void OutputBoard::setFakePaint(bool fakePaint) {
    for (const LayerPtr& l : selectProvider->selected) l->fakePaint = fakePaint;
}
