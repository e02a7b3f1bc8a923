/*
 * Does the geometry behind layer editing: building and splitting matrices, hit tests, keeping
 * boards within limits and turning handle drags into scales; it also decodes images and reads text
 * assets. Matrices are column-major, with the translation in elements 12 to 14. In a handle drag,
 * the fixed point comes from calculateScalePivot, the unsigned factors from calculateScale, and
 * calculateScaleMatrix adds the mirroring and applies the result about that point. State is kept
 * between calls in two places here, the last angle per thread and the asset cache; the mirror
 * flags of a drag belong to the caller.
 */
#include "core/graphic/common/layer_mixin.h"

#include <QFile>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/graphic/common/size_unit.h"
#include "core/utils/mouse_cursor_config.h"
#include "foundation/extensions/number_extensions.h"
#include "platform/path/path.h"

QString toString(TransformType type) {
    switch (type) {
        case TransformType::translation: return QStringLiteral("TransformType.translation");
        case TransformType::scale: return QStringLiteral("TransformType.scale");
        case TransformType::rotation: return QStringLiteral("TransformType.rotation");
    }
    return QString();
}

// One closed contour is enough: a path with a closed and an open contour counts as closed, and an
// empty path does not.
bool UIPath::isClose(const Path& path) {
    const auto& verbs = path.verbs();
    return std::find(verbs.begin(), verbs.end(), PathVerb::Close) != verbs.end();
}

// ---- styles ----

namespace {
constexpr int kAccentR = 91, kAccentG = 208, kAccentB = 216;
}

PathStyle LayerMixin::accentStrokeStyle() {
    return PathStyle{std::nullopt, StrokeStyle{kAccentR, kAccentG, kAccentB, 255, 1.0, std::nullopt}};
}

PathStyle LayerMixin::blackStrokeStyle() {
    return PathStyle{std::nullopt, StrokeStyle{0, 0, 0, 255, 1.0, std::nullopt}};
}

// Even-odd filling leaves holes where contours nest, whichever direction they are drawn in.
PathStyle LayerMixin::accentFillStyle() {
    return PathStyle{FillStyle{kAccentR, kAccentG, kAccentB, 255, PathFillType::EvenOdd}, std::nullopt};
}

PathStyle LayerMixin::handleStyle() {
    return PathStyle{FillStyle{255, 255, 255, 255, PathFillType::EvenOdd},
                     StrokeStyle{kAccentR, kAccentG, kAccentB, 255, 1.0, std::nullopt}};
}

// ---- rectangles ----

QRectF LayerMixin::rectUnion(const QRectF& a, const QRectF& b) {
    // Plain minimum and maximum of the edges. Unlike QRectF::united, a null rectangle is not
    // skipped: its position still stretches the result.
    return rectFromLTRB(std::min(a.left(), b.left()), std::min(a.top(), b.top()), std::max(a.right(), b.right()),
                        std::max(a.bottom(), b.bottom()));
}

// Half-open: the left and top edges belong to the rectangle, the right and bottom ones do not. A
// rectangle without width or height therefore contains no point.
bool LayerMixin::rectContains(const QRectF& r, const QPointF& p) {
    return r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom();
}

// Strict comparisons: rectangles that merely share an edge do not overlap, yet a zero-width one
// lying inside the other does. touchBingo relies on this to hit straight horizontal or vertical
// lines.
bool LayerMixin::rectsOverlap(const QRectF& a, const QRectF& b) {
    return a.right() > b.left() && b.right() > a.left() && a.bottom() > b.top() && b.bottom() > a.top();
}

// ---- matrices ----

Matrix4 LayerMixin::effectiveTransform(const Matrix4& m, const std::optional<QPointF>& pivot) {
    // Without a pivot the matrix is returned as it is and so acts about the coordinate origin.
    if (!pivot) return m;
    return Matrix4::aboutPivot(m, pivot->x(), pivot->y());
}

// Puts a 2D transform into a 4x4 matrix: x' = a*x + c*y + e and y' = b*x + d*y + f. The values are
// listed column by column, so e and f end up in elements 12 and 13.
Matrix4 LayerMixin::affine(double a, double b, double c, double d, double e, double f) {
    return Matrix4({a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1});
}

namespace {
// Takes the sine first, then the cosine. A positive angle turns the x axis towards the y axis.
Matrix4 zRotation(double s, double c) { return Matrix4({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }
}  // namespace

// `r` is in radians. Quarter and half turns are snapped to exact zeros and ones: cos(pi/2) comes
// out near 6e-17 rather than 0, and that residue would otherwise stay in the matrix and build up
// when matrices are multiplied.
Matrix4 LayerMixin::computeRotation(double r) {
    if (r == 0) return Matrix4();
    const double s = std::sin(r);
    if (s == 1) return zRotation(1, 0);
    if (s == -1) return zRotation(-1, 0);
    const double c = std::cos(r);
    if (c == -1) return zRotation(0, -1);
    return zRotation(s, c);
}

// The quaternion must have length 1, or the result also scales. Each source row is one matrix
// column. With z = w = sqrt(0.5) and x = y = 0, elements 0 and 1 become 0 and 1, a quarter turn
// that agrees with zRotation(1, 0).
Matrix4 LayerMixin::quaternionToMatrix4(double x, double y, double z, double w) {
    return Matrix4({1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,  //
                    2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,  //
                    2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,  //
                    0, 0, 0, 1});
}

// Returns one factor of the matrix as a matrix of its own. Scales are the lengths of the first
// three columns; the rotation is what remains after dividing by them, so asking for it requires
// all three to be non-zero.
Matrix4 LayerMixin::splitMatrix4(const Matrix4& m, TransformType type) {
    if (type == TransformType::translation) return Matrix4::translation(m[12], m[13], m[14]);
    const double sxAbs = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const double sy = std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
    const double sz = std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]);
    // Lengths cannot show mirroring, so a negative determinant is charged to x. A flip in y,
    // scaling (1, -1), thus splits into the scale (-1, 1) and a half turn. Without the sign the
    // remaining block would be a reflection, which no quaternion can represent.
    const double sx = m.determinant() < 0 ? -sxAbs : sxAbs;
    if (type == TransformType::scale) return Matrix4::scaling(sx, sy, sz);

    // The rotation block with each column divided by its scale; rot[row][col].
    double rot[3][3];
    const double scales[3] = {sx, sy, sz};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) rot[row][col] = m[col * 4 + row] / scales[col];

    // Unit quaternion of a rotation matrix (largest-component method).
    std::array<double, 4> q{};  // x, y, z, w
    const double trace = rot[0][0] + rot[1][1] + rot[2][2];
    // With a positive trace, w is above 0.5, so the division below is by a root greater than 1.
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0);
        q[3] = s * 0.5;
        s = 0.5 / s;
        q[0] = (rot[2][1] - rot[1][2]) * s;
        q[1] = (rot[0][2] - rot[2][0]) * s;
        q[2] = (rot[1][0] - rot[0][1]) * s;
    } else {
        // Otherwise the largest diagonal element picks the component to solve first, which keeps
        // the root well away from zero. For a half turn about z the diagonal is (-1, -1, 1): i is
        // 2, s is 2, and the quaternion becomes (0, 0, 1, 0).
        const int i = rot[0][0] < rot[1][1] ? (rot[1][1] < rot[2][2] ? 2 : 1) : (rot[0][0] < rot[2][2] ? 2 : 0);
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        double s = std::sqrt(rot[i][i] - rot[j][j] - rot[k][k] + 1.0);
        q[i] = s * 0.5;
        s = 0.5 / s;
        q[3] = (rot[k][j] - rot[j][k]) * s;
        q[j] = (rot[j][i] + rot[i][j]) * s;
        q[k] = (rot[k][i] + rot[i][k]) * s;
    }
    return quaternionToMatrix4(q[0], q[1], q[2], q[3]);
}

// The translation entry is always there and moves centre to centre. The scale entry exists only if
// a side changes by more than 1 percent, so look it up before use: 100 to 100.5 wide gives none.
// It scales about the origin, not the centre, and the old rectangle needs a non-zero width and
// height.
std::map<NVMatrixType, Matrix4> LayerMixin::computeTransformMatrix(const QRectF& newRect, const QRectF& oldRect) {
    std::map<NVMatrixType, Matrix4> result;
    const QPointF nc = newRect.center(), oc = oldRect.center();
    result.emplace(NVMatrixType::translate, affine(1, 0, 0, 1, nc.x() - oc.x(), nc.y() - oc.y()));
    const double sx = newRect.width() / oldRect.width();
    const double sy = newRect.height() / oldRect.height();
    if (std::abs(1 - sx) > 0.01 || std::abs(1 - sy) > 0.01) result.emplace(NVMatrixType::scale, affine(sx, 0, 0, sy, 0, 0));
    return result;
}

// Adds the matrix's rotation to `angle`, in degrees. Element 4 holds the negative sine, so theta
// is minus the rotation and subtracting it adds the turn; the full turn added first keeps the sum
// positive for ordinary angles. Example: a 30 degree rotation gives theta = -30 degrees, and with
// angle 10 the sum is 10 + 390 = 400, returned as 40.
double LayerMixin::computeAngleProperties(const std::optional<Matrix4>& m, double angle) {
    if (!m) return angle;
    const double theta = std::atan2((*m)[4], (*m)[0]);
    // A pan or zoom moves thousands of layers of the same angle by the same matrix; the decimal
    // rounding below is dear, so the last answer is kept (same inputs, same answer).
    thread_local double lastTheta = std::nan(""), lastAngle = std::nan(""), lastResult = 0;
    // The cached inputs start as NaN, which equals nothing, so a thread's first call always
    // computes.
    if (theta == lastTheta && angle == lastAngle) return lastResult;
    double v = angle + (6.283185307179586 - theta) * 180 / 3.141592653589793;
    v = DoubleExt::toFixed(v, 2);
    // The remainder of a two-decimal number can carry binary noise (372.34 gives
    // 12.339999999999975); rounding once more keeps the angle at exactly two decimals.
    const double result = DoubleExt::toFixed(std::fmod(v, 360.0), 2);
    lastTheta = theta;
    lastAngle = angle;
    lastResult = result;
    return result;
}

// Looks for NaN only; a matrix with infinite elements gives false.
bool LayerMixin::isNanMatrix4(const Matrix4& m) {
    for (double v : m.data())
        if (std::isnan(v)) return true;
    return false;
}

// ---- paths, points and hit tests ----

Path LayerMixin::rectanglePathBy(const QPointF& a, const QPointF& b, double width) {
    // A segment thickened to `width`, with flat ends exactly at a and b. For (0,0) to (10,0) and
    // width 4, n is (0,-1) and the corners are (0,-2), (10,-2), (10,2), (0,2). Coinciding or
    // non-finite points have no direction and give an empty path.
    Path path;
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    if (len == 0 || !std::isfinite(len)) return path;
    const QPointF u = d / len;
    const QPointF n(u.y(), -u.x());
    const double h = width / 2;
    const QPointF p0 = a + h * n, p1 = b + h * n, p2 = b - h * n, p3 = a - h * n;
    path.moveTo(float(p0.x()), float(p0.y()));
    path.lineTo(float(p1.x()), float(p1.y()));
    path.lineTo(float(p2.x()), float(p2.y()));
    path.lineTo(float(p3.x()), float(p3.y()));
    path.close();
    return path;
}

// Compares an 8 by 8 square around the point with the path's bounds, not its outline, so a point
// in an empty corner of the bounds also hits. Control points count too and may lie outside the
// drawn curve.
bool LayerMixin::touchBingo(const Path& path, const QPointF& p) {
    if (path.isEmpty()) return false;
    const QRectF square = rectFromLTRB(p.x() - 4, p.y() - 4, p.x() + 4, p.y() + 4);
    return rectsOverlap(square, path.controlBounds());
}

// The target is a square 8 wider than the handle, joined with the handle itself so that a long one
// loses nothing. A handle 10 wide and 40 high gets an 18 by 18 square: 4 more on the left and
// right, with the full height kept.
bool LayerMixin::pointerBingo(const QRectF& handle, const QPointF& p) {
    const double side = handle.width() + 8;
    const QPointF c = handle.center();
    const QRectF square = rectFromLTRB(c.x() - side / 2, c.y() - side / 2, c.x() + side / 2, c.y() + side / 2);
    return rectContains(rectUnion(handle, square), p);
}

// Meant for corners: the four edge handles fall into the default and get the bottom-right corner.
QPointF LayerMixin::strictPointFromHoverAction(MouseHoverAction action, const QRectF& r) {
    switch (action) {
        case MouseHoverAction::topLeft: return QPointF(r.left(), r.top());
        case MouseHoverAction::topRight: return QPointF(r.right(), r.top());
        case MouseHoverAction::bottomLeft: return QPointF(r.left(), r.bottom());
        default: return QPointF(r.right(), r.bottom());
    }
}

// A circle of radius 30 around the handle's own matching corner, not its centre. It also covers
// points on the handle and inside the frame.
bool LayerMixin::pointerRotateBingo(MouseHoverAction action, const QRectF& handle, const QPointF& p) {
    return calculateDistance(strictPointFromHoverAction(action, handle), p) < 30;
}

// Points outside the frame and within 40 of a diagonal, which on a large frame means near its
// corners. On a 100 by 100 frame, (110,110) is about 14 away and counts, while (50,-10) is about
// 42 away and does not. On a small frame the zones merge along the sides.
bool LayerMixin::checkRotate(const QRectF& frame, const QPointF& p) {
    const double d1 = distancePointToSegment(p, frame.topLeft(), frame.bottomRight());
    const double d2 = distancePointToSegment(p, frame.topRight(), frame.bottomLeft());
    const double d = std::min(d1, d2);
    const bool outside = p.x() < frame.left() || p.x() > frame.right() || p.y() < frame.top() || p.y() > frame.bottom();
    if (d > 40) return false;
    return outside;
}

double LayerMixin::distancePointToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    // A segment of no length would divide by zero below; it is treated as the point a.
    if (len == 0) return calculateDistance(p, a);
    double t = ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / (len * len);
    // t is the position of the foot of the perpendicular, 0 at a and 1 at b. Clamping measures
    // points beyond an end to that end instead of to the endless line.
    t = std::clamp(t, 0.0, 1.0);
    return calculateDistance(p, a + t * d);
}

double LayerMixin::calculateDistance(const QPointF& a, const QPointF& b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    return std::sqrt(dx * dx + dy * dy);
}

// Floored remainder by |b|, cut to a whole number, so negative input wraps upwards: mod(-1, 360)
// is 359 and mod(725.5, 360) is 5. A zero divisor or a non-finite value gives 0, since converting
// such a value to int is undefined.
int LayerMixin::mod(double a, double b) {
    const double m = std::abs(b);
    if (m == 0) return 0;
    const double r = a - m * std::floor(a / m);
    const double f = std::floor(r);
    if (!std::isfinite(f)) return 0;
    return int(f);
}

// ---- resources ----

QFuture<QImage> LayerMixin::toImage(const QByteArray& bytes) {
    // Decoding runs on a pool thread. The bytes are captured by value because the caller's array
    // may be gone by the time the task starts.
    return QtConcurrent::run([bytes]() {
        QImage image = QImage::fromData(bytes);
        // The exception is stored in the future and surfaces where the result is fetched, so
        // callers must handle it there.
        if (image.isNull()) throw ImageDecodeError();
        return image;
    });
}

QFuture<QString> LayerMixin::loadAsset(const QString& path) {
    // Reads on the calling thread, so the returned future is already finished. The cache has no
    // lock: calls must stay on one thread. Failures are not cached, and the key is the path as
    // given, so the same file with and without the ":/" prefix takes two entries.
    static QHash<QString, QString> cache;
    QPromise<QString> promise;
    QFuture<QString> future = promise.future();
    promise.start();
    auto it = cache.constFind(path);
    if (it != cache.constEnd()) {
        promise.addResult(*it);
    } else {
        QFile file(path.startsWith(u':') ? path : QStringLiteral(":/") + path);
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            cache.insert(path, text);
            promise.addResult(text);
        } else {
            promise.setException(AssetNotFoundError(path));
        }
    }
    promise.finish();
    return future;
}

// ---- display units and mat coordinate spaces ----

std::optional<RulerMetrics> LayerMixin::computeRuler(const QRectF& board, double originWidth) {
    // Ratio of the board's present width to its original width, that is, the zoom. A zero original
    // width makes it infinite or NaN, and the check below then yields no ruler.
    const double z = (board.right() - board.left()) / originWidth;
    if (!(z > 0) || !std::isfinite(z)) return std::nullopt;
    const double a = std::log(z) / std::log(2.0);
    // Rounding the base-2 logarithm up keeps the on-screen step above half and at most the whole
    // of the base step. At zoom 3, k is 2 and the factor 0.25, giving 0.75 of the base; at zoom
    // 0.3, k is -1 and the factor 2, giving 0.6.
    const double k = std::ceil(a);
    const double factor = std::pow(2.0, -k);
    RulerMetrics m;
    m.rulerStep = SizeUnitExt::unit(SizeUnit::inch) * factor;
    m.rulerScreenStep = (kBoardUnits / SizeUnitExt::value(SizeUnit::inch)) * factor * z;
    m.rulerOrigin = QPointF(board.left(), board.top());
    return m;
}

// The correction that makes the rectangle cover the range from 0 to the limit's right and bottom
// edges. Spanning -300 to 700 against a right limit of 800 gives tx = 100. The right and bottom
// rules run last and win, which matters only for a rectangle smaller than that range.
Matrix4 LayerMixin::detectionLimitTranslate(const QRectF& r, const std::optional<QRectF>& limit) {
    double tx = r.left() > 0 ? -r.left() : 0;
    if (limit && r.right() < limit->right()) tx = limit->right() - r.right();
    double ty = r.top() > 0 ? -r.top() : 0;
    if (limit && r.bottom() < limit->bottom()) ty = limit->bottom() - r.bottom();
    return Matrix4::translation(tx, ty);
}

// Factors that bring the width between `miniWidth` and kMaxBoardWidth. The height limits are the
// same ones times the aspect ratio, so both factors agree: 50 by 100 with a minimum of 100 gives 2
// and 2. The test on sx stops rounding in the ratio from changing the height alone.
Matrix4 LayerMixin::detectionLimitScale(const QRectF& r, double miniWidth) {
    const double w = r.width(), h = r.height();
    const double ratio = h / w;
    double sx = w < miniWidth ? miniWidth / w : 1;
    if (w > kMaxBoardWidth) sx = kMaxBoardWidth / w;
    double sy = 1;
    if (h < miniWidth * ratio && sx != 1) sy = miniWidth * ratio / h;
    if (h > kMaxBoardWidth * ratio && sx != 1) sy = kMaxBoardWidth * ratio / h;
    return Matrix4::scaling(sx, sy);
}

Matrix4 LayerMixin::detectionLimitTranslateForCutmatLayout(const QRectF& r, const std::optional<QSizeF>& viewSize) {
    const double limit = viewSize ? viewSize->height() : r.width();
    // Both sides are rounded up first, so a fraction of a unit does not make a square look tall:
    // 100.4 by 100.2 becomes 101 / 101 and q is 1. A q below 2 means no higher than wide.
    const double q = std::ceil(double(qint64(std::ceil(r.height()))) / double(qint64(std::ceil(r.width()))));
    double ty = 0;
    if (q < 2) {
        // The top is aligned with 0, except that an offset above -1 and up to 0 is left alone.
        ty = std::ceil(r.top()) == 0 ? 0 : -r.top();
    } else {
        // A tall layout may scroll: its top must not drop below 0 nor its bottom rise above the
        // limit, and the bottom rule wins if both apply.
        ty = r.top() > 0 ? -r.top() : 0;
        if (r.bottom() < limit) ty = limit - r.bottom();
    }
    return Matrix4::translation(0, ty);
}

Matrix4 LayerMixin::detectionLimitPaintBound(const std::optional<QRectF>& r, const std::optional<QRectF>& bound,
                                             bool both) {
    if (!r || !bound) return Matrix4();
    // Only an edge sticking out to the left or top gives a positive shift; the negated test also
    // turns NaN into 0.
    double tx = bound->left() - r->left();
    if (!(tx > 0)) tx = 0;
    double ty = bound->top() - r->top();
    if (!(ty > 0)) ty = 0;
    // The right and bottom edges are checked only on request and override the shift so far. With
    // bounds 0 to 100 and a rectangle from 90 to 120, tx is -20.
    if (both) {
        if (bound->right() - r->right() < 0) tx = bound->right() - r->right();
        if (bound->bottom() - r->bottom() < 0) ty = bound->bottom() - r->bottom();
    }
    return Matrix4::translation(tx, ty);
}

namespace {
// 1 / side for a side under one unit, limit / side for a side over the limit, else 1.
double clampFactor(double side, double limit) {
    if (side / limit < 1 / limit) return 1 / side;
    if (side / limit > 1) return limit / side;
    return 1;
}
}  // namespace

Matrix4 LayerMixin::detectionLimitScaleForCutmatLayout(const std::optional<QRectF>& r, const QSizeF& limit,
                                                       bool keepRatio, const std::optional<QRectF>& target) {
    if (!r) return Matrix4();
    const double w = r->width(), h = r->height();
    const double W = limit.width(), H = limit.height();
    double sx = 1, sy = 1;
    // The longer side alone sets the common factor: 2000 by 500 with a limit of 1000 by 1000 gives
    // 0.5 for both axes. The shorter side is not tested.
    if (keepRatio) {
        const double f = w / h >= 1 ? clampFactor(w, W) : clampFactor(h, H);
        if (f == 1) return Matrix4();
        sx = sy = f;
    } else {
        sx = clampFactor(w, W);
        // The height is tested only if the width needs no correction.
        if (sx == 1) sy = clampFactor(h, H);
        if (sx == 1 && sy == 1) return Matrix4();
        if (target) {
            if (sx != 1) sy = target->height() / h;
            if (sy != 1) sx = target->width() / w;
        }
    }
    return effectiveTransform(Matrix4::scaling(sx, sy), r->topLeft());
}

// ---- handle drag maths ----

QPointF LayerMixin::calculateScalePivot(MouseHoverMode mode, const QRectF& r) {
    // The point that stays put during a drag: the corner or edge midpoint opposite the handle, or
    // the centre for rotation.
    const QPointF c = r.center();
    switch (mode) {
        case MouseHoverMode::scaleTopLeft: return QPointF(r.right(), r.bottom());
        case MouseHoverMode::scaleTopCenter: return QPointF(c.x(), r.bottom());
        case MouseHoverMode::scaleTopRight: return QPointF(r.left(), r.bottom());
        case MouseHoverMode::scaleCenterLeft: return QPointF(r.right(), c.y());
        case MouseHoverMode::scaleCenterRight: return QPointF(r.left(), c.y());
        case MouseHoverMode::scaleBottomLeft: return QPointF(r.right(), r.top());
        case MouseHoverMode::scaleBottomCenter: return QPointF(c.x(), r.top());
        case MouseHoverMode::scaleBottomRight: return QPointF(r.left(), r.top());
        case MouseHoverMode::rotateTopLeft:
        case MouseHoverMode::rotateTopRight:
        case MouseHoverMode::rotateBottomLeft:
        case MouseHoverMode::rotateBottomRight: return c;
        case MouseHoverMode::none: return QPointF(r.left(), r.top());
    }
    return QPointF(r.left(), r.top());
}

// Each factor is the pointer's distance from the pivot divided by the side. Distances are
// absolute, so the factors carry no sign; calculateScaleMatrix works out the mirroring.
std::pair<double, double> LayerMixin::calculateScale(const QRectF& r, const QPointF& p, bool keepRatio,
                                                     MouseHoverMode mode, const std::optional<QPointF>& pivot,
                                                     double unitScale) {
    if (!pivot) return {1, 1};
    const double w = r.width(), h = r.height();
    const double dx = std::abs(p.x() - pivot->x());
    const double dy = std::abs(p.y() - pivot->y());
    // A pointer practically on the pivot would shrink the selection to nothing, so such an axis
    // keeps the factor 1. Dividing by `unitScale` measures the threshold in those units.
    const bool dxCounts = dx / unitScale > 0.01;
    const bool dyCounts = dy / unitScale > 0.01;
    const bool vertical = mode == MouseHoverMode::scaleTopCenter || mode == MouseHoverMode::scaleBottomCenter;
    const bool horizontal = mode == MouseHoverMode::scaleCenterLeft || mode == MouseHoverMode::scaleCenterRight;
    // Both factors come out equal. Top and bottom handles follow the vertical distance, the others
    // the horizontal one, corners included: for a 200 by 100 frame and dx = 300 both are 1.5,
    // whatever dy is.
    if (keepRatio) {
        if (vertical) {
            if (!dyCounts) return {1, 1};
            return {dy * w / h / w, dy / h};
        }
        if (!dxCounts) return {1, 1};
        return {dx / w, dx * h / w / h};
    }
    const double sx = vertical || !dxCounts ? 1 : dx / w;
    const double sy = horizontal || !dyCounts ? 1 : dy / h;
    return {sx, sy};
}

// `inverseX` and `inverseY` are read and rewritten, so the caller must keep them from one call to
// the next during a drag. They say whether the pointer was already across the pivot; a factor
// turns negative only when that changes. Dragging the right handle past the left edge flips once,
// and further moves on that side give positive factors again.
Matrix4 LayerMixin::calculateScaleMatrix(const QRectF& r, const QPointF& p, bool keepRatio, MouseHoverMode mode,
                                         const std::optional<QPointF>& pivot, bool& inverseX, bool& inverseY,
                                         double unitScale) {
    if (!pivot) return Matrix4();
    auto [sx, sy] = calculateScale(r, p, keepRatio, mode, pivot, unitScale);
    const QPointF& P = *pivot;
    bool mx = false, my = false;
    switch (mode) {
        case MouseHoverMode::scaleTopLeft: mx = p.x() > P.x(); my = p.y() > P.y(); break;
        case MouseHoverMode::scaleTopCenter: my = p.y() > P.y(); break;
        case MouseHoverMode::scaleTopRight: mx = p.x() < P.x(); my = p.y() > P.y(); break;
        case MouseHoverMode::scaleCenterLeft: mx = p.x() > P.x(); break;
        case MouseHoverMode::scaleCenterRight: mx = p.x() < P.x(); break;
        case MouseHoverMode::scaleBottomLeft: mx = p.x() > P.x(); my = p.y() < P.y(); break;
        case MouseHoverMode::scaleBottomCenter: my = p.y() < P.y(); break;
        case MouseHoverMode::scaleBottomRight: mx = p.x() < P.x(); my = p.y() < P.y(); break;
        default: break;
    }
    // An edge handle never sets the crossing for its other axis, so a flag left from before would
    // mirror it; clearing the flag prevents that.
    if (keepRatio) {
        if (mode == MouseHoverMode::scaleTopCenter || mode == MouseHoverMode::scaleBottomCenter) inverseX = false;
        if (mode == MouseHoverMode::scaleCenterLeft || mode == MouseHoverMode::scaleCenterRight) inverseY = false;
    }
    // A selection without width or height gives no usable factor (infinite, or NaN with
    // keep-ratio); that axis keeps its size.
    if (!std::isfinite(sx) || sx == 0) sx = 1;
    else if (mx != inverseX) sx = -sx;
    if (!std::isfinite(sy) || sy == 0) sy = 1;
    else if (my != inverseY) sy = -sy;
    // Stored only after the signs are chosen: any earlier, the comparisons would find no change
    // and nothing would ever flip.
    inverseX = mx;
    inverseY = my;
    return effectiveTransform(affine(sx, 0, 0, sy, 0, 0), P);
}

// The turn from line a to line b in radians. It is not wrapped: going from 179 to -179 degrees
// gives -358 degrees, which as a rotation equals +2, but compare or add up such values with care.
double LayerMixin::computeRotationFactor(const LineBetweenPointers& a, const LineBetweenPointers& b) {
    auto angle = [](const LineBetweenPointers& l) {
        return std::atan2(l.start.y() - l.end.y(), l.start.x() - l.end.x());
    };
    return angle(b) - angle(a);
}
