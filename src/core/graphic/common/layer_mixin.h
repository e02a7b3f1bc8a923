#pragma once
// The geometry shared by layers, overlays, tool handlers, boards, providers and layer operations:
// matrices, bounds, hit tests, distances, the display-unit limits and mat moves, and the handle
// drag maths. Everything is a static operation on its arguments; hosts may derive from
// LayerMixin to call them unqualified.
//
// Rectangles are QRectF in canvas units (y down). Their edge rules are the ones below, not
// QRectF's: a point lies in a rectangle when left <= x < right and top <= y < bottom, and a union
// takes the smaller left/top and the larger right/bottom even of empty rectangles.
//
// Operations on layers are templates over the least a layer must offer:
//   std::optional<QRectF> boundingBox(bool ignoreVisible = true) const;
//   void transform(const Matrix4& m);          // applies m after what the layer already has
//   bool isTextLayer() const; bool isImageLayer() const;  (only where noted)
// A list may hold layers or (smart) pointers to layers.
#include <QException>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/event/mouse_hover_action.h"
#include "core/event/nv_matrix_type.h"
#include "core/graphic/style/path_style.h"
#include "core/metadata/line_between_pointers.h"
#include "platform/matrix4.h"

// Declared with their owners (core/event, core/utils/mouse_cursor_config.h).
enum class MouseHoverMode;

class Path;
class QByteArray;
class QImage;
template <typename T>
class QFuture;

// Which part of a matrix splitMatrix4 returns.
enum class TransformType { translation, scale, rotation };
// "TransformType.<name>".
QString toString(TransformType type);

// A list of layers was changed while its bounds were being folded.
class ConcurrentModificationError : public std::runtime_error {
public:
    ConcurrentModificationError() : std::runtime_error("list changed during iteration") {}
};

// The triple of the rulers and grids.
struct RulerMetrics {
    double rulerStep = 1;           // label step, in inches (the same for every unit)
    double rulerScreenStep = 0;     // canvas length of one label step
    QPointF rulerOrigin;            // the board's top-left
};

// Paths of some layer operations: the open/closed test of a path.
namespace UIPath {
bool isClose(const Path& path);
}

class LayerMixin {
public:
    // The board square spans this many units per side at zoom 1 (150 inches).
    static constexpr double kBoardUnits = 10808;
    // The widest the board may become (a zoom of 5).
    static constexpr double kMaxBoardWidth = 54040;

    // ---- default path styles (new values on every call: each layer owns its copy) ----
    static PathStyle accentStrokeStyle();
    static PathStyle blackStrokeStyle();
    static PathStyle accentFillStyle();
    static PathStyle handleStyle();

    // ---- rectangles ----
    static QRectF rectFromLTRB(double left, double top, double right, double bottom) {
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    static QRectF rectUnion(const QRectF& a, const QRectF& b);
    static bool rectContains(const QRectF& r, const QPointF& p);
    static bool rectsOverlap(const QRectF& a, const QRectF& b);

    // ---- matrices ----
    // T(P) * M * T(-P): q maps to P + M(q - P); without a pivot M unchanged. (A copy: matrices
    // are values here, and a reference to a temporary argument would dangle.)
    static Matrix4 effectiveTransform(const Matrix4& m, const std::optional<QPointF>& pivot = std::nullopt);
    // Affine (a, b, c, d, e, f) in SVG matrix order: x' = a x + c y + e, y' = b x + d y + f.
    static Matrix4 affine(double a, double b, double c, double d, double e, double f);
    // Z rotation; quarter and half turns give exact 0 and +-1 entries. Positive is clockwise on screen.
    static Matrix4 computeRotation(double radians);
    static Matrix4 splitMatrix4(const Matrix4& m, TransformType type);
    static Matrix4 quaternionToMatrix4(double x, double y, double z, double w);
    // Always `translate` (centre to centre); `scale` only when a side changed by more than 1 %.
    static std::map<NVMatrixType, Matrix4> computeTransformMatrix(const QRectF& newRect, const QRectF& oldRect);
    // The angle plus the matrix's rotation, in degrees, two decimals, remainder of 360 with the
    // angle's sign. Without a matrix the angle as given.
    static double computeAngleProperties(const std::optional<Matrix4>& m, double angle);
    static bool isNanMatrix4(const Matrix4& m);

    // ---- bounds ----
    // Union of each layer's boundingBox(ignoreVisible); none when no layer has bounds. Throws
    // ConcurrentModificationError when the list changes length during the fold.
    template <class List>
    static std::optional<QRectF> computeBoundingBox(const List& layers, bool ignoreVisible = true);
    // As computeBoundingBox with the default option; the empty rectangle (0, 0, 0, 0) instead of none.
    template <class List>
    static QRectF computeBounds(const List& layers);

    // ---- paths, points and hit tests ----
    // Closed band of width w centred on a..b, starting at a + (w/2) n with n = (u.y, -u.x).
    // Two equal points give an empty path.
    static Path rectanglePathBy(const QPointF& a, const QPointF& b, double width);
    // The 8 x 8 square centred on p overlaps the path's bounds.
    static bool touchBingo(const Path& path, const QPointF& p);
    // p lies on the handle or on the square of side (handle width + 8) centred on it.
    static bool pointerBingo(const QRectF& handle, const QPointF& p);
    static QPointF strictPointFromHoverAction(MouseHoverAction action, const QRectF& r);
    // Within 30 of the handle's outer corner.
    static bool pointerRotateBingo(MouseHoverAction action, const QRectF& handle, const QPointF& p);
    // Outside the frame and within 40 of one of its diagonals.
    static bool checkRotate(const QRectF& frame, const QPointF& p);
    static double distancePointToSegment(const QPointF& p, const QPointF& a, const QPointF& b);
    static double calculateDistance(const QPointF& a, const QPointF& b);
    // floor of the non-negative remainder of a by |b|; 0 when b is 0 (or a result is not finite).
    static int mod(double a, double b);

    // ---- resources ----
    // Decodes on a worker thread; the future fails with ImageDecodeError when the bytes are not an image.
    static QFuture<QImage> toImage(const QByteArray& bytes);
    // UTF-8 text of "assets/…" from the application's resources, cached after the first read; the
    // future fails with AssetNotFoundError when there is no such asset. Main thread only.
    static QFuture<QString> loadAsset(const QString& path);

    // ---- display units and mat coordinate spaces ----
    // (label step, tick spacing, origin) for the board rectangle R; none for a board without width.
    static std::optional<RulerMetrics> computeRuler(const QRectF& board, double originWidth = kBoardUnits);
    static Matrix4 detectionLimitTranslate(const QRectF& r, const std::optional<QRectF>& limit = std::nullopt);
    static Matrix4 detectionLimitScale(const QRectF& r, double miniWidth = 50);
    static Matrix4 detectionLimitTranslateForCutmatLayout(const QRectF& r,
                                                           const std::optional<QSizeF>& viewSize = std::nullopt);
    static Matrix4 detectionLimitPaintBound(const std::optional<QRectF>& r, const std::optional<QRectF>& bound,
                                            bool both);
    // Scale about R's top-left that keeps the selection between 1 unit and the limit's size.
    static Matrix4 detectionLimitScaleForCutmatLayout(const std::optional<QRectF>& r, const QSizeF& limit,
                                                      bool keepRatio,
                                                      const std::optional<QRectF>& target = std::nullopt);

    // Scales the folder by 1 / zoom about the canvas origin and moves its bounds to (0, 0).
    template <class Layer>
    static void toCutMatCoordinateSpaceByFolder(Layer& folder, double zoom);
    // Fits a new layer (not text layers) into 400 units of a wide view (half a small view's side),
    // scales it by the zoom about the canvas origin and puts its top-left on `offset`.
    // Needs isTextLayer().
    template <class Layer>
    static void toViewPortByCutMatCoordinate(Layer& layer, const QRectF& view, const QPointF& offset, double zoom);
    template <class Layer>
    static void transfromToCoordnateSpace(Layer& folder, const QRectF& r, double sx, double sy);
    template <class Layer>
    static void transfromInBounds(Layer& markLayer, const QRectF& r);

    // ---- handle drag maths ----
    static QPointF calculateScalePivot(MouseHoverMode mode, const QRectF& r);
    // Unsigned (sx, sy) of a scale step; (1, 1) without a pivot.
    static std::pair<double, double> calculateScale(const QRectF& r, const QPointF& localPosition, bool keepRatio,
                                                    MouseHoverMode mode, const std::optional<QPointF>& scalePivot,
                                                    double unitScale);
    // The scale step about the pivot, negated on the axis whose mirrored state changed; writes the
    // two mirrored states. The identity without a pivot.
    static Matrix4 calculateScaleMatrix(const QRectF& r, const QPointF& localPosition, bool keepRatio,
                                        MouseHoverMode mode, const std::optional<QPointF>& scalePivot,
                                        bool& inverseX, bool& inverseY, double unitScale);
    // The same with a gesture record that has `scalePivot`, `inverseX` and `inverseY`.
    template <class Gesture>
        requires requires(const Gesture& g) { g.scalePivot; }
    static std::pair<double, double> calculateScale(const QRectF& r, const QPointF& localPosition, bool keepRatio,
                                                    MouseHoverMode mode, const Gesture& gesture, double unitScale) {
        return calculateScale(r, localPosition, keepRatio, mode, gesture.scalePivot, unitScale);
    }
    template <class Gesture>
        requires requires(Gesture& g) { g.scalePivot; g.inverseX; g.inverseY; }
    static Matrix4 calculateScaleMatrix(const QRectF& r, const QPointF& localPosition, bool keepRatio,
                                        MouseHoverMode mode, Gesture& gesture, double unitScale) {
        return calculateScaleMatrix(r, localPosition, keepRatio, mode, gesture.scalePivot, gesture.inverseX,
                                    gesture.inverseY, unitScale);
    }
    // Angle in radians from line A to line B (not reduced to a range).
    static double computeRotationFactor(const LineBetweenPointers& a, const LineBetweenPointers& b);
    // Applies each layer's previewed snapshot (size, position, mirror or angle) to its geometry.
    // Needs isTextLayer(), isImageLayer() and the fields angle, width, height, x, y, inverseX,
    // inverseY and snapshot.{angle, width, height, x, y}. Image and text layers are skipped, and so
    // is a layer without bounds whose size changed. A turned layer stood where it was at the press
    // while its preview followed the view and turned: it takes `view`, the view's change since the
    // press, then the turn about the pivot: `turn` in radians, or else the difference of its
    // two-decimal angles.
    template <class List>
    static void composeSnapshot(List& layers, const std::optional<QPointF>& pivot,
                                std::optional<double> turn = std::nullopt, const Matrix4& view = Matrix4());

private:
    template <class T>
    static auto& deref(T& item) {
        if constexpr (requires { *item; })
            return *item;
        else
            return item;
    }
};

// Errors of the asynchronous resource operations (carried by their futures).
class ImageDecodeError : public QException {
public:
    void raise() const override { throw *this; }
    ImageDecodeError* clone() const override { return new ImageDecodeError(*this); }
};

class AssetNotFoundError : public QException {
public:
    explicit AssetNotFoundError(QString path) : path(std::move(path)) {}
    void raise() const override { throw *this; }
    AssetNotFoundError* clone() const override { return new AssetNotFoundError(*this); }
    QString path;
};

// ---- templates ----

template <class List>
std::optional<QRectF> LayerMixin::computeBoundingBox(const List& layers, bool ignoreVisible) {
    const auto length = layers.size();
    std::optional<QRectF> result;
    for (decltype(layers.size()) i = 0; i < layers.size(); ++i) {
        if (layers.size() != length) throw ConcurrentModificationError();
        const std::optional<QRectF> b = deref(layers[i]).boundingBox(ignoreVisible);
        if (layers.size() != length) throw ConcurrentModificationError();
        if (!b) continue;
        result = result ? rectUnion(*result, *b) : *b;
    }
    return result;
}

template <class List>
QRectF LayerMixin::computeBounds(const List& layers) {
    return computeBoundingBox(layers, true).value_or(QRectF(0, 0, 0, 0));
}

template <class Layer>
void LayerMixin::toCutMatCoordinateSpaceByFolder(Layer& folder, double zoom) {
    if (!folder.boundingBox()) return;
    folder.transform(Matrix4::scaling(1 / zoom, 1 / zoom));
    const std::optional<QRectF> b = folder.boundingBox();
    if (!b) return;
    folder.transform(Matrix4::translation(-b->left(), -b->top()));
}

template <class Layer>
void LayerMixin::toViewPortByCutMatCoordinate(Layer& layer, const QRectF& view, const QPointF& offset, double zoom) {
    std::optional<QRectF> b = layer.boundingBox();
    if (!b) return;
    if (!layer.isTextLayer()) {
        const double f = std::max(b->width() / view.width(), b->height() / view.height());
        const double d = view.width() > 600 ? 400 / view.width() : 0.5;
        const double s = d / f;
        // A layer or view without extent has no fitting factor; it keeps its size.
        if (std::isfinite(s) && s != 0) layer.transform(effectiveTransform(Matrix4::scaling(s, s), view.center()));
    }
    layer.transform(Matrix4::scaling(zoom, zoom));
    b = layer.boundingBox();
    if (!b) return;
    layer.transform(Matrix4::translation(offset.x() - b->left(), offset.y() - b->top()));
}

template <class Layer>
void LayerMixin::transfromToCoordnateSpace(Layer& folder, const QRectF& r, double sx, double sy) {
    folder.transform(Matrix4::scaling(sx, sy));
    folder.transform(Matrix4::translation(r.left(), r.top()));
    const std::optional<QRectF> b = folder.boundingBox();
    if (!b || (b->width() <= r.width() && b->height() <= r.height())) return;
    const double f = b->width() / b->height() >= 1 ? r.width() / b->width() : r.height() / b->height();
    folder.transform(effectiveTransform(Matrix4::scaling(f, f), b->topLeft()));
    const std::optional<QRectF> b2 = folder.boundingBox();
    if (!b2) return;
    const double dx = r.right() - b2->right();
    const double dy = r.bottom() - b2->bottom();
    folder.transform(Matrix4::translation(dx < 0 ? dx : 0, dy < 0 ? dy : 0));
}

template <class Layer>
void LayerMixin::transfromInBounds(Layer& markLayer, const QRectF& r) {
    const std::optional<QRectF> b = markLayer.boundingBox(true);
    if (!b) return;
    markLayer.transform(Matrix4::translation(r.left() - b->left(), r.top() - b->top()));
}

template <class List>
void LayerMixin::composeSnapshot(List& layers, const std::optional<QPointF>& pivot, std::optional<double> turn,
                                 const Matrix4& view) {
    for (auto& item : layers) {
        auto& layer = deref(item);
        if (layer.isImageLayer() || layer.isTextLayer()) continue;
        // Read before anything is applied: a folder's transform brings its snapshot up to date.
        const struct {
            std::optional<double> width, height, x, y;
            double angle;
        } snap{layer.snapshot.width, layer.snapshot.height, layer.snapshot.x, layer.snapshot.y, layer.snapshot.angle};
        if (layer.angle == snap.angle || layer.inverseX || layer.inverseY) {
            const std::optional<QRectF> b = layer.boundingBox();
            const double sx = snap.width && layer.width ? *snap.width / *layer.width : 1.0;
            const double sy = snap.height && layer.height ? *snap.height / *layer.height : 1.0;
            if (sx != 1 || sy != 1) {
                // A hidden layer has no bounds to scale about; it keeps its geometry.
                if (!b) continue;
                const Matrix4 s =
                    Matrix4::scaling(sx * (layer.inverseX ? -1 : 1), sy * (layer.inverseY ? -1 : 1));
                layer.transform(effectiveTransform(s, b->topLeft()));
            }
            layer.width = snap.width;
            layer.height = snap.height;
            const double dx = snap.x && layer.x ? *snap.x - *layer.x : 0.0;
            const double dy = snap.y && layer.y ? *snap.y - *layer.y : 0.0;
            if (dx != 0 || dy != 0) layer.transform(Matrix4::translation(dx, dy));
            layer.x = snap.x;
            layer.y = snap.y;
        } else {
            if (!view.isIdentity()) layer.transform(view);
            std::optional<QPointF> p = pivot;
            if (!p) {
                const std::optional<QRectF> b = layer.boundingBox();
                if (!b) continue;
                p = b->center();
            }
            const double by = turn ? *turn : (snap.angle - layer.angle) / 180 * std::numbers::pi;
            layer.transform(effectiveTransform(computeRotation(by), p));
        }
    }
}
