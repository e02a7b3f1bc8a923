#pragma once
// The node of a board's layer tree: identity, flags, geometry summary, transform and paint cache
// shared by every layer kind, with the operations every kind answers.
//
// Layers live in std::shared_ptr (children, board lists and undo records hold them); lookups that
// answer a layer itself rely on that. Child lists are in paint order: the first child is painted
// first and lies at the bottom.
#include <QColor>
#include <QHash>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/graphic/common/layer_mixin.h"
#include "platform/matrix4.h"
#include "platform/path/path.h"

class QImage;
class QPainter;
class QPicture;
class LayerData;

using LayerPtr = std::shared_ptr<LayerData>;
using LayerList = std::vector<LayerPtr>;

// Empty root type of all layers.
class CommonLayer {
public:
    virtual ~CommonLayer() = default;
};

// Painting modes of the layers; they act on `outline`.
enum class PaintMode { fill, outline };
QString toString(PaintMode mode);

// The property a property event edits.
enum class NVLayerProperty { offset, x, y, width, height, angle, lock, viewMode, fontSize, fontSpace, fontLineSpace };
QString toString(NVLayerProperty p);

// How an outline paint draws.
enum class PaintingStyle { fill, stroke };

// The contour view mode passed to every design layer's paint.
struct LayerOutlineStyle {
    std::optional<double> width;
    PaintMode mode = PaintMode::outline;
    std::optional<PaintingStyle> style;
    std::optional<QColor> color;
    std::optional<QColor> secondaryColor;
};

// Values of the size, position and angle inputs of the top tool bar.
struct LayerProperty {
    virtual ~LayerProperty() = default;
    std::optional<double> width, height, angle, x, y;
};
struct ShapeLayerProperty : LayerProperty {};
struct TextLayerProperty : LayerProperty {};

// The highlight stroke of a shape selected in path mode: width 2, opaque cyan 0xFF0DE3EE.
const QPen& kDefaultHightLightStroke();

struct LayerHelper {
    bool visible = true;
    bool expanded = false;
    bool needsPlacement = false;
    bool deleted = false;
    bool selected = false;
    std::optional<QPen> selectedStroke;

    LayerHelper copyWith() const { return *this; }
};

struct Snapshot {
    std::optional<Path> path;
    std::shared_ptr<QPicture> picture;
    // The picture is recorded when first drawn, not at every paint: what the children paint at
    // the size and style of the container's last paint.
    bool pictureStale = false;
    QSizeF pictureSize;
    std::optional<LayerOutlineStyle> pictureStyle;
    double angle = 0;
    std::optional<double> width, height, x, y;

    // Sets the picture; with a rectangle the path becomes that rectangle and the geometry its
    // left, top, width and height; the angle is taken.
    void update(std::shared_ptr<QPicture> picture, const std::optional<QRectF>& rect, double angle);
    std::optional<QRectF> getBounds() const;
    // The path and picture objects are shared with the copy.
    Snapshot copyWith() const { return *this; }
};

// Options of the SVG fragment writer.
struct LayerSvgOptions {
    // Write a hidden shape or text layer all the same.
    bool ignoreInVisible = false;
    // Above 0: images are re-encoded as BMP with this many channels.
    int numChannels = -1;
};

// Stored image bytes that cannot be decoded while re-encoding them.
class LayerSvgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Paths {
// A new path holding the same contours.
Path from(const Path& path);
}  // namespace Paths

// Identifier map of a tree: a leaf entry key -> id, or key -> nested map (insertion order kept).
struct LayerIdMap {
    QString key;
    QString id;                      // for a leaf entry
    bool isMap = false;              // a nested map (then `entries` holds it)
    std::vector<LayerIdMap> entries;

    // Adds or replaces (in place) the entry with that key.
    void put(LayerIdMap entry);
    const LayerIdMap* find(const QString& key) const;
    bool operator==(const LayerIdMap&) const = default;
};

class LayerData : public CommonLayer, public LayerMixin, public std::enable_shared_from_this<LayerData> {
public:
    explicit LayerData(std::optional<QRectF> originBounds = std::nullopt);
    ~LayerData() override = default;
    LayerData(const LayerData&) = delete;
    LayerData& operator=(const LayerData&) = delete;

    // Process-wide paint numbering; boards set it to 0 at the start of every frame.
    static std::int64_t paintCounter;

    QString id;
    LayerHelper layerHelper;
    std::optional<QRectF> originBounds;
    std::optional<QColor> fillColor;
    std::optional<QColor> strokeColor;
    std::optional<double> width, height;
    double angle = 0;
    std::optional<double> x, y;
    std::optional<double> strokeWidth;
    Matrix4 matrix;
    std::vector<Matrix4> appliedMatrices;
    LayerList children;
    QString ancestorId;
    std::optional<QString> layerName;
    std::int64_t paintIndex = -1;
    std::optional<bool> fakePaint;
    Snapshot snapshot;
    bool inverseX = false;
    bool inverseY = false;
    std::optional<QPointF> pivot;

    // ---- kind checks ----
    // TextLayer and the text container NVTextLayer.
    virtual bool isTextLayer() const { return false; }
    virtual bool isImageLayer() const { return false; }
    // Canvas furniture (FeatureLayer): asked of every layer each frame, where a cast costs too much.
    virtual bool isFeatureLayer() const { return false; }
    bool isVisible() const { return layerHelper.visible; }
    bool isDeleted() const { return layerHelper.deleted; }

    // ---- operations every layer answers ----
    virtual void addChild(const LayerPtr& child);
    virtual void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) = 0;
    // Whether the layer takes the matrix: it and everything it would make of the layer's geometry
    // are finite (points in float). A design layer's transform refuses any other matrix.
    virtual bool acceptsTransform(const Matrix4& matrix) const { return matrix.isFinite(); }
    // What transform does once the layer has accepted the matrix. A container asks its whole tree
    // once and then moves its children through this, so no layer is asked twice for one move.
    virtual void applyTransform(const Matrix4& matrix) { transform(matrix); }
    virtual void paint(QPainter& canvas, const QSizeF& size,
                       const std::optional<LayerOutlineStyle>& style = std::nullopt) = 0;
    virtual std::optional<QRectF> boundingBox(bool ignoreVisible = true) const = 0;
    virtual bool hitTest(const QPointF& point) const = 0;
    virtual bool intersect(const std::optional<Path>& path) const { return false; }
    virtual LayerPtr copyWith(bool reserveId = false) const = 0;
    // The SVG fragment; nothing for layers outside the design (feature layers).
    virtual std::optional<QString> toSvgString(const LayerSvgOptions& options = {}) const = 0;
    virtual void updateProperties(const std::optional<Matrix4>& transform = std::nullopt);
    virtual LayerPtr findLayerById(const QString& id);
    // Enters this layer and every one findLayerById finds below it, in the order it meets them; an
    // id entered already keeps its layer, as the first met is the one findLayerById answers.
    virtual void indexLayersById(QHash<QString, LayerPtr>& into);
    virtual QHash<QString, LayerPtr> findMaps();
    virtual void setVisible(bool visible) { layerHelper.visible = visible; }
    virtual void setSelected(bool selected, const std::optional<QPen>& selectedStroke = std::nullopt);
    virtual void setPathStyleColor(const QColor& color, bool shouldFillColor = false) = 0;
    virtual void updateLayerAncestorId(const QString& id) { ancestorId = id; }
    virtual LayerIdMap toLayerIdMap(const QString& key) const;
    void setLayerName(const QString& name) { layerName = name; }
    virtual bool isEmpty() { return layerHelper.deleted; }
    virtual bool isAllDelete() { return layerHelper.deleted; }
    virtual bool hasRasterData() const { return false; }
    virtual void destroy() {}
    virtual QString toString() const = 0;
    // The 8 x 8 square centred on the point overlaps the path's bounds (lines use their band).
    virtual bool touchBingo(const Path& path, const QPointF& point) const;

    // ---- paint cache ----
    // Fills the unset size and position fields from the bounds.
    void initProperties();
    // Takes the children's bounds and geometry for the snapshot; the picture of what they paint is
    // recorded when the snapshot is first drawn (a drag), which saves recording it every frame.
    void createSnapshot(const QSizeF& size, const std::optional<LayerOutlineStyle>& style = std::nullopt);
    // Draws the snapshot picture with the running drag applied.
    void paintSnapshot(QPainter& canvas) const;
    // Where `paintSnapshot` puts the picture, as the transform it gives a painter that has none,
    // given the children's bounds; nothing when it draws nothing. Painting the children with it
    // paints what the picture shows while the picture is yet to be recorded (`snapshot.pictureStale`).
    std::optional<QTransform> snapshotPlacement(const QRectF& childrenBounds) const;
    // The children rendered into a bitmap, centred in `size`; a null image when they have no bounds.
    // A ratio of 0 or less means the display's device pixel ratio.
    QImage createImage(const QSizeF& size, double devicePixelRatio = 0) const;

protected:
    template <class Target>
    void placeSnapshot(Target& target, const QRectF& bounds, const QRectF& childBounds) const;
    // Width, height, x and y from `b` (all absent without bounds).
    void setBoxProperties(const std::optional<QRectF>& b) {
        width = b ? std::optional<double>(b->width()) : std::nullopt;
        height = b ? std::optional<double>(b->height()) : std::nullopt;
        x = b ? std::optional<double>(b->left()) : std::nullopt;
        y = b ? std::optional<double>(b->top()) : std::nullopt;
    }
    // The next paint number, stored in paintIndex.
    void numberPaint() { paintIndex = ++paintCounter; }
    // Copies what every copy shares: ids (when kept), helper flags, name.
    void copyIdentityTo(LayerData& copy, bool reserveId) const;
    // Runs f on each child, first to last; a child list changed meanwhile ends the walk with
    // ConcurrentModificationError.
    template <class F>
    void forEachChild(F&& f) const {
        const auto n = children.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (children.size() != n) throw ConcurrentModificationError();
            f(children[i]);
        }
        if (children.size() != n) throw ConcurrentModificationError();
    }
};

// The class of the layer is exactly T (not a subclass).
template <class T>
bool isExactly(const LayerData* layer) {
    return layer && typeid(*layer) == typeid(T);
}
template <class T>
bool isExactly(const LayerPtr& layer) {
    return isExactly<T>(layer.get());
}

// A layer directly in the board's list is its own top-level ancestor.
inline bool isTopLevel(const LayerData& l) { return l.ancestorId == l.id; }
