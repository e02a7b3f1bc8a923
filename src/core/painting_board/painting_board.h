#pragma once
// One canvas: its layer store, selection and gesture state, the board coordinate space (the board
// layer's square of 10808 units stands for 150 inches at zoom 1) and the unit conversions. The
// design and output boards paint it and build its selection overlays.
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/common/size_unit.h"
#include "core/graphic/layer/layer_data.h"
#include "core/provider/gesture_provider.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"

class ArtBoardCenter;
class NvPaintingBoardLayer;
class QPainter;
class UserInterfaceEvent;

class PaintingBoard : public LayerMixin {
public:
    using CommandSink = std::function<void(const UserInterfaceEvent&)>;

    explicit PaintingBoard(QWidget* context);
    virtual ~PaintingBoard();
    PaintingBoard(const PaintingBoard&) = delete;
    PaintingBoard& operator=(const PaintingBoard&) = delete;

    // selectProvider.resetAll(), gestureProvider.dispose(), layerProvider.dispose().
    virtual void dispose();

    // Paints the board's layers into a canvas of that size.
    virtual void paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style = std::nullopt) = 0;
    // Rebuilds the selection overlay around the layers, or clears it for an empty list.
    virtual void redrawOverLayer(const LayerList& layers, const std::optional<QRectF>& bounds = std::nullopt,
                                 bool history = false) = 0;
    // Snapshot painting of the selected layers while a drag runs. Turned off, it ends for every
    // layer it was turned on for, whatever the selection became since.
    virtual void setFakePaint(bool fakePaint) = 0;

    // The display unit of the registry (inch without one).
    SizeUnit sizeUnit() const;
    // A value in the display unit, in inches.
    double toInchBySizeUnit(double value) const;
    // The zoom: board-layer width / 10808 (1 without a board layer).
    double getScale() const;
    // Current bounds of the board's own layer; absent while the board has no board layer.
    virtual std::optional<QRectF> boardLayerBounds() const;

    LayerProvider* getLayerProvider() const { return layerProvider.get(); }
    SelectProvider* getSelectProvider() const { return selectProvider.get(); }
    GestureProvider* getGestureProvider() const { return gestureProvider.get(); }
    void setClipBoardLayerDatas(LayerList layers) { clipBoardLayerDatas = std::move(layers); }

    // Hands a command to the dispatcher (or to what a test put here).
    void post(const UserInterfaceEvent& event) const;

    QPointer<QWidget> context;
    QString id;  // version-4 UUID, made at construction
    bool isCurrent = false;
    std::unique_ptr<LayerProvider> layerProvider;
    std::unique_ptr<SelectProvider> selectProvider;
    std::unique_ptr<GestureProvider> gestureProvider;
    std::shared_ptr<NvPaintingBoardLayer> boardLayer;
    // (0, 0, width, height) of the last paint; absent until the first paint.
    std::optional<QRectF> paintRect;
    // View units per display unit (design) or per mat inch (output).
    double unitPt = 0;
    // Copied layers waiting for a paste.
    LayerList clipBoardLayerDatas;
    bool cutMatLayout = false;
    bool ratioLocked = true;
    std::optional<int> printSizeIndex;
    std::optional<int> preprintSizeIndex;
    // The registry that made the board (its display unit); none for a board made alone.
    ArtBoardCenter* center = nullptr;
    CommandSink dispatchCommand;

protected:
    // Wires a new layer store to this board's selection and command sink.
    void attach(std::unique_ptr<LayerProvider> provider);
    // Turns snapshot painting on for the selected layers that take it, or off for them and for those
    // it was turned on for. A double click empties the selection between its press and its
    // release: a folder left drawing its snapshot would stay behind as the view moves, its
    // children where they were.
    void fakePaintSelected(bool fakePaint, const std::function<bool(const LayerData&)>& takes);

private:
    std::vector<std::weak_ptr<LayerData>> _fakePainted;
};
