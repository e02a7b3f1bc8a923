/*
 * Builds a label out of one text child and keeps the two in step. `build` turns the text into an
 * outline path and wraps it in a `TextLayer`; fonts, matrices and colours set on the label are
 * then passed down. Bounds are read back from the children, so the box fields are refreshed after
 * the children have changed.
 */
#include "core/graphic/layer/nv_text_layer.h"

#include "core/graphic/layer/text_layer.h"
#include "graphic_plugin_ffi/graphic.h"
#include "localization/string_ext.h"

NVTextLayer::NVTextLayer(QByteArray bytes, PathStyle style, QString txt, QString name, QString family,
                         bool needBuild)
    : fontBytes(std::move(bytes)),
      text(std::move(txt)),
      pathStyle(std::move(style)),
      fontName(std::move(name)),
      fontStyle(std::move(family)) {
    if (needBuild) build();
}

void NVTextLayer::build() {
    children.clear();
    ancestorId = id;
    Path outline = Graphic::parseFontPath(fontBytes, text, kLabelFontSize, 0, 0, 0, TextLayoutAlign::Left);
    TextLayer::Options options;
    options.fontStyle = fontStyle;
    auto child = std::make_shared<TextLayer>(std::move(outline), pathStyle, fontBytes, fontName, kLabelFontSize,
                                             text, options);
    child->ancestorId = ancestorId;
    fillColor = pathStyle.fill ? std::optional<QColor>(pathStyle.fill->toUiColor()) : std::nullopt;
    strokeColor = pathStyle.stroke ? std::optional<QColor>(pathStyle.stroke->toUiColor()) : std::nullopt;
    addChild(child);
    // Must follow `addChild`: the bounds are computed from the children, and the list is empty
    // before it.
    if (!child->originBounds) child->originBounds = boundingBox();
}

std::shared_ptr<TextLayer> NVTextLayer::textLayer() const {
    if (children.empty()) return nullptr;
    return std::dynamic_pointer_cast<TextLayer>(children.back());
}

void NVTextLayer::setFont(const QByteArray& bytes, const std::optional<QString>& name,
                          const std::optional<QString>& family) {
    fontBytes = bytes;
    fontName = name.value_or(QStringLiteral("unknown"));
    fontStyle = TextLayer::styleOfFamily(family);
    if (std::shared_ptr<TextLayer> child = textLayer()) child->setFont(bytes, fontName, fontStyle);
}

void NVTextLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    // Without a matrix the call is passed on and the box fields are refreshed, but `matrix` stays.
    // A refused matrix changes nothing, and the pivot is not used.
    if (!m) {
        forEachChild([](const LayerPtr& child) { child->transform(std::nullopt); });
        LayerData::updateProperties(std::nullopt);
        return;
    }
    if (acceptsTransform(*m)) applyTransform(*m);
}

void NVTextLayer::applyTransform(const Matrix4& m) {
    matrix = matrix * m;
    forEachChild([&](const LayerPtr& child) { child->applyTransform(m); });
    // Runs after the children have moved, since it reads their bounds. As `isTextLayer` is true,
    // it writes the label's own fields, not the snapshot's.
    LayerData::updateProperties(m);
}

void NVTextLayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    if (!layerHelper.visible || layerHelper.deleted) return;
    // The label takes no paint number itself; `numberAsPainted` mirrors this and must change with
    // it.
    forEachChild([&](const LayerPtr& child) { child->paint(canvas, size, style); });
    initProperties();
}

std::optional<QRectF> NVTextLayer::boundingBox(bool ignoreVisible) const {
    // A hidden label has no bounds by default; passing false for `ignoreVisible` still measures
    // it, but a deleted one never has any.
    if (layerHelper.deleted || (ignoreVisible && !layerHelper.visible)) return std::nullopt;
    return computeBoundingBox(children, ignoreVisible);
}

void NVTextLayer::setPathStyleColor(const QColor& color, bool shouldFillColor) {
    FolderLayer::setPathStyleColor(color, shouldFillColor);
    // The child holds the label's style: keep the two equal.
    if (std::shared_ptr<TextLayer> child = textLayer()) pathStyle = child->pathStyle;
}

LayerPtr NVTextLayer::copyWith(bool reserveId) const {
    // Nothing is laid out anew, as the children are copied below. The ids are set before
    // `addChild`, which hands the copy's `ancestorId` to each child.
    auto copy = std::make_shared<NVTextLayer>(fontBytes, pathStyle.copyWith(), text, fontName, fontStyle, false);
    if (reserveId) {
        copy->id = id;
        copy->ancestorId = id;
    }
    forEachChild([&](const LayerPtr& child) { copy->addChild(child->copyWith(reserveId)); });
    copy->layerHelper = layerHelper.copyWith();
    copy->fillColor = fillColor;
    copy->layerName = layerName;
    return copy;
}

QString NVTextLayer::toString() const { return StringExt::localString(QStringLiteral("TEXT_FILES")); }
