#pragma once
// The output board: the cutting mat of the output page, drawn to scale and centred in the view at
// the first paint, with the design folder mapped into its work area. Layers marked for placement
// are kept on the material; its additions are never recorded.
#include <QByteArray>
#include <QSizeF>
#include <memory>
#include <optional>

#include "core/painting_board/board_paint_cache.h"
#include "core/painting_board/painting_board.h"
#include "core/metadata/pattern_info_model.h"

class FolderLayer;
class NVCutPadMaterialLayer;
class NVPrintMarkLayer;

class OutputBoard : public PaintingBoard {
public:
    static constexpr double kMatMargin = 25;

    OutputBoard(QWidget* context, QByteArray fontBytes);

    // The ruler font of the mat.
    QByteArray fontBytes;
    // The mat, made at the first paint.
    std::shared_ptr<NVCutPadMaterialLayer> cutPadWorkLayer;
    // The view size of the first paint.
    std::optional<QSizeF> paintSize;
    // Share of the smaller view side the first mat takes.
    double cutPadWorkLayerScale = 0.7;
    // The design to output, set before the first paint with its placement flag on.
    std::shared_ptr<FolderLayer> outputFolder;
    // Print-then-cut marks, made and inserted by the output configuration.
    std::shared_ptr<NVPrintMarkLayer> printMarkLayer;
    // Mat and material sizes in inches (12 x 12 when absent), and the cut mode of the last rebuild.
    std::optional<QSizeF> cutPadSize;
    std::optional<QSizeF> materialSize;
    std::optional<PatternInfoModel> cutMode;

    void paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    // Rebuilds the mat for the sizes in the current display unit, keeping its top-left corner.
    void refactorCutPad(const std::optional<QSizeF>& materialSize,
                        const std::optional<PatternInfoModel>& cutMode = std::nullopt,
                        const std::optional<QSizeF>& cutPadSize = std::nullopt, bool update = true);
    void redrawOverLayer(const LayerList& layers, const std::optional<QRectF>& bounds = std::nullopt,
                         bool history = false) override;
    void setFakePaint(bool fakePaint) override;

    // The length divided by the mat width in inches.
    double _getInchSpan(double length) const;

private:
    void _init();
    void _paintDefaultLayer(const QSizeF& size);
    void _placeIntoMaterial();
    // Design-board units per display unit, for mapping the design folder onto the mat.
    std::optional<double> designUnitPt() const;

    BoardPaintCache _paintCache;
};
