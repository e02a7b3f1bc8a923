#include "core/graphic/layer/text_layer.h"

#include <cmath>
#include <tuple>

#include "graphic_plugin_ffi/graphic.h"
#include "localization/string_ext.h"

namespace {

bool isZeroRect(const QRectF& r) { return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0; }

// The scale that maps an outline laid out at 64 onto one laid out at `fontSize`.
Matrix4 layoutScale(const std::optional<double>& fontSize) {
    if (!fontSize || !std::isfinite(*fontSize) || *fontSize <= 0) return Matrix4();
    const double k = *fontSize / TextLayer::kLayoutFontSize;
    return Matrix4::scaling(k, k);
}

// A copy of the values the references point at.
template <class... T>
std::tuple<T...> valuesOf(const std::tuple<T&...>& references) {
    return references;
}

}  // namespace

TextLayer::TextLayer(Path outline, PathStyle style, QByteArray bytes, const QString& name,
                     std::optional<double> layoutSize, QString txt, const Options& options)
    : ShapeLayer(std::move(outline), std::move(style)),
      fontBytes(std::move(bytes)),
      text(std::move(txt)),
      wordSpace(options.wordSpace),
      blankSpace(options.blankSpace),
      fontName(name),
      fontStyle(options.fontStyle),
      lineSpace(options.lineSpace) {
    // An outline made at another size than 64 (an imported text, a mat label) would otherwise
    // jump to size 64 on its first rebuild.
    matrix = layoutScale(layoutSize);
}

QString TextLayer::styleOfFamily(const std::optional<QString>& family) {
    const QString f = family.value_or(QStringLiteral("unknown"));
    return f.section(QLatin1Char('-'), 0, 0);
}

template <class Change>
bool TextLayer::edit(Change&& change) {
    auto fields = [this] {
        return std::tie(fontBytes, text, wordSpace, fontName, fontStyle, lineSpace, align, anchorBounds, matrix);
    };
    const auto before = valuesOf(fields());
    change();
    if (updateUiPath()) return true;
    fields() = before;
    return false;
}

bool TextLayer::setFont(const QByteArray& bytes, const std::optional<QString>& name,
                        const std::optional<QString>& family) {
    return edit([&] {
        fontBytes = bytes;
        fontName = name.value_or(QStringLiteral("unknown"));
        fontStyle = styleOfFamily(family);
    });
}

bool TextLayer::setText(const QString& newText) {
    return edit([&] { text = newText; });
}

bool TextLayer::changeFontWordsLineSpace(double space) {
    return edit([&] { lineSpace = space; });
}

bool TextLayer::changeTextAlign(LayerTextAlign newAlign) {
    return edit([&] { align = newAlign; });
}

double TextLayer::viewFontSize() const {
    // The length of the matrix's y column: what splitMatrix4 takes as the vertical scale.
    return kLayoutFontSize * std::hypot(matrix[4], matrix[5], matrix[6]);
}

TextLayer::LineGrid TextLayer::lineGrid() const {
    const auto layOut = [this](const QString& t) {
        return Graphic::parseFontPath(fontBytes, t, kLayoutFontSize, blankSpace.value_or(0), wordSpace.value_or(0),
                                      lineSpace.value_or(1),
                                      static_cast<TextLayoutAlign>(align.value_or(LayerTextAlign::Left)))
            .tightBounds();
    };
    // A letter on the second line stands one step below the same letter on the first.
    const QString letter = QStringLiteral("H");
    return {layOut(text), layOut(QLatin1Char('\n') + letter).top() - layOut(letter).top()};
}

double TextLayer::fontSize(double zoom) const { return viewFontSize() / zoom; }

bool TextLayer::changeFontSize(double size, double zoom) {
    return edit([&] {
        const double k = size * zoom / viewFontSize();
        matrix.scale(k, k, 1);
    });
}

bool TextLayer::changeWordSpace(double spacing) {
    return edit([&] { wordSpace = spacing; });
}

TextSizeSpacing TextLayer::sizeAndSpacing() const { return {viewFontSize(), wordSpace, lineSpace}; }

bool TextLayer::setSizeAndSpacing(const TextSizeSpacing& values, double viewSize) {
    return edit([&] {
        const double k = viewSize / viewFontSize();
        matrix.scale(k, k, 1);
        wordSpace = values.wordSpace;
        lineSpace = values.lineSpace;
    });
}

bool TextLayer::updateUiPath() {
    if (!anchorBounds) anchorBounds = originBounds;
    const QRectF current = path.tightBounds();
    if (!isZeroRect(current)) anchorBounds = current;

    TextLayoutReport report;
    Path outline = Graphic::parseFontPath(fontBytes, text, kLayoutFontSize, blankSpace.value_or(0),
                                          wordSpace.value_or(0), lineSpace.value_or(1),
                                          static_cast<TextLayoutAlign>(align.value_or(LayerTextAlign::Left)), &report);
    // Column vectors: the translation acts first, then the rotation, then the scale. With the
    // right-multiplied matrix this reproduces the order in which the transforms reached the path.
    const Matrix4 placed = splitMatrix4(matrix, TransformType::scale) * splitMatrix4(matrix, TransformType::rotation) *
                           splitMatrix4(matrix, TransformType::translation);
    outline.transform(placed);

    if (anchorBounds) {
        const QRectF b = outline.tightBounds();
        outline.transform(Matrix4::translation(anchorBounds->left() - b.left(), anchorBounds->top() - b.top()));
    }
    // An outline beyond float (a huge size or spacing) is refused: the layer keeps the one it has.
    if (!outline.isFinite()) return false;
    path = std::move(outline);
    lettersWithoutFont = report.lettersWithoutFont;
    return true;
}

bool TextLayer::acceptsTransform(const Matrix4& m) const {
    return ShapeLayer::acceptsTransform(m) && (matrix * m).isFiniteInFloat();
}

void TextLayer::applyTransform(const Matrix4& m) {
    matrix = matrix * m;
    path.transform(m);
    updateProperties(m);
}

void TextLayer::updateProperties(const std::optional<Matrix4>& transform) {
    if (!transform) {
        ShapeLayer::updateProperties();
        return;
    }
    const std::optional<QRectF> b = boundingBox();
    setBoxProperties(b);
    angle = computeAngleProperties(transform, angle);
    snapshot.update(nullptr, b, angle);
}

void TextLayer::setPathStyleColor(const QColor& color, bool) {
    if (pathStyle.fill) {
        fillColor = color;
        pathStyle.fill->setColor(color);
    }
    if (pathStyle.stroke) {
        strokeColor = color;
        pathStyle.stroke->setColor(color);
    }
}

LayerPtr TextLayer::copyWith(bool reserveId) const {
    Options options;
    options.fontStyle = fontStyle;
    options.wordSpace = wordSpace;
    options.blankSpace = blankSpace;
    options.lineSpace = lineSpace;
    auto copy = std::make_shared<TextLayer>(Paths::from(path), pathStyle.copyWith(), fontBytes,
                                            fontName.value_or(QString()), std::nullopt, text, options);
    copy->fontName = fontName;
    copy->path.setFillType(path.fillType());
    // The copy rebuilds like its source: same alignment and anchor.
    copy->align = align;
    copy->anchorBounds = anchorBounds;
    copy->lettersWithoutFont = lettersWithoutFont;
    copy->matrix = matrix;
    copy->appliedMatrices = appliedMatrices;
    copy->originBounds = originBounds;
    copyIdentityTo(*copy, reserveId);
    copy->fillColor = fillColor;
    return copy;
}

QString TextLayer::toString() const { return StringExt::localString(QStringLiteral("TEXT_LAYER")); }
