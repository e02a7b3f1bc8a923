#pragma once
// A small fixed label (the cutting mat's ruler numbers and unit name): a folder holding the one
// text layer it lays out at size 10. It never uses the folders' snapshot mode.
#include <QByteArray>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/style/path_style.h"

class TextLayer;

class NVTextLayer : public FolderLayer {
public:
    // The size the child's outline is laid out at.
    static constexpr double kLabelFontSize = 10;

    NVTextLayer(QByteArray fontBytes, PathStyle pathStyle, QString text,
                QString fontName = QStringLiteral("Aclonica"), QString fontStyle = QString(), bool needBuild = true);

    QByteArray fontBytes;
    QString text;
    // The child's style; kept equal to it when the label is recoloured.
    PathStyle pathStyle;
    QString fontName;
    QString fontStyle;

    // The last child as a text layer (null when it is none).
    std::shared_ptr<TextLayer> textLayer() const;

    bool isTextLayer() const override { return true; }

    void setFont(const QByteArray& bytes, const std::optional<QString>& name = std::nullopt,
                 const std::optional<QString>& family = std::nullopt);
    // Right-multiplies its own matrix and hands the matrix to every child.
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    void applyTransform(const Matrix4& matrix) override;
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    void setPathStyleColor(const QColor& color, bool shouldFillColor = false) override;
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override;

private:
    void build();
};
