// The search for the contour directly around each contour, which the grid's checks find an
// operand's holes with: on concentric C shapes, fans of wedges sharing their first point, squares
// in the walls and gaps of C shapes, nested squares, seeded nested shapes on a coarse lattice, and
// seeded contours on a small lattice that cross, touch, repeat and start on each other's edges, the
// search, its sweep and its tree each find what testing every pair finds; the sweep answers where
// no outlines cross or touch and declines where they do; and the work on C shapes and fans grows
// with the contours, not with their pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/path/path_nesting.h"

using pathops::ContourShape;
using pathops::Vec2;

namespace {

struct Contours {
    std::vector<ContourShape> shapes;
    std::vector<Vec2> points;

    void add(const std::vector<Vec2>& pts) {
        ContourShape s;
        s.begin = points.size();
        s.lo = s.hi = pts[0];
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            s.twice += (a.x - pts[0].x) * (b.y - pts[0].y) - (a.y - pts[0].y) * (b.x - pts[0].x);
            s.length += std::hypot(b.x - a.x, b.y - a.y);
            s.lo = {std::min(s.lo.x, a.x), std::min(s.lo.y, a.y)};
            s.hi = {std::max(s.hi.x, a.x), std::max(s.hi.y, a.y)};
        }
        points.insert(points.end(), pts.begin(), pts.end());
        s.end = points.size();
        shapes.push_back(s);
    }
    void add(const Contours& other) {
        for (const ContourShape& s : other.shapes)
            add(std::vector<Vec2>(other.points.begin() + long(s.begin), other.points.begin() + long(s.end)));
    }
};

Vec2 polar(Vec2 c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

std::vector<Vec2> square(double x, double y, double side) { return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}; }

// C shapes about `c` on one grid of 27 angles, 4 across and up and a unit apart, in bands half a
// unit wide, each starting at its gap on the outer arc and turned `turn` steps of the grid from the
// one inside it: scaled copies of each other's arcs, they never cross.
Contours concentricCs(int count, Vec2 c = {0, 0}, int turn = 5) {
    Contours out;
    const double step = 2 * std::numbers::pi / 27;
    for (int k = 0; k < count; ++k) {
        const double r = 4 + k, from = step * ((turn * k) % 27);
        std::vector<Vec2> pts;
        for (int i = 0; i <= 24; ++i) pts.push_back(polar(c, r + 0.5, from + step * i));
        for (int i = 24; i >= 0; --i) pts.push_back(polar(c, r, from + step * i));
        out.add(pts);
    }
    return out;
}

// C shapes as above but each turned by 0.37 radians, so that past a radius of 70 or so the
// chords of one cut those of the next.
Contours crossingCs(int count) {
    Contours out;
    const double span = 2 * std::numbers::pi - 0.6;
    for (int k = 0; k < count; ++k) {
        const double r = 4 + k, from = 0.3 + 0.37 * k;
        std::vector<Vec2> pts;
        for (int i = 0; i <= 24; ++i) pts.push_back(polar({0, 0}, r + 0.5, from + span * i / 24));
        for (int i = 24; i >= 0; --i) pts.push_back(polar({0, 0}, r, from + span * i / 24));
        out.add(pts);
    }
    return out;
}

// Wedges 10 long from `tip`, each starting there; unequal ones differ in angle and length.
Contours fan(int count, Vec2 tip = {0, 0}, bool unequal = false) {
    Contours out;
    double a = 0;
    for (int k = 0; k < count; ++k) {
        const double step = 2 * std::numbers::pi / count * (unequal ? 0.5 + double(k % 3) / 2 : 1.0);
        std::vector<Vec2> pts{tip};
        for (int i = 0; i <= 4; ++i) pts.push_back(polar(tip, unequal ? 10 + k % 7 : 10, a + step * i / 4));
        out.add(pts);
        a += step;
    }
    return out;
}

// Concentric C shapes with squares in their walls and in the gaps between them (where a corner of
// their arcs lies), inside a square around all.
Contours csWithSquares(Vec2 c) {
    Contours out = concentricCs(40, c);
    for (int k = 0; k < 40; ++k) {
        const double a = 2 * std::numbers::pi / 27 * ((5 * k) % 27 + 12);
        const Vec2 wall = polar(c, 4.25 + k, a), gap = polar(c, 4.75 + k, a);
        out.add(square(wall.x - 0.1, wall.y - 0.1, 0.2));
        out.add(square(gap.x - 0.1, gap.y - 0.1, 0.2));
    }
    out.add(square(c.x - 100, c.y - 100, 200));
    return out;
}

// Squares nested `depth` deep about the origin, each with a small square inside its corner.
Contours nestedSquares(int depth) {
    Contours out;
    for (int k = 0; k < depth; ++k) {
        out.add(square(-1.0 - k, -1.0 - k, 2.0 + 2 * k));
        out.add(square(-1.0 - k + 0.1, -1.0 - k + 0.1, 0.2));
    }
    return out;
}

// Contours of three to six points of a 12 x 12 lattice: they cross, touch, repeat each other,
// start on each other's edges and corners, and many have equal areas.
Contours latticeContours(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(0, 11);
    Contours out;
    for (int k = 0; k < count; ++k) {
        std::vector<Vec2> pts;
        for (int i = 0, n = 3 + int(rng() % 4); i < n; ++i) pts.push_back({double(coord(rng)), double(coord(rng))});
        out.add(pts);
        if (rng() % 8 == 0) out.add(pts);  // the same contour again
    }
    return out;
}

// Rectangles, polygons and C shapes placed in the cells of a grid of up to 3 x 3 and each other
// four deep, rectangles on a lattice of a sixty-fourth: many points share a height, edges lie
// level, and shapes run either way round and start anywhere.
struct NestedShapes {
    std::mt19937 rng;
    Contours out;

    double u() { return std::uniform_real_distribution<double>(0, 1)(rng); }
    // On the lattice where that moves a point by a small part of the shape's size `r`.
    static double snap(double v, double r) { return r > 1 ? std::round(v * 64) / 64 : v; }

    void place(double x0, double y0, double x1, double y1, int depth) {
        const int g = 1 + int(rng() % 3);
        const double cw = (x1 - x0) / g, ch = (y1 - y0) / g;
        for (int i = 0; i < g; ++i)
            for (int j = 0; j < g; ++j)
                if (depth == 4 || rng() % 4 != 0)
                    shape(x0 + (i + 0.05) * cw, y0 + (j + 0.05) * ch, x0 + (i + 0.95) * cw, y0 + (j + 0.95) * ch, depth);
    }

    void shape(double x0, double y0, double x1, double y1, int depth) {
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, r = 0.45 * std::min(x1 - x0, y1 - y0);
        std::vector<Vec2> pts;
        double inner = 0.6 * r;  // half the side of a square the shape leaves free about its centre
        switch (rng() % 3) {
        case 0:
            pts = {{snap(cx - r, r), snap(cy - r, r)}, {snap(cx + r, r), snap(cy - r, r)}, {snap(cx + r, r), snap(cy + r, r)},
                   {snap(cx - r, r), snap(cy + r, r)}};
            inner = 0.9 * r;
            break;
        case 1: {
            const int n = 3 + int(rng() % 12);
            const double turn = rng() % 2 ? 0 : u();
            for (int i = 0; i < n; ++i) pts.push_back(polar({cx, cy}, r, turn + 2 * std::numbers::pi * i / n));
            inner = 0.65 * r * std::cos(std::numbers::pi / n);
            break;
        }
        default: {
            const double gap = 0.3 + u(), span = 2 * std::numbers::pi - gap, turn = u() * 6;
            for (int i = 0; i <= 12; ++i) pts.push_back(polar({cx, cy}, r, turn + gap / 2 + span * i / 12));
            for (int i = 12; i >= 0; --i) pts.push_back(polar({cx, cy}, 0.8 * r, turn + gap / 2 + span * i / 12));
            inner = 0.5 * r;
        }
        }
        if (rng() % 2) std::reverse(pts.begin(), pts.end());
        std::rotate(pts.begin(), pts.begin() + long(rng() % pts.size()), pts.end());
        out.add(pts);
        if (depth > 0) place(cx - inner, cy - inner, cx + inner, cy + inner, depth - 1);
    }
};

Contours nestedShapes(unsigned seed, Vec2 at) {
    NestedShapes n{std::mt19937(seed), {}};
    n.place(at.x, at.y, at.x + 256, at.y + 256, 4);
    return n.out;
}

// The even-odd test of the search, for the reference.
bool holds(const Contours& cs, size_t o, Vec2 q) {
    const ContourShape& s = cs.shapes[o];
    const Vec2* pts = cs.points.data() + s.begin;
    bool in = false;
    for (size_t i = 0, n = s.end - s.begin, j = n - 1; i < n; j = i++) {
        const Vec2 a = pts[i], b = pts[j];
        if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

bool boxHolds(const ContourShape& s, const ContourShape& t) {
    return t.lo.x >= s.lo.x && t.lo.y >= s.lo.y && t.hi.x <= s.hi.x && t.hi.y <= s.hi.y;
}

// Checks an answer against every pair: each contour's is a larger contour whose box holds its box
// and whose outline holds its first point, of the least area such contours have, or -1 where there
// is none.
void expectSameAsEveryPair(const Contours& cs, const std::vector<long>& parent, const char* how) {
    ASSERT_EQ(parent.size(), cs.shapes.size()) << how;
    auto area = [&](size_t k) { return std::fabs(cs.shapes[k].twice); };
    for (size_t c = 0; c < cs.shapes.size(); ++c) {
        const ContourShape& t = cs.shapes[c];
        const Vec2 first = cs.points[t.begin];
        double least = INFINITY;
        for (size_t o = 0; o < cs.shapes.size(); ++o)
            if (area(o) > area(c) && boxHolds(cs.shapes[o], t) && holds(cs, o, first)) least = std::min(least, area(o));
        if (std::isinf(least)) {
            EXPECT_EQ(parent[c], -1) << how << ": contour " << c;
            continue;
        }
        ASSERT_GE(parent[c], 0) << how << ": contour " << c << " lies in one of area " << least;
        const size_t p = size_t(parent[c]);
        EXPECT_EQ(area(p), least) << how << ": contour " << c << " in " << p;
        EXPECT_TRUE(boxHolds(cs.shapes[p], t) && holds(cs, p, first)) << how << ": contour " << c << " in " << p;
    }
}

struct NestingRow {
    std::string name;
    Contours contours;
    bool sweeps;  // no outlines cross or touch
};

std::vector<NestingRow> rows() {
    std::vector<NestingRow> out;
    out.push_back({"concentric_cs", concentricCs(300), true});
    out.push_back({"concentric_cs_facing_one_way", concentricCs(300, {0, 0}, 0), true});
    out.push_back({"concentric_cs_far_out", concentricCs(300, {1e6, -3e6}), true});
    out.push_back({"crossing_cs", crossingCs(300), false});
    out.push_back({"fan", fan(400), false});
    out.push_back({"fan_of_unequal_wedges", fan(400, {0, 0}, true), false});
    out.push_back({"fan_far_out", fan(400, {-2e7, 5e6}, true), false});
    out.push_back({"cs_with_squares_in_walls_and_gaps", csWithSquares({0, 0}), true});
    out.push_back({"cs_with_squares_far_out", csWithSquares({3e6, 3e6}), true});
    out.push_back({"nested_squares", nestedSquares(60), true});
    Contours squaresAndFan = nestedSquares(60);
    squaresAndFan.add(fan(64, {0, 0}, true));
    out.push_back({"nested_squares_across_a_fan", squaresAndFan, false});
    for (unsigned seed : {1u, 2u, 3u}) out.push_back({"lattice_" + std::to_string(seed), latticeContours(seed, 400), false});
    for (unsigned seed : {4u, 5u, 6u}) out.push_back({"nested_shapes_" + std::to_string(seed), nestedShapes(seed, {0, 0}), true});
    out.push_back({"nested_shapes_far_out", nestedShapes(7, {-5e5, 2e6}), true});
    return out;
}

void PrintTo(const NestingRow& row, std::ostream* os) { *os << row.name; }

class Nesting : public ::testing::TestWithParam<NestingRow> {};

}  // namespace

TEST_P(Nesting, FindsWhatTestingEveryPairFinds) {
    const Contours& cs = GetParam().contours;
    expectSameAsEveryPair(cs, pathops::enclosingContours(cs.shapes, cs.points), "the search");
    expectSameAsEveryPair(cs, pathops::enclosingByTree(cs.shapes, cs.points), "the tree");
    const std::optional<std::vector<long>> swept = pathops::enclosingBySweep(cs.shapes, cs.points);
    EXPECT_EQ(swept.has_value(), GetParam().sweeps) << "the sweep answers where no outlines cross or touch";
    if (swept) expectSameAsEveryPair(cs, *swept, "the sweep");
}

INSTANTIATE_TEST_SUITE_P(Path, Nesting, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<NestingRow>& info) { return info.param.name; });

// Outlines that meet leave the sweep nothing to go by: a corner on another outline's edge, two
// outlines sharing a corner or an edge, an outline touching or crossing itself, and one running
// back along its own edge.
TEST(NestingSweep, DeclinesWhereOutlinesMeet) {
    struct Case {
        const char* name;
        std::vector<std::vector<Vec2>> contours;
    };
    const Case cases[] = {
        {"corner on an edge", {square(0, 0, 10), {{10, 5}, {12, 4}, {12, 6}}}},
        {"corner on a level edge", {square(0, 0, 10), {{2, 2}, {5, 10}, {8, 2}}}},
        {"shared corner", {square(0, 0, 10), square(10, 10, 5)}},
        {"shared edge", {square(0, 0, 10), square(10, 0, 10)}},
        {"crossing", {square(0, 0, 10), square(5, 5, 10)}},
        {"figure eight", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}},
        {"touching itself", {{{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}}},
        {"back along its edge", {{{0, 0}, {10, 0}, {5, 0}, {5, 5}}}},
    };
    for (const Case& c : cases) {
        Contours cs;
        for (const auto& pts : c.contours) cs.add(pts);
        EXPECT_FALSE(pathops::enclosingBySweep(cs.shapes, cs.points).has_value()) << c.name;
        expectSameAsEveryPair(cs, pathops::enclosingContours(cs.shapes, cs.points), c.name);
    }
}

namespace {

size_t steps(const Contours& cs) {
    size_t n = 0;
    pathops::enclosingContours(cs.shapes, cs.points, &n);
    return n;
}

}  // namespace

// Three times the contours cost about three times the work (a log factor more), where testing
// every pair costs nine times.
TEST(NestingCost, GrowsWithTheContoursNotWithTheirPairs) {
    struct Case {
        const char* name;
        Contours (*make)(int);
    };
    const Case cases[] = {
        {"concentric C shapes", [](int n) { return concentricCs(n); }},
        {"C shapes facing one way", [](int n) { return concentricCs(n, {0, 0}, 0); }},
        {"fan", [](int n) { return fan(n); }},
        {"fan of unequal wedges", [](int n) { return fan(n, {0, 0}, true); }},
    };
    for (const Case& c : cases) {
        const size_t small = steps(c.make(1000)), large = steps(c.make(3000));
        EXPECT_LT(double(large), 4.5 * double(small)) << c.name << ": " << small << " steps for 1,000, " << large << " for 3,000";
    }
}
