// Path booleans against QPainterPath's on the same input, in one run; and reading the segments of
// many small paths, through the vector of segments() and through iter().
//
// `bench_path --fixed` runs a fixed workload per case instead and prints its CPU time per run (the
// fastest of three rounds); `bench_path --fixed --instructions` runs that workload under callgrind
// and prints the instructions per run, a figure a loaded machine does not change. `--only=TEXT`
// keeps the cases whose name holds TEXT.
#include "platform/path/path_ops.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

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

// Two overlapping circles 1.2 across at (300, 300): shapes under two units across on the far side
// of a page, fewer float steps across than shapes near the origin.
void BM_SmallCirclesAt300_Path(benchmark::State& state) {
    const Path a = Path().addOval(QRectF(300, 300, 1.2, 1.2)), b = Path().addOval(QRectF(300.6, 300.2, 1.2, 1.2));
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
BENCHMARK(BM_SmallCirclesAt300_Path)->Unit(benchmark::kMicrosecond);

namespace {

// A case of the fixed workload: `make` builds the operands once and returns the work, which runs
// `runs` times per round.
struct Workload {
    const char* name;
    int runs;
    std::function<std::function<void()>()> make;
};

std::vector<Workload> workloads() {
    auto pair = [](Path a, Path b, PathOp op) {
        return [a = std::move(a), b = std::move(b), op] { benchmark::DoNotOptimize(PathOps::combine(a, b, op)); };
    };
    return {
        {"two_circles_union", 100,
         [=] { return pair(Path().addOval(QRectF(0, 0, 100, 100)), Path().addOval(QRectF(60, 0, 100, 100)), PathOp::Union); }},
        {"circles_200_folded", 1,
         [] {
             return [circles = overlappingCircles(200)] {
                 Path acc = circles[0];
                 for (size_t i = 1; i < circles.size(); ++i) acc = PathOps::combine(acc, circles[i], PathOp::Union);
                 benchmark::DoNotOptimize(acc);
             };
         }},
        // The board's weld: every operand's outline united in one pass.
        {"circles_200_united", 1,
         [] { return [circles = overlappingCircles(200)] { benchmark::DoNotOptimize(PathOps::unite(circles)); }; }},
        {"rings_10k_cubics_intersect", 1,
         [=] { return pair(wavy(10000, 0, 0, 100, 4, 97, true), wavy(10000, 30, 10, 100, 4, 89, true), PathOp::Intersect); }},
        {"rings_10k_lines_intersect", 1,
         [=] { return pair(wavy(10000, 0, 0, 100, 4, 97, false), wavy(10000, 30, 10, 100, 4, 89, false), PathOp::Intersect); }},
        // Shapes under two units across on the far side of a page, and shapes under one unit.
        {"small_circles_at_300_union", 100,
         [=] {
             return pair(Path().addOval(QRectF(300, 300, 1.2, 1.2)), Path().addOval(QRectF(300.6, 300.2, 1.2, 1.2)), PathOp::Union);
         }},
        {"small_rings_at_300_difference", 100,
         [=] { return pair(wavy(24, 301, 301, 0.8, 0.1, 3, true), wavy(24, 301.2, 301.1, 0.6, 0.1, 5, true), PathOp::Difference); }},
        {"tiny_circles_at_300_union", 100,
         [=] {
             return pair(Path().addOval(QRectF(300, 300, 0.6, 0.6)), Path().addOval(QRectF(300.3, 300.1, 0.6, 0.6)), PathOp::Union);
         }},
    };
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs each workload once to warm up, then `rounds` rounds of its runs; under callgrind each round
// is counted on its own (see instructionsUnderCallgrind).
void runFixed(const QString& only, int rounds) {
    std::printf("%-32s %6s %14s\n", "case", "runs", "cpu ms / run");
    for (const Workload& w : workloads()) {
        if (!QString::fromLatin1(w.name).contains(only)) continue;
        const std::function<void()> work = w.make();
        work();
        double best = 0;
        for (int r = 0; r < rounds; ++r) {
            CALLGRIND_ZERO_STATS;
            const double start = cpuMs();
            for (int i = 0; i < w.runs; ++i) work();
            const double ms = (cpuMs() - start) / w.runs;
            CALLGRIND_DUMP_STATS_AT(w.name);
            best = r == 0 ? ms : std::min(best, ms);
        }
        std::printf("%-32s %6d %14.3f\n", w.name, w.runs, best);
        std::fflush(stdout);
    }
}

// Runs the fixed workload under callgrind and prints the instructions per run of each case, read
// from the counts callgrind writes at the end of each case.
int instructionsUnderCallgrind(const QString& program, const QString& only) {
    QTemporaryDir dir;
    QProcess valgrind;
    valgrind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    valgrind.start(QStringLiteral("valgrind"), {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + dir.filePath(QStringLiteral("counts")),
                                                QStringLiteral("--compress-strings=no"), QStringLiteral("--quiet"), program,
                                                QStringLiteral("--fixed"), QStringLiteral("--rounds=1"), QStringLiteral("--only=") + only});
    if (!valgrind.waitForStarted()) {
        std::fprintf(stderr, "valgrind is not installed: run `bench_path --fixed` for CPU times\n");
        return 1;
    }
    valgrind.waitForFinished(-1);
    if (valgrind.exitCode() != 0) return valgrind.exitCode();
    std::map<std::string, int> runs;
    for (const Workload& w : workloads()) runs[w.name] = w.runs;
    std::printf("%-32s %6s %18s\n", "case", "runs", "instructions / run");
    // Dumps are numbered in the order the cases ran.
    for (int k = 1;; ++k) {
        QFile f(dir.filePath(QStringLiteral("counts.%1").arg(k)));
        if (!f.open(QIODevice::ReadOnly)) break;
        std::string name;
        double total = 0;
        const QString trigger = QStringLiteral("desc: Trigger: Client Request: ");
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.startsWith(trigger)) name = line.mid(trigger.size()).toStdString();
            else if (line.startsWith(QStringLiteral("totals: "))) total = line.mid(8).toDouble();
        }
        const int n = runs.count(name) ? runs[name] : 1;
        std::printf("%-32s %6d %16.3f M\n", name.c_str(), n, total / n / 1e6);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool fixed = false, instructions = false;
    int rounds = 3;
    QString only;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("--fixed")) fixed = true;
        else if (arg == QStringLiteral("--instructions")) instructions = true;
        else if (arg.startsWith(QStringLiteral("--rounds="))) rounds = std::max(1, arg.mid(9).toInt());
        else if (arg.startsWith(QStringLiteral("--only="))) only = arg.mid(7);
    }
    if (fixed && instructions) return instructionsUnderCallgrind(QString::fromLocal8Bit(argv[0]), only);
    if (fixed) {
        runFixed(only, rounds);
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
