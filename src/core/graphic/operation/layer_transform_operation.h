#pragma once
// Geometric changes, stateless (one object per call). View moves of the current board: zoom and
// pan transform every top-level layer by one matrix, then the step is corrected so the board keeps
// its zoom range and covers the view, and the rulers are recomputed. Layer changes: the numeric
// property inputs of the top tool bar, each recorded as one transform record, the select tool's
// matrices, and the output page's left-to-right mirror.
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

#include "core/event/event_enums.h"
#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/history/id_value_map.h"
#include "core/graphic/layer/layer_data.h"
#include "core/graphic/layer/text_size_spacing.h"

class PaintingBoard;

class LayerTransformOperation : public LayerMixin {
public:
    // Maps keyed by layer id, in selection order.
    using BoundsMap = IdValueMap<QRectF>;
    using ValueMap = IdValueMap<double>;
    using TextMap = IdValueMap<TextSizeSpacing>;

    // ---- view ----
    // One zoom step about the focal point (the view origin without one); no limit correction.
    void canvasTransform(const Matrix4& matrix, const std::optional<QPointF>& focal = std::nullopt);
    // `zoomOut` (enlarge) while the zoom is below 5, `zoomIn` (shrink) while above 0.25.
    bool zoomActionEnable(ZoomAction action) const;
    void translateCanvas(const QPointF& offset);
    // Wheel scrolling along one axis; on a mat layout never horizontally.
    void translateCanvasByAxis(Qt::Orientation axis, const QPointF& position, double value);
    // Every top-level layer of the board and the copies waiting for a paste by the matrix about the
    // pivot: what every pan and zoom frame does, a large design's layers on several threads.
    static void transformAll(PaintingBoard& board, const Matrix4& matrix, const std::optional<QPointF>& pivot);
    // Applies the gesture record's pending step, then the limit corrections.
    void applyScaleChange(const std::optional<QPointF>& pivot = std::nullopt);
    // The trackpad's pending pan or pinch about the focal point, kept at 2702 to 54040 units wide.
    void applyCanvasScaleChange(const QPointF& focal);

    // ---- layers ----
    // A property input (width, height, lock, angle, x, y, font size, letter and line spacing).
    void applySelectedLayerTransform(NVLayerProperty property, double value);
    void applySelectorTransform(const Matrix4& matrix, std::optional<bool> inverseX = std::nullopt,
                                std::optional<bool> inverseY = std::nullopt,
                                const std::optional<QPointF>& pivot = std::nullopt);
    void applyTransform(const LayerList& layers, const Matrix4& matrix, std::optional<bool> inverseX = std::nullopt,
                        std::optional<bool> inverseY = std::nullopt,
                        const std::optional<QPointF>& pivot = std::nullopt);
    // Mirrors each layer left to right within its own bounds; no record.
    void transformMirror(const LayerList& layers);

private:
    void _transformWidthHeightToHistory(PaintingBoard& board, double value, NVLayerProperty property);
    void _transformXYAxisToHistory(PaintingBoard& board, double value, NVLayerProperty property);
    void _transformAngleToHistory(PaintingBoard& board, double value);
    void _transformInputFontSizeToHistory(PaintingBoard& board, double value);
    void _transformInputFontSpaceToHistory(PaintingBoard& board, double value);
    void _transformInputFontLineSpaceToHistory(PaintingBoard& board, double value);
    // Runs a size or spacing input's change of the selected texts and records it with, for each text
    // it changed, the size fields and spacings before and after.
    void _transformTextsToHistory(PaintingBoard& board, const std::function<bool()>& change,
                                  const ValueMap& fontSpace = {}, const ValueMap& fontLineSpace = {});
    TextMap _getSelectedTextsMap(const PaintingBoard& board) const;
    BoundsMap _getSelectedLayersBoundsMap(const PaintingBoard& board) const;
    ValueMap _getSelectedLayersRotateMap(const PaintingBoard& board) const;
    void _pushTransformHistory(PaintingBoard& board, const BoundsMap& originBounds, const BoundsMap& newBounds,
                               const ValueMap& originRotate = {}, const ValueMap& newRotate = {},
                               const ValueMap& fontSpace = {}, const ValueMap& fontLineSpace = {},
                               const TextMap& originText = {}, const TextMap& newText = {},
                               std::optional<double> turn = std::nullopt);

    static void updateRuler(PaintingBoard& board);
    // A typed width, height, x or y in board units at the current zoom.
    static double inputToBoardUnits(const PaintingBoard& board, NVLayerProperty property, double value);
};
