#pragma once
// A 4x4 matrix of doubles, column-major, applied to column vectors (p' = M * p).
// Element (row r, column c) is stored at index c * 4 + r, so a translation sits at indices 12..14.
#include <array>
#include <optional>

class QTransform;

class Matrix4 {
public:
    // The identity.
    Matrix4();
    // From 16 values in column-major order.
    explicit Matrix4(const std::array<double, 16>& columnMajor);

    static Matrix4 identity() { return Matrix4(); }
    static Matrix4 translation(double tx, double ty, double tz = 0.0);
    static Matrix4 scaling(double sx, double sy, double sz = 1.0);
    // Rotation about the z axis by `radians` (counter-clockwise in a y-up frame; with y pointing
    // down on screen it turns clockwise).
    static Matrix4 rotationZ(double radians);
    // pivot * m * pivot^-1: applies `m` about the point (px, py).
    static Matrix4 aboutPivot(const Matrix4& m, double px, double py);
    // The 2D affine part of a QTransform (m11 m12 m21 m22 dx dy).
    static Matrix4 fromTransform(const QTransform& t);

    double at(int row, int column) const { return _m[column * 4 + row]; }
    void set(int row, int column, double v) { _m[column * 4 + row] = v; }
    const std::array<double, 16>& data() const { return _m; }
    double operator[](int index) const { return _m[index]; }

    // In-place post-multiplication: this = this * op (op acts first on points).
    Matrix4& translate(double tx, double ty, double tz = 0.0);
    Matrix4& scale(double sx, double sy, double sz = 1.0);
    Matrix4& rotateZ(double radians);
    Matrix4& multiply(const Matrix4& other);

    Matrix4 operator*(const Matrix4& other) const;
    bool operator==(const Matrix4& other) const { return _m == other._m; }
    bool operator!=(const Matrix4& other) const { return !(*this == other); }

    bool isIdentity() const;
    bool isFinite() const;
    // Every entry finite and within the range of float, so that products of two entries stay finite.
    bool isFiniteInFloat() const;
    double determinant() const;
    // Absent when the matrix is singular (or not finite).
    std::optional<Matrix4> inverted() const;

    // Maps (x, y, 0, 1); the result is divided by w when w is not 1.
    void mapPoint(double x, double y, double* outX, double* outY) const;
    // The 2D affine part (rows/columns 0, 1 and the translation column).
    QTransform toTransform() const;

private:
    std::array<double, 16> _m;
};
