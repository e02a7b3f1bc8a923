#pragma once
// The tracer's stages, for potrace*.cpp and the tracer tests only: the ink bitmap, the path
// decomposition, the polygon and curve fitting, and the SVG writer.
//
// Coordinates are grid corners of the image, x to the right, y downward. Integer quantities are
// exact (sums in 64 bits); the fitting evaluates every formula in its written order, so these files
// are built without floating-point contraction.
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace PotraceStages {

struct _Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const _Point&, const _Point&) = default;
};

struct _DPoint {
    double x = 0;
    double y = 0;
    _DPoint copy() const { return *this; }
    friend bool operator==(const _DPoint&, const _DPoint&) = default;
};

struct _Sum {
    int64_t x = 0, y = 0, xy = 0, x2 = 0, y2 = 0;
};

struct _Quad {
    double v[9] = {};
    double at(int row, int col) const { return v[3 * row + col]; }
    double& at(int row, int col) { return v[3 * row + col]; }
};

enum class Tag : uint8_t { curve, corner };
inline const char* tagText(Tag t) { return t == Tag::curve ? "CURVE" : "CORNER"; }

struct _Opti {
    double pen = 0;
    _DPoint c[2];
    double t = 0;
    double s = 0;
    double alpha = 0;
};

// A closed outline of n segments; segment i ends at c[3i+2].
struct _Curve {
    int n = 0;
    std::vector<Tag> tag;
    std::vector<_DPoint> vertex;
    std::vector<_DPoint> c;  // 3n
    std::vector<double> alpha;

    void resize(int count);
};

struct _Path {
    int n = 0;
    std::vector<_Point> pt;
    std::vector<int> lon;
    int x0 = 0;
    int y0 = 0;
    int m = 0;
    std::vector<_Sum> sums;
    std::vector<int> po;
    _Curve curve;
    int64_t area = 0;
    int maxX = -1;
    char sign = '+';

    // A path of the given points, as the decomposition would leave it (area and maxX from them).
    static _Path fromPoints(std::vector<_Point> points, char sign);
};

// One byte per pixel, 1 for ink; positions outside the image are not set.
struct _Bitmap {
    int width = 0;
    int height = 0;
    int64_t size = 0;
    std::vector<uint8_t> pixels;

    static _Bitmap fromImg(const QImage& image);
    _Bitmap copy() const { return *this; }
    _Point index(int64_t i) const {
        const int y = int(i / width);
        return {int(i - int64_t(y) * width), y};
    }
    bool set(int x, int y) const {
        return unsigned(x) < unsigned(width) && unsigned(y) < unsigned(height) &&
               pixels[size_t(int64_t(y) * width + x)] == 1;
    }
};

class _BitmapToPathlist {
public:
    _BitmapToPathlist(const _Bitmap& source, _Bitmap working) : _source(source), _work(std::move(working)) {}

    // The paths enclosing more than 2 pixels, in the order their first pixel is met.
    std::vector<_Path> run();
    _Path findPath(_Point start);
    void xorPath(const _Path& path);
    bool majority(int x, int y) const;

    const _Bitmap& working() const { return _work; }

private:
    void findPathInto(_Point start, _Path& path);

    const _Bitmap& _source;
    _Bitmap _work;
};

// Where _ProcessPath::run stops (inclusive), for tests that look at an intermediate result.
enum class Stage { sums, lon, polygon, vertices, reversal, smooth, optimise };

class _ProcessPath {
public:
    void run(std::vector<_Path>& paths, Stage last = Stage::optimise);
    void runPath(_Path& path, Stage last = Stage::optimise);

    static void calcSums(_Path& path);
    void calcLon(_Path& path);
    void bestPolygon(_Path& path);
    void adjustVertices(_Path& path);
    static void reverseVertices(_Path& path);
    static void smooth(_Curve& curve);
    void optiCurve(_Path& path);

    // The convexity and area tables optiPenalty reads; optiCurve fills them itself.
    void prepareOpti(const _Curve& curve);
    bool optiPenalty(const _Curve& curve, int i, int j, _Opti& res) const;

    double penalty3(const _Path& path, int i, int j) const;

private:
    void pointslope(const _Path& path, int i, int j, _DPoint& ctr, _DPoint& dir) const;

    // Scratch, reused from path to path.
    std::vector<int> _nc, _pivot, _clip0, _clip1, _seg0, _seg1, _prev;
    std::vector<double> _pen;
    std::vector<_Quad> _q;
    std::vector<_DPoint> _ctr, _dir;
    std::vector<int> _conv;
    std::vector<double> _areac;
    std::vector<int> _pt, _len;
    std::vector<double> _optPen;
    std::vector<_Opti> _opt;
    _Curve _joined;
};

class _GetSVG {
public:
    _GetSVG(const _Bitmap& bitmap, const std::vector<_Path>& paths) : _bitmap(bitmap), _paths(paths) {}
    QString run();
    // The path data of one curve, appended.
    void path(const _Curve& curve, std::string& out);

private:
    const _Bitmap& _bitmap;
    const std::vector<_Path>& _paths;
};

// Geometry of the fitting, shared with the tests.
inline int sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
inline int mod(int a, int n) { return a >= n ? a % n : (a >= 0 ? a : n - 1 - (-1 - a) % n); }
_DPoint interval(double lambda, const _DPoint& a, const _DPoint& b);
double dpara(const _DPoint& p0, const _DPoint& p1, const _DPoint& p2);
double cprod(const _DPoint& p0, const _DPoint& p1, const _DPoint& p2, const _DPoint& p3);
double iprod(const _DPoint& p0, const _DPoint& p1, const _DPoint& p2);
double iprod1(const _DPoint& p0, const _DPoint& p1, const _DPoint& p2, const _DPoint& p3);
double ddist(const _DPoint& p, const _DPoint& q);
_DPoint bezier(double t, const _DPoint& p0, const _DPoint& p1, const _DPoint& p2, const _DPoint& p3);
double tangent(const _DPoint& p0, const _DPoint& p1, const _DPoint& p2, const _DPoint& p3, const _DPoint& q0,
               const _DPoint& q1);
double quadform(const _Quad& q, const _DPoint& w);

}  // namespace PotraceStages
