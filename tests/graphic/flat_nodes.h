#pragma once
// Releases every handle of a flat walk, as the importer does once it has read them.
#include <memory>
#include <vector>

#include "graphic_plugin_ffi/graphic.h"
#include "graphic_plugin_ffi/graphic_bindings.h"

namespace graphictest {

inline void releaseFlatNodes(const std::vector<std::shared_ptr<NodeKind>>& nodes) {
    GraphicBindings& lib = GraphicBindings::instance();
    for (const auto& n : nodes) {
        if (auto* g = dynamic_cast<GroupNode*>(n.get())) lib.resvg_group_destroy(g->handle);
        else if (auto* p = dynamic_cast<PathNode*>(n.get())) Graphic::freePathNodePtr(p->handle);
        else if (auto* i = dynamic_cast<ImageNode*>(n.get())) Graphic::freeImageNodePtr(i->handle);
        else if (auto* t = dynamic_cast<TextNode*>(n.get())) lib.resvg_text_destroy(t->handle);
    }
}

}  // namespace graphictest
