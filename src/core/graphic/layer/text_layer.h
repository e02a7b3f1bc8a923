#pragma once
// Editable text: a shape whose path is the outline of its text, rebuilt from the font bytes
// whenever the text, font, spacing or alignment change. Outlines are laid out at size 64; the size
// the text has comes from the scale held in `matrix`, which accumulates every transform: a handle,
// a typed width or size, an undo, a zoom of the view. That scale is the one truth of its size.
#include <QByteArray>

#include "core/graphic/layer/layer_text_align.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_size_spacing.h"

class TextLayer : public ShapeLayer {
public:
    // The size every rebuilt outline is laid out at.
    static constexpr double kLayoutFontSize = 64;

    // The optional named settings of the constructor.
    struct Options {
        std::optional<QString> fontStyle;
        std::optional<double> lineSpace;
        std::optional<double> wordSpace;
        std::optional<double> blankSpace;
    };

    // `outline` must be laid out at `layoutSize`: the matrix starts with the scale layoutSize / 64
    // so that a rebuild at 64 keeps the size the outline has (no layout happens here).
    TextLayer(Path outline, PathStyle pathStyle, QByteArray fontBytes, const QString& fontName,
              std::optional<double> layoutSize, QString text, const Options& options = {});

    QByteArray fontBytes;
    QString text;
    // The letter-spacing field's value: the space between every two letters (absent: 0).
    std::optional<double> wordSpace;
    // The space after every blank, an imported file's word-spacing (absent: 0); no field sets it.
    std::optional<double> blankSpace;
    std::optional<QString> fontName;
    std::optional<QString> fontStyle;
    std::optional<double> lineSpace;
    std::optional<LayerTextAlign> align;
    // Whose top-left corner a rebuilt outline keeps.
    std::optional<QRectF> anchorBounds;
    // Letters of the text that no font on the machine has, as of the last rebuild: they draw nothing.
    int lettersWithoutFont = 0;

    bool isTextLayer() const override { return true; }

    // The edits rebuild the outline. One whose outline would leave float is refused whole: the
    // layer keeps its outline and every property it had, and the edit answers false.
    bool setFont(const QByteArray& bytes, const std::optional<QString>& name = std::nullopt,
                 const std::optional<QString>& family = std::nullopt);
    bool setText(const QString& newText);
    bool changeFontWordsLineSpace(double space);
    bool changeTextAlign(LayerTextAlign newAlign);
    // The size the text is drawn at in view units: the layout size times the vertical scale of the
    // matrix, the scale a rebuild lays the letters out with.
    double viewFontSize() const;
    // Where the outline's lines stand, for what shows them in place of the outline (the on-canvas
    // editor): in layout units (size 64) before the matrix, the bounds of the ink with the first
    // line's baseline at y = 0 and its start at x = 0, and the step from a line's baseline to the
    // next line's. Laid out anew at each call.
    struct LineGrid {
        QRectF ink;
        double step = 0;
    };
    LineGrid lineGrid() const;
    // Its size on a board at `zoom`: what the size fields show, and what a typed size sets.
    double fontSize(double zoom) const;
    // Scales the text about its top-left corner so that it is drawn at `size` on a board at `zoom`.
    bool changeFontSize(double size, double zoom);
    bool changeWordSpace(double spacing);
    TextSizeSpacing sizeAndSpacing() const;
    // Takes these spacings and lays the outline out again, drawn at `viewSize`.
    bool setSizeAndSpacing(const TextSizeSpacing& values, double viewSize);
    // Lays the outline out again, keeping the top-left corner, scale and rotation. An outline that
    // would leave float is not taken: the old one stays and the answer is false.
    bool updateUiPath();

    // Right-multiplies the matrix (the rebuild relies on that order) and moves the outline.
    void applyTransform(const Matrix4& matrix) override;
    // Also refuses a matrix that would carry the accumulated one beyond float: every rebuild splits it.
    bool acceptsTransform(const Matrix4& matrix) const override;
    // As a shape's, but never sets originBounds.
    void updateProperties(const std::optional<Matrix4>& transform = std::nullopt) override;
    // Recolours the fill and the stroke it has; never adds a fill nor changes the stroke width.
    void setPathStyleColor(const QColor& color, bool shouldFillColor = false) override;
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override;

    // The part of a font family before its first "-" ("unknown" when absent).
    static QString styleOfFamily(const std::optional<QString>& family);

private:
    // Applies the change and rebuilds; puts everything the change may touch back when refused.
    template <class Change>
    bool edit(Change&& change);
};
