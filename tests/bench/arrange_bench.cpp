// Grouping 5,000 selected top-level shapes on a design board, and the undo and redo of that
// grouping, which rebuild the board's whole top-level list and look every leaf up by id.
// Run build/tests/bench/bench_arrange by hand.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "app_board_scene.h"
#include "core/application/application.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/painting_board/painting_board.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"

namespace {

constexpr int kShapes = 5000;

struct Scene : AppBoardScene {
    // A fresh board of 5,000 top-level shapes, all selected with their frame.
    void fill() {
        board->layerProvider->clearAllLayersAndHistory();
        board->layerProvider->clearOverLayer();
        LayerList shapes;
        for (int i = 0; i < kShapes; ++i) {
            Path p;
            p.addRect(QRectF(10 + (i % 100) * 18, 10 + (i / 100) * 20, 14, 14));
            auto s = std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(QColor::fromHsv(i % 360, 200, 220)),
                                                               std::nullopt});
            board->layerProvider->addLayer(s, false);
            shapes.push_back(s);
        }
        paint();
        board->selectProvider->mode = SelectorMode::multiple;
        board->selectProvider->replaceAllLayers(shapes);
        board->redrawOverLayer(board->selectProvider->selected);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

enum class Step { group, undo, redo };

void BM_Grouping5000(benchmark::State& state) {
    const auto step = Step(state.range(0));
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.fill();
        if (step != Step::group) LayerMutatorOperation().doUnionGroup();
        if (step == Step::redo) s.board->layerProvider->undo();
        state.ResumeTiming();
        switch (step) {
        case Step::group: LayerMutatorOperation().doUnionGroup(); break;
        case Step::undo: s.board->layerProvider->undo(); break;
        case Step::redo: s.board->layerProvider->redo(); break;
        }
        state.PauseTiming();
        if (s.board->layerProvider->getLayers().empty()) state.SkipWithError("the board lost its layers");
        state.ResumeTiming();
    }
}

}  // namespace

// Argument: 0 the grouping, 1 its undo, 2 its redo.
BENCHMARK(BM_Grouping5000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application::registerInstance(nullptr);
    return 0;
}
