#pragma once
// A board's selection: the selected layers sorted by paint index (first = lowest, last = topmost),
// the mode and target, the overlays that show it, and the enable rules of the commands that act
// on it.
#include <QColor>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/graphic/common/layer_mixin.h"

class LayerData;
class NVMultipleOverLayer;
class TextLayer;
struct LayerProperty;

// What a click selects: the top-level layer, or the innermost path layer.
enum class SelectorTarget { folder, path };
enum class SelectorMode { single, multiple };

class SelectProvider : public LayerMixin {
public:
    using LayerPtr = std::shared_ptr<LayerData>;
    using LayerList = std::vector<LayerPtr>;

    virtual ~SelectProvider() = default;

    LayerList selected;
    // The selection frame, or the node-editing overlay while nodes are edited.
    LayerPtr overlay;
    std::shared_ptr<NVMultipleOverLayer> marquee;
    LayerList selectedNodes;
    SelectorMode mode = SelectorMode::single;
    SelectorTarget target = SelectorTarget::folder;

    // ---- reading ----
    LayerList selectedAllLayers() const { return selected; }
    // The selected layers that are a T (or derive from it).
    template <class T>
    std::vector<std::shared_ptr<T>> selectedLayers() const {
        std::vector<std::shared_ptr<T>> out;
        for (const LayerPtr& l : selected) {
            if (auto t = std::dynamic_pointer_cast<T>(l)) out.push_back(t);
        }
        return out;
    }
    bool isSelected() const { return !selected.empty(); }
    LayerPtr firstLayer() const { return selected.empty() ? nullptr : selected.front(); }
    LayerPtr lastLayer() const { return selected.empty() ? nullptr : selected.back(); }
    bool singleFolderLayerSelected() const;
    bool singleShapeLayerSelected() const;
    bool singleImageLayerSelected() const;
    // The last selected layer when its class is exactly TextLayer.
    std::shared_ptr<TextLayer> selectedTextLayer() const;
    bool isSelectedTextLayer() const;

    // ---- changing ----
    void addLayer(const LayerPtr& layer);
    void removeLayer(const LayerPtr& layer);
    // The removed layers keep their selected state.
    void removeLayers(const std::function<bool(const LayerPtr&)>& test);
    void replaceAllLayers(const LayerList& layers);
    // Deselects and empties the selection; overlays, mode and target stay.
    void resetSelectedPath();
    virtual void resetAll();
    virtual void setTarget(SelectorTarget t, bool reset = true);

    // ---- command enabling ----
    bool layerGroupEnable() const;
    bool layerUngroupEnable() const;
    bool booleanIntersectEnable() const;
    bool boolEnable() const;

    // ---- colour and properties ----
    std::optional<QColor> getSelectedPathStyleColor() const;
    // Size, position (from `origin`) and angle of the selection in view units; absent when empty.
    std::shared_ptr<LayerProperty> getSelectedLayerProperty(const QPointF& origin) const;

private:
    static std::optional<QColor> _getSelectColor(const LayerPtr& layer);
    // Marks `layer` selected and appends it unless it is there already.
    void _insert(const LayerPtr& layer);
    // Marks the layer selected (highlighted when paths are the target).
    void _mark(const LayerPtr& layer) const;
    // Drops members whose container is selected too, then orders by paint index.
    void _normalize();
};
