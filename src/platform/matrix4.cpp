/*
 * Builds and combines 4x4 transforms and converts them to and from QTransform. The factories fill
 * entries into an identity matrix, and the in-place methods multiply such a matrix on the right
 * through multiply() and operator*. determinant() and inverted() share one cofactor expansion, and
 * inverted() gives nothing when no finite answer exists. The sixteen entries are the only state.
 */
#include "platform/matrix4.h"

#include <QTransform>
#include <cmath>
#include <limits>

Matrix4::Matrix4() : _m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

Matrix4::Matrix4(const std::array<double, 16>& columnMajor) : _m(columnMajor) {}

Matrix4 Matrix4::translation(double tx, double ty, double tz) {
    Matrix4 m;
    m._m[12] = tx;
    m._m[13] = ty;
    m._m[14] = tz;
    return m;
}

Matrix4 Matrix4::scaling(double sx, double sy, double sz) {
    Matrix4 m;
    m._m[0] = sx;
    m._m[5] = sy;
    m._m[10] = sz;
    return m;
}

Matrix4 Matrix4::rotationZ(double radians) {
    Matrix4 m;
    const double c = std::cos(radians), s = std::sin(radians);
    m._m[0] = c;
    m._m[1] = s;
    m._m[4] = -s;
    m._m[5] = c;
    return m;
}

// Read right to left: the pivot moves to the origin, m acts, and the pivot moves back. With a
// scale of 2 about (10, 0), x = 12 becomes 2, then 4, then 14, while x = 10 stays put.
Matrix4 Matrix4::aboutPivot(const Matrix4& m, double px, double py) {
    return translation(px, py) * m * translation(-px, -py);
}

// Qt computes x' = m11*x + m21*y + dx, so m12 belongs to row 1, column 0, which is index 1 here.
// m13, m23 and m33 are not read, so a perspective part is dropped.
Matrix4 Matrix4::fromTransform(const QTransform& t) {
    Matrix4 m;
    m._m[0] = t.m11();
    m._m[1] = t.m12();
    m._m[4] = t.m21();
    m._m[5] = t.m22();
    m._m[12] = t.dx();
    m._m[13] = t.dy();
    return m;
}

// Matrix4().scale(2, 2).translate(5, 0) maps x = 1 to 12: the translation, added last, acts first
// and gives 6, which the scale then doubles.
Matrix4& Matrix4::translate(double tx, double ty, double tz) { return multiply(translation(tx, ty, tz)); }
Matrix4& Matrix4::scale(double sx, double sy, double sz) { return multiply(scaling(sx, sy, sz)); }
Matrix4& Matrix4::rotateZ(double radians) { return multiply(rotationZ(radians)); }

Matrix4& Matrix4::multiply(const Matrix4& other) {
    *this = *this * other;
    return *this;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            // Row `row` of this matrix meets column c of o. The sums go into r, so multiply() may
            // pass the very matrix it overwrites.
            for (int k = 0; k < 4; ++k) s += _m[k * 4 + row] * o._m[c * 4 + k];
            r._m[c * 4 + row] = s;
        }
    }
    return r;
}

// The comparison is exact: a rotation by a full turn fails it, because the sine of the rounded
// angle is about -2.4e-16.
bool Matrix4::isIdentity() const { return *this == Matrix4(); }

// The negated <= also rejects NaN, since comparisons with NaN are false; testing for > instead
// would let it through.
bool Matrix4::isFiniteInFloat() const {
    for (double v : _m)
        if (!(std::abs(v) <= std::numeric_limits<float>::max())) return false;
    return true;
}

bool Matrix4::isFinite() const {
    for (double v : _m)
        if (!std::isfinite(v)) return false;
    return true;
}

namespace {
// Cofactor expansion shared by determinant() and inverted().
struct Cofactors {
    // The adjugate, that is the cofactors already transposed, so inverted() only has to divide
    // each entry by det.
    double inv[16];
    double det;
};

Cofactors cofactors(const std::array<double, 16>& m) {
    Cofactors c{};
    double* inv = c.inv;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Column 0 of m times row 0 of the adjugate, which reuses four cofactors computed above.
    c.det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    return c;
}
}  // namespace

double Matrix4::determinant() const { return cofactors(_m).det; }

std::optional<Matrix4> Matrix4::inverted() const {
    if (!isFinite()) return std::nullopt;
    const Cofactors c = cofactors(_m);
    // Only an exact zero counts as singular. Products of large finite entries can still overflow,
    // hence the second test.
    if (c.det == 0.0 || !std::isfinite(c.det)) return std::nullopt;
    Matrix4 r;
    const double invDet = 1.0 / c.det;
    for (int i = 0; i < 16; ++i) r._m[i] = c.inv[i] * invDet;
    // A tiny determinant passes the test above, but its reciprocal can overflow: 1 / 1e-310 is
    // infinite in a double.
    if (!r.isFinite()) return std::nullopt;
    return r;
}

void Matrix4::mapPoint(double x, double y, double* outX, double* outY) const {
    double rx = _m[0] * x + _m[4] * y + _m[12];
    double ry = _m[1] * x + _m[5] * y + _m[13];
    const double w = _m[3] * x + _m[7] * y + _m[15];
    // An affine matrix gives w = 1 and skips the division. For w = 0 the undivided coordinates are
    // returned, so no infinity arises from dividing.
    if (w != 1.0 && w != 0.0) {
        rx /= w;
        ry /= w;
    }
    *outX = rx;
    *outY = ry;
}

QTransform Matrix4::toTransform() const {
    return QTransform(_m[0], _m[1], _m[4], _m[5], _m[12], _m[13]);
}
