#include "core/graphic/history/layer_history.h"

#include <typeinfo>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/shape_layer.h"

bool LayerHistory::isDesignKind(const LayerData* layer) {
    if (!layer) return false;
    const std::type_info& t = typeid(*layer);
    if (t == typeid(FolderLayer) || t == typeid(GroupLayer) || t == typeid(ShapeLayer) || t == typeid(ImageLayer) ||
        t == typeid(DrawShapeLayer) || t == typeid(LineShapeLayer))
        return true;
    // The text leaf (a shape) and the text container (a folder) answer isTextLayer.
    return layer->isTextLayer() && (dynamic_cast<const ShapeLayer*>(layer) || dynamic_cast<const FolderLayer*>(layer));
}

bool LayerHistory::isTopLevel(const LayerData& layer) { return layer.ancestorId == layer.id; }
