// Boolean commands on a design board: the union of 200 overlapping circles selected as shape
// layers, beside the path facility's own pairwise fold and QPainterPath's on the same circles; the
// weld of a line of text in five scripts with a bar across it, and of the same line at 12 units
// beside a square 300,000 units away; and the split of one shape of 10,000 segments in 1,000 closed
// contours, with its undo and redo. Run build/tests/bench/bench_booleans by hand.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cmath>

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

}  // namespace

BENCHMARK(BM_Union200CirclesOnTheBoard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Union200CirclesPathFold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Union200CirclesQPainterPath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UniteText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: 0 the split, 1 its undo, 2 its redo.
BENCHMARK(BM_Split1000Contours)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
