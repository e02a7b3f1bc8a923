// Boolean commands on a design board: the union of 200 overlapping circles selected as shape
// layers, beside the path facility's own pairwise fold and QPainterPath's on the same circles; the
// weld of a line of text in five scripts with a bar across it, and of the same line at 12 units
// beside a square 300,000 units away; and the split of one shape of 10,000 segments in 1,000 closed
// contours, with its undo and redo; and the search for the contour around each contour that the
// grid's checks find holes with, on concentric C shapes and on a fan of wedges sharing their first
// point. Run build/tests/bench/bench_booleans by hand.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

#include "app_board_scene.h"
#include "core/application/application.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_boolean_operation.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/painting_board/painting_board.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "graphic_plugin_ffi/graphic.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "platform/path/path_nesting.h"
#include "platform/path/path_ops.h"

namespace {

// The spiral of circles of the path benchmark, moved into view.
std::vector<Path> overlappingCircles(int n) {
    std::vector<Path> out;
    for (int i = 0; i < n; ++i) {
        const double a = i * 0.35, r = 40 + i * 2.5;
        const double cx = 900 + r * std::cos(a), cy = 540 + r * std::sin(a);
        out.push_back(Path().addOval(QRectF(cx - 30, cy - 30, 60, 60)));
    }
    return out;
}

// 1,000 closed squares of 10 line segments each (2 or 3 to a side).
Path manyContours() {
    Path p;
    for (int k = 0; k < 1000; ++k) {
        const float x = 20 + (k % 40) * 40, y = 20 + (k / 40) * 40;
        p.moveTo(x, y);
        p.lineTo(x + 15, y);
        p.lineTo(x + 30, y);
        p.lineTo(x + 30, y + 10);
        p.lineTo(x + 30, y + 20);
        p.lineTo(x + 30, y + 30);
        p.lineTo(x + 20, y + 30);
        p.lineTo(x + 10, y + 30);
        p.lineTo(x, y + 30);
        p.lineTo(x, y + 15);
        p.close();
    }
    return p;
}

struct Scene : AppBoardScene {
    // A fresh board holding the paths as shape layers, all selected with their frame.
    void fill(const std::vector<Path>& paths) {
        board->layerProvider->clearAllLayersAndHistory();
        board->layerProvider->clearOverLayer();
        LayerList shapes;
        for (const Path& p : paths) {
            auto s = std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(Qt::red), std::nullopt});
            board->layerProvider->addLayer(s, false);
            shapes.push_back(s);
        }
        paint();
        board->selectProvider->mode = shapes.size() > 1 ? SelectorMode::multiple : SelectorMode::single;
        board->selectProvider->replaceAllLayers(shapes);
        board->redrawOverLayer(board->selectProvider->selected);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_Union200CirclesOnTheBoard(benchmark::State& state) {
    Scene& s = scene();
    const auto circles = overlappingCircles(200);
    for (auto _ : state) {
        state.PauseTiming();
        s.fill(circles);
        state.ResumeTiming();
        LayerBooleanOperation().doLayerBool(NVLayerBoolean::union_);
    }
}

void BM_Union200CirclesPathFold(benchmark::State& state) {
    const auto circles = overlappingCircles(200);
    for (auto _ : state) {
        Path acc = circles[0];
        for (size_t i = 1; i < circles.size(); ++i) acc = PathOps::combine(acc, circles[i], PathOp::Union);
        benchmark::DoNotOptimize(acc);
    }
}

void BM_Union200CirclesQPainterPath(benchmark::State& state) {
    std::vector<QPainterPath> circles;
    for (const Path& c : overlappingCircles(200)) circles.push_back(c.toPainterPath());
    for (auto _ : state) {
        QPainterPath acc = circles[0];
        for (size_t i = 1; i < circles.size(); ++i) acc = acc.united(circles[i]);
        benchmark::DoNotOptimize(acc);
    }
}

// A line in Latin, Russian, Chinese, Korean and Arabic as the text tool lays it out: DejaVu Sans,
// with the machine's fallback font for the letters it lacks.
Path textLine(double size) {
    QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!f.open(QIODevice::ReadOnly)) return Path();
    return Graphic::parseFontPath(f.readAll(), QString::fromUtf8("Hello Привет 你好世界 안녕하세요 مرحبا"), size, 0, 0, 0,
                                  TextLayoutAlign::Left);
}

// Argument: 0 the line at 64 units with a bar across it, 1 the line at 12 units beside a 20 x 20
// square 300,000 units away.
void BM_UniteText(benchmark::State& state) {
    const bool far = state.range(0) != 0;
    const Path text = textLine(far ? 12 : 64);
    const QRectF box = text.tightBounds();
    const Path other = far ? Path().addRect(QRectF(3e5, 0, 20, 20))
                           : Path().addRect(QRectF(box.left(), box.center().y() - 4, box.width(), 8));
    const std::vector<Path> operands{text, other};
    for (auto _ : state) benchmark::DoNotOptimize(PathOps::unite(operands));
    state.counters["contours"] = text.contourCount();
}

enum class Step { split, undo, redo };

void BM_Split1000Contours(benchmark::State& state) {
    const auto step = Step(state.range(0));
    Scene& s = scene();
    const Path shape = manyContours();
    for (auto _ : state) {
        state.PauseTiming();
        s.fill({shape});
        if (step != Step::split) LayerMutatorOperation().doLayerBool(NVLayerBoolean::split);
        if (step == Step::redo) s.board->layerProvider->undo();
        state.ResumeTiming();
        switch (step) {
        case Step::split: LayerMutatorOperation().doLayerBool(NVLayerBoolean::split); break;
        case Step::undo: s.board->layerProvider->undo(); break;
        case Step::redo: s.board->layerProvider->redo(); break;
        }
    }
}

struct Contours {
    std::vector<pathops::ContourShape> shapes;
    std::vector<pathops::Vec2> points;

    void add(const std::vector<pathops::Vec2>& pts) {
        pathops::ContourShape s;
        s.begin = points.size();
        s.lo = s.hi = pts[0];
        for (size_t i = 0; i < pts.size(); ++i) {
            const pathops::Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            s.twice += (a.x - pts[0].x) * (b.y - pts[0].y) - (a.y - pts[0].y) * (b.x - pts[0].x);
            s.lo = {std::min(s.lo.x, a.x), std::min(s.lo.y, a.y)};
            s.hi = {std::max(s.hi.x, a.x), std::max(s.hi.y, a.y)};
        }
        points.insert(points.end(), pts.begin(), pts.end());
        s.end = points.size();
        shapes.push_back(s);
    }
};

pathops::Vec2 polar(double r, double a) { return {r * std::cos(a), r * std::sin(a)}; }

enum class Cs { turned, facingOneWay, crossing };

// `n` C shapes about the origin, a unit apart, each a band half a unit wide in 50 points starting
// at its gap: each one's box holds the first points of all those inside it, and its outline none of
// them. Their corners lie on one grid of 27 angles, each C turned 5 steps from the one inside it or
// all facing one way, so that they never cross; crossing ones are turned by 0.37 radians each,
// and past a radius of 70 or so the chords of one cut those of the next.
Contours concentricCs(int n, Cs kind) {
    Contours out;
    const double step = 2 * std::numbers::pi / 27, span = 2 * std::numbers::pi - 0.6;
    const bool crossing = kind == Cs::crossing;
    for (int k = 0; k < n; ++k) {
        const double r = 4 + k, from = crossing ? 0.3 + 0.37 * k : step * (kind == Cs::turned ? (5 * k) % 27 : 0);
        const double turn = crossing ? span / 24 : step;
        std::vector<pathops::Vec2> pts;
        for (int i = 0; i <= 24; ++i) pts.push_back(polar(r + 0.5, from + turn * i));
        for (int i = 24; i >= 0; --i) pts.push_back(polar(r, from + turn * i));
        out.add(pts);
    }
    return out;
}

// `n` wedges 10 long around the origin, each starting there: every one's box holds every first point.
Contours wedgeFan(int n) {
    Contours out;
    for (int k = 0; k < n; ++k) {
        std::vector<pathops::Vec2> pts{{0, 0}};
        for (int i = 0; i <= 4; ++i) pts.push_back(polar(10, 2 * std::numbers::pi * (k + i / 4.0) / n));
        out.add(pts);
    }
    return out;
}

// Arguments: 0 concentric C shapes turned every way, 1 all facing one way, 2 crossing their
// neighbours, 3 a fan of wedges; the number of contours.
void BM_HoleSearch(benchmark::State& state) {
    const int n = int(state.range(1));
    const Contours c = state.range(0) == 3 ? wedgeFan(n) : concentricCs(n, Cs(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(pathops::enclosingContours(c.shapes, c.points));
}

}  // namespace

BENCHMARK(BM_Union200CirclesOnTheBoard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Union200CirclesPathFold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Union200CirclesQPainterPath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UniteText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: 0 the split, 1 its undo, 2 its redo.
BENCHMARK(BM_Split1000Contours)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_HoleSearch)->ArgsProduct({{0, 1, 2, 3}, {1000, 3000, 10000}})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application::registerInstance(nullptr);
    return 0;
}
