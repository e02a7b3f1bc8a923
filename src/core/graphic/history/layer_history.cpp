#include "core/graphic/history/layer_history.h"

#include <typeinfo>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"

bool LayerHistory::isDesignKind(const LayerData* layer) {
    if (!layer) return false;
    const std::type_info& t = typeid(*layer);
    return t == typeid(NVTextLayer) || t == typeid(FolderLayer) || t == typeid(GroupLayer) || t == typeid(ShapeLayer) ||
           t == typeid(TextLayer) || t == typeid(ImageLayer) || t == typeid(DrawShapeLayer) ||
           t == typeid(LineShapeLayer);
}

bool LayerHistory::isTopLevel(const LayerData& layer) { return layer.ancestorId == layer.id; }
