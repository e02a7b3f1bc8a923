/*
 * Maps the shape and layer-operation enums to text through fixed switches with no shared state. A
 * shape gives two independent strings: the path of its template asset, which can be absent, and a
 * printable name built from the helper table below.
 */
#include "core/graphic/common/nv_shape.h"

namespace {
// Each enumerator has its own case and there is no `default`, so a compiler that checks enum
// switches can point here when a shape is added. The empty string is left for a value outside the
// enum.
const char* shapeName(NVShape s) {
    switch (s) {
        case NVShape::hexagon: return "hexagon";
        case NVShape::rect: return "rect";
        case NVShape::circle: return "circle";
        case NVShape::star: return "star";
        case NVShape::heart: return "heart";
        case NVShape::arch: return "arch";
        case NVShape::banner1: return "banner1";
        case NVShape::banner2: return "banner2";
        case NVShape::diamond: return "diamond";
        case NVShape::oval: return "oval";
        case NVShape::triangle: return "triangle";
        case NVShape::line: return "line";
        case NVShape::rectangle: return "rectangle";
        case NVShape::semicircle: return "semicircle";
    }
    return "";
}
}  // namespace

// Paths are spelled out because their prefixes differ ("shape_star.svg" but "circle.svg"), so they
// can't be composed from the name. `rect` and `rectangle` share one file, so a path doesn't lead
// back to a single shape.
std::optional<QString> ShapeExt::file(NVShape shape) {
    switch (shape) {
        case NVShape::hexagon: return QStringLiteral("assets/svg/hexagon.svg");
        case NVShape::rect:
        case NVShape::rectangle: return QStringLiteral("assets/svg/rect.svg");
        case NVShape::circle: return QStringLiteral("assets/svg/circle.svg");
        case NVShape::star: return QStringLiteral("assets/svg/shape_star.svg");
        case NVShape::heart: return QStringLiteral("assets/svg/shape_heart.svg");
        case NVShape::arch: return QStringLiteral("assets/svg/shape_arch.svg");
        case NVShape::banner1: return QStringLiteral("assets/svg/shape_banner1.svg");
        case NVShape::banner2: return QStringLiteral("assets/svg/shape_banner2.svg");
        case NVShape::diamond: return QStringLiteral("assets/svg/shape_diamond.svg");
        case NVShape::oval: return QStringLiteral("assets/svg/shape_oval.svg");
        case NVShape::triangle: return QStringLiteral("assets/svg/shape_triangle.svg");
        case NVShape::semicircle: return QStringLiteral("assets/svg/semicircle.svg");
        case NVShape::line: return std::nullopt;
    }
    return std::nullopt;
}

// Unlike the asset path, this keeps `rect` and `rectangle` apart: "NVShape.rect" and
// "NVShape.rectangle".
QString ShapeExt::toString(NVShape shape) { return QStringLiteral("NVShape.") + QLatin1String(shapeName(shape)); }

// Anything but `group` prints as "ungroup", so a further operation would need its own branch here.
QString toString(NVLayerOperation op) {
    return QStringLiteral("NVLayerOperation.") +
           (op == NVLayerOperation::group ? QStringLiteral("group") : QStringLiteral("ungroup"));
}
