#pragma once
// The basic shapes with their template assets, and the group/ungroup operation.
#include <QString>
#include <optional>

enum class NVShape {
    hexagon,
    rect,
    circle,
    star,
    heart,
    arch,
    banner1,
    banner2,
    diamond,
    oval,
    triangle,
    line,
    rectangle,
    semicircle,
};

enum class NVLayerOperation { group, ungroup };

namespace ShapeExt {
// The template's asset path ("assets/svg/…"); none for `line`, which the line tool draws itself.
std::optional<QString> file(NVShape shape);
// "NVShape.<name>".
QString toString(NVShape shape);
}  // namespace ShapeExt

// "NVLayerOperation.<name>".
QString toString(NVLayerOperation op);
