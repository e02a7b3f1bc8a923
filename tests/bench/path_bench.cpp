// Path booleans against QPainterPath's on the same input, in one run; and reading the segments of
// many small paths, through the vector of segments() and through iter().
#include "platform/path/path_ops.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

namespace {

std::vector<Path> overlappingCircles(int n) {
    // A spiral of circles, each overlapping its neighbours.
    std::vector<Path> out;
    for (int i = 0; i < n; ++i) {
        const double a = i * 0.35, r = 40 + i * 2.5;
        const double cx = r * std::cos(a), cy = r * std::sin(a);
        out.push_back(Path().addOval(QRectF(cx - 30, cy - 30, 60, 60)));
    }
    return out;
}

// A closed wavy ring of `n` segments: lines, or cubics through the same points.
Path wavy(int n, double cx, double cy, double r, double amp, int waves, bool cubics) {
    Path p;
    auto at = [&](int i) {
        const double t = 2 * std::numbers::pi * i / n;
        const double rr = r + amp * std::sin(waves * t);
        return PathPoint{float(cx + rr * std::cos(t)), float(cy + rr * std::sin(t))};
    };
    p.moveTo(at(0));
    for (int i = 1; i <= n; ++i) {
        const PathPoint a = at(i - 1), b = at(i % n);
        if (cubics) {
            const float dx = (b.x - a.x) / 3, dy = (b.y - a.y) / 3;
            // Handles bulge sideways a little so the segments are real curves.
            p.cubicTo(a.x + dx - dy * 0.2f, a.y + dy + dx * 0.2f, b.x - dx - dy * 0.2f, b.y - dy + dx * 0.2f, b.x, b.y);
        } else {
            p.lineTo(b);
        }
    }
    return p.close();
}

void report(benchmark::State& state, const Path& r) {
    int curves = 0;
    for (PathVerb v : r.verbs())
        if (v == PathVerb::Quad || v == PathVerb::Conic || v == PathVerb::Cubic) ++curves;
    state.counters["verbs"] = double(r.verbs().size());
    state.counters["curves"] = curves;
    state.counters["area"] = PathOps::area(r);
}

void report(benchmark::State& state, const QPainterPath& q) {
    int curves = 0;
    for (int i = 0; i < q.elementCount(); ++i)
        if (q.elementAt(i).type == QPainterPath::CurveToElement) ++curves;
    state.counters["verbs"] = q.elementCount() - 2 * curves;
    state.counters["curves"] = curves;
    state.counters["area"] = PathOps::area(Path::fromPainterPath(q));
}

void BM_UnionCircles_Path(benchmark::State& state) {
    const auto circles = overlappingCircles(200);
    Path acc;
    for (auto _ : state) {
        acc = circles[0];
        for (size_t i = 1; i < circles.size(); ++i) acc = PathOps::combine(acc, circles[i], PathOp::Union);
        benchmark::DoNotOptimize(acc);
    }
    report(state, acc);
}

void BM_UnionCircles_Path_PolygonsOnly(benchmark::State& state) {
    const auto circles = overlappingCircles(200);
    Path acc;
    for (auto _ : state) {
        acc = circles[0];
        for (size_t i = 1; i < circles.size(); ++i)
            acc = PathOps::combine(acc, circles[i], PathOp::Union, PathOps::Engine::Polygons);
        benchmark::DoNotOptimize(acc);
    }
    report(state, acc);
}

void BM_UnionCircles_QPainterPath(benchmark::State& state) {
    std::vector<QPainterPath> circles;
    for (const Path& c : overlappingCircles(200)) circles.push_back(c.toPainterPath());
    QPainterPath acc;
    for (auto _ : state) {
        acc = circles[0];
        for (size_t i = 1; i < circles.size(); ++i) acc = acc.united(circles[i]);
        benchmark::DoNotOptimize(acc);
    }
    report(state, acc);
}

template <bool Cubics, PathOps::Engine Engine = PathOps::Engine::Auto>
void BM_Intersect10k_Path(benchmark::State& state) {
    const Path a = wavy(10000, 0, 0, 100, 4, 97, Cubics), b = wavy(10000, 30, 10, 100, 4, 89, Cubics);
    Path r;
    for (auto _ : state) {
        r = PathOps::combine(a, b, PathOp::Intersect, Engine);
        benchmark::DoNotOptimize(r);
    }
    state.counters["curve_engine"] = PathOps::lastOutcome() == PathOps::Outcome::Curves;
    report(state, r);
}

template <bool Cubics>
void BM_Intersect10k_QPainterPath(benchmark::State& state) {
    const QPainterPath a = wavy(10000, 0, 0, 100, 4, 97, Cubics).toPainterPath();
    const QPainterPath b = wavy(10000, 30, 10, 100, 4, 89, Cubics).toPainterPath();
    QPainterPath r;
    for (auto _ : state) {
        r = a.intersected(b);
        benchmark::DoNotOptimize(r);
    }
    report(state, r);
}

void BM_TwoCircles_Path(benchmark::State& state) {
    const Path a = Path().addOval(QRectF(0, 0, 100, 100)), b = Path().addOval(QRectF(60, 0, 100, 100));
    Path r;
    for (auto _ : state) r = PathOps::combine(a, b, PathOp::Union);
    report(state, r);
}

void BM_TwoCircles_QPainterPath(benchmark::State& state) {
    const QPainterPath a = Path().addOval(QRectF(0, 0, 100, 100)).toPainterPath();
    const QPainterPath b = Path().addOval(QRectF(60, 0, 100, 100)).toPainterPath();
    QPainterPath r;
    for (auto _ : state) r = a.united(b);
    report(state, r);
}

// Reading every segment of 5,000 small paths (ovals and wavy rings of cubics), as painting and
// hit tests do: `iter` 1 walks in place, 0 builds the vector of segments() first.
void BM_ReadSegments(benchmark::State& state) {
    std::vector<Path> paths = overlappingCircles(2500);
    for (int i = 0; i < 2500; ++i) paths.push_back(wavy(12, i % 50 * 40, i / 50 * 40, 15, 3, 3, true));
    const bool iter = state.range(0) != 0;
    for (auto _ : state) {
        float sum = 0;
        for (const Path& p : paths) {
            if (iter) {
                for (const PathSegment& s : p.iter()) sum += s.points[0].x;
            } else {
                for (const PathSegment& s : p.segments()) sum += s.points[0].x;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(BM_ReadSegments)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnionCircles_Path)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCircles_Path_PolygonsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCircles_QPainterPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersect10k_Path<false>)->Name("BM_Intersect10kLines_Path")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersect10k_QPainterPath<false>)->Name("BM_Intersect10kLines_QPainterPath")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersect10k_Path<true>)->Name("BM_Intersect10kCubics_Path")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersect10k_Path<true, PathOps::Engine::Polygons>)->Name("BM_Intersect10kCubics_Path_PolygonsOnly")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersect10k_Path<true, PathOps::Engine::Curves>)->Name("BM_Intersect10kCubics_Path_CurveEngineOnly")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersect10k_QPainterPath<true>)->Name("BM_Intersect10kCubics_QPainterPath")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoCircles_Path)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoCircles_QPainterPath)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
