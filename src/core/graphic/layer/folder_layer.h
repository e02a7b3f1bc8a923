#pragma once
// The containers of the layer tree: folders (user folders, import roots, temporary holders, base of
// the text container) and groups. Walks into children descend only into children whose class is
// exactly GroupLayer; a nested folder or a text container counts as one layer.
#include <QSet>

#include "core/graphic/layer/layer_data.h"
#include "core/metadata/bool_operation_model.h"
#include "platform/path/path_ops.h"

class FolderLayer : public LayerData {
public:
    FolderLayer() = default;

    // The folder bundles an imported bitmap with the outlines traced from it.
    bool bitmapPair = false;

    void addChild(const LayerPtr& child) override;
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    // Only when every child takes it: a container moves whole or not at all. A dragged folder asks
    // only its snapshot, the one thing a drag step moves.
    bool acceptsTransform(const Matrix4& matrix) const override;
    void applyTransform(const Matrix4& matrix) override;
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    bool hitTest(const QPointF& point) const override;
    bool intersect(const std::optional<Path>& path) const override;
    LayerPtr copyWith(bool reserveId = false) const override;
    std::optional<QString> toSvgString(const LayerSvgOptions& options = {}) const override;
    LayerPtr findLayerById(const QString& id) override;
    void indexLayersById(QHash<QString, LayerPtr>& into) override;
    QHash<QString, LayerPtr> findMaps() override;
    void setVisible(bool visible) override;
    void setSelected(bool selected, const std::optional<QPen>& selectedStroke = std::nullopt) override;
    void setPathStyleColor(const QColor& color, bool shouldFillColor = false) override;
    void updateLayerAncestorId(const QString& id) override;
    LayerIdMap toLayerIdMap(const QString& key) const override;
    bool isEmpty() override;
    bool isAllDelete() override;
    bool hasRasterData() const override;
    void destroy() override;
    QString toString() const override;

    // The leaves under the point, in paint order (the topmost hit last).
    virtual LayerList hitTestLayers(const QPointF& point) const;
    // The container (this one or a group below it) whose child list directly holds the id.
    std::shared_ptr<FolderLayer> findParentLayerById(const QString& id);
    // Takes the layer out of its parent's list; a group emptied by it goes too. True when found.
    bool deleteLayerById(const QString& id);
    // The same for every listed id, in one walk. True when any was found.
    bool deleteLayersByIds(const QSet<QString>& ids);

    // Z-order moves of the listed layers that are direct children here (then in child groups).
    // The list is changed in place; the result is what was not handled.
    LayerList layerArrangeTop(LayerList& layers);
    LayerList layerArrangeBottom(LayerList& layers);
    LayerList layerArrangeUp(LayerList& layers);
    LayerList layerArrangeDown(LayerList& layers);

    // Folds the paths of the visible shapes below into `path` with `operation`. Throws PathOpsError
    // when the path facility rejects a combination.
    virtual BoolOperationModel doBooleanOperation(const std::optional<PathStyle>& pathStyle,
                                                  const std::optional<Path>& path, PathOp operation,
                                                  std::optional<PathOp> currentOperation = std::nullopt);
    // Collapses single-child groups.
    void handleSingleGroupLayer();

protected:
    // Snapshot mode applies (a text container never uses it).
    bool snapshotMode() const { return !isTextLayer() && fakePaint.value_or(false); }
    // The matrix is finite and every child takes it.
    bool childrenAccept(const Matrix4& matrix) const;
    // Copies the children (with the copy's ancestor id stamped over each) and the shared fields.
    void copyContentsTo(FolderLayer& copy, bool reserveId) const;
    BoolOperationModel fold(const std::optional<PathStyle>& pathStyle, const std::optional<Path>& path,
                            PathOp operation, std::optional<PathOp> currentOperation, bool closeAndEmpty);

private:
    enum class Arrange { top, bottom, up, down };
    LayerList arrange(LayerList& layers, Arrange move);
};

class GroupLayer : public FolderLayer {
public:
    GroupLayer() = default;

    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    bool acceptsTransform(const Matrix4& matrix) const override;
    void applyTransform(const Matrix4& matrix) override;
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    void updateProperties(const std::optional<Matrix4>& transform = std::nullopt) override;
    bool hitTest(const QPointF& point) const override;
    LayerList hitTestLayers(const QPointF& point) const override;
    bool intersect(const std::optional<Path>& path) const override;
    LayerPtr copyWith(bool reserveId = false) const override;
    std::optional<QString> toSvgString(const LayerSvgOptions& options = {}) const override;
    BoolOperationModel doBooleanOperation(const std::optional<PathStyle>& pathStyle, const std::optional<Path>& path,
                                          PathOp operation,
                                          std::optional<PathOp> currentOperation = std::nullopt) override;
};
