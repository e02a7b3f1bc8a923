#pragma once
// The contour offset's computation, apart from its panel: the shapes to offset, the marker style
// they are painted with, the black-and-white masks made from the rendered picture and the traced
// outline. The masks and the trace are pure and run on a worker thread.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/graphic/style/path_style.h"

class LayerData;
class PaintingBoard;
class ShapeLayer;

enum class OffsetType { inOffset, outOffset };
enum class CornersType { round };

namespace LayerOffset {

using LayerList = std::vector<std::shared_ptr<LayerData>>;
// Traces a mask into SVG text (the bitmap tracer unless a test injects another).
using Tracer = std::function<QString(const QImage& mask)>;

inline constexpr double kMaxDistance = 25.4;
inline constexpr QRgb kMarkerFill = 0xFF131313;
// The standard red of the toolkit: neither its red nor its green component is 19.
inline constexpr QRgb kMarkerStroke = 0xFFF44336;
inline constexpr int kBlurRadius = 5;
inline constexpr int kInternalThreshold = 199;

// No fill; a stroke of (91, 208, 216) one unit wide.
PathStyle previewStyle();

// Copies of the visible, not deleted shape-family layers under the layers, in order (folders,
// groups and text objects are entered; images left out). The board's layers never change.
LayerList flattenTree(const LayerList& layers);

// Fill 0xFF131313 even-odd; stroke red, the layer's own width (0 without a stroke) + 2 x distance,
// round joins. A distance of 0 leaves the style as it is.
void applyMarkerStyle(ShapeLayer& shape, double distance);

// Canvas units per millimetre of the design on the board at its current zoom.
double canvasUnitsPerMm(const PaintingBoard& board);

// Black where the marker fill shows (red or green exactly 19), white elsewhere; blurred with radius
// 5; then white where red is above 199 and black elsewhere.
QImage internalMask(const QImage& picture);
// Black where the picture paints anything (alpha above 0), white elsewhere; four channels.
QImage externalMask(const QImage& picture);

// Encodes the picture as PNG, decodes it, makes the mask of the type and traces it; the outline
// recoloured from "black" to "#1ec9d3". Empty when the picture cannot be encoded or decoded.
QString offsetSvg(const QImage& picture, OffsetType type, const Tracer& tracer);

}  // namespace LayerOffset
