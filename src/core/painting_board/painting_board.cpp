/*
 * Holds what the boards share: wiring the layer store to selection and command sink, snapshot
 * painting, unit conversion, zoom and command dispatch. A derived board has to create its
 * selection before calling attach, and its gesture state too before dispose, which uses all three
 * providers without checking them.
 */
#include "core/painting_board/painting_board.h"

#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/feature/nv_painting_board_layer.h"
#include "core/painting_board/art_board_center.h"
#include "foundation/config/global_instance.h"

PaintingBoard::PaintingBoard(QWidget* context)
    : context(context), id(GlobalInstance::instance().uuid.v4()) {}

PaintingBoard::~PaintingBoard() = default;

void PaintingBoard::dispose() {
    selectProvider->resetAll();
    gestureProvider->dispose();
    layerProvider->dispose();
}

void PaintingBoard::attach(std::unique_ptr<LayerProvider> provider) {
    layerProvider = std::move(provider);
    // A raw pointer to the present selection: a board that replaces its selectProvider must wire
    // the store again.
    layerProvider->selectProvider = selectProvider.get();
    layerProvider->dispatchCommand = [this](const UserInterfaceEvent& e) { post(e); };
}

void PaintingBoard::fakePaintSelected(bool fakePaint, const std::function<bool(const LayerData&)>& takes) {
    // Layers are held weakly, so one deleted during a drag is skipped and not kept alive by this
    // list.
    for (const std::weak_ptr<LayerData>& w : _fakePainted) {
        if (const LayerPtr l = w.lock()) l->fakePaint = false;
    }
    _fakePainted.clear();
    for (const LayerPtr& l : selectProvider->selected) {
        if (!takes(*l)) continue;
        l->fakePaint = fakePaint;
        if (fakePaint) _fakePainted.push_back(l);
    }
}

SizeUnit PaintingBoard::sizeUnit() const { return center ? center->sizeUnit : SizeUnit::inch; }

double PaintingBoard::toInchBySizeUnit(double value) const {
    switch (sizeUnit()) {
    case SizeUnit::mm: return value / 25.4;
    case SizeUnit::cm: return value / 2.54;
    case SizeUnit::px: return value / 100;
    case SizeUnit::inch: break;
    }
    return value;
}

std::optional<QRectF> PaintingBoard::boardLayerBounds() const {
    return boardLayer ? boardLayer->boundingBox() : std::nullopt;
}

double PaintingBoard::getScale() const {
    const std::optional<QRectF> b = boardLayerBounds();
    // A board layer 21616 units wide gives 21616 / 10808 = a zoom of 2.
    return b ? b->width() / kBoardUnits : 1;
}

void PaintingBoard::post(const UserInterfaceEvent& event) const {
    if (dispatchCommand) dispatchCommand(event);
    else EventDispatcher::dispatch(event);
}
