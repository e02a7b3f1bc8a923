#pragma once
// The design document: a layer tree's SVG fragments inside the document element with the
// 864 x 864 view box that the design page and the cloud save write.
#include <QString>

#include "core/graphic/layer/layer_data.h"

namespace DesignSvg {
// The document element's start tag (SVG and XLink namespaces, x and y "0px", view box).
QString documentStart();
// documentStart(), the root's toSvgString (default options), "</svg>\n      ".
QString designDocument(const LayerData& root);
}  // namespace DesignSvg
