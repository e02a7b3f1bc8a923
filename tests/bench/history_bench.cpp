// Undo records on a large design: a nudge of all the selected shapes with no history, and with a
// long history of moves behind it, and the undo of a delete of 1,000 shapes after a zoom. Run
// build/tests/bench/bench_history by hand.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "app_board_scene.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"

namespace {

constexpr int kShapes = 1000;

struct Scene : AppBoardScene {
    LayerList shapes;
    // A fresh board of 1,000 squares, all selected.
    void fill() {
        LayerProvider& provider = *board->layerProvider;
        provider.clearAllLayersAndHistory();
        provider.clearOverLayer();
        shapes.clear();
        for (int i = 0; i < kShapes; ++i) {
            Path p;
            const float x = 10 + (i % 40) * 30, y = 10 + (i / 40) * 30;
            p.addRect(QRectF(x, y, 20, 20));
            auto s = std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(Qt::red), std::nullopt});
            provider.addLayer(s, false);
            shapes.push_back(s);
        }
        paint();
        select();
    }
    void select() {
        board->selectProvider->mode = SelectorMode::multiple;
        board->selectProvider->replaceAllLayers(shapes);
        board->redrawOverLayer(board->selectProvider->selected);
    }
    // `records` moves of every shape, each with its record.
    void moves(int records) {
        for (int i = 0; i < records; ++i) {
            IdValueMap<QRectF> from, to;
            for (const LayerPtr& l : shapes) from.insert(l->id, *l->boundingBox());
            for (const LayerPtr& l : shapes) l->transform(Matrix4::translation(1, 0));
            for (const LayerPtr& l : shapes) to.insert(l->id, *l->boundingBox());
            board->layerProvider->addLayerTransformToHistory(from, to);
        }
    }
    void zoom(double f) {
        board->gestureProvider->gestureData->transform = Matrix4::scaling(f, f);
        LayerTransformOperation().applyCanvasScaleChange(QPointF(500, 400));
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// A nudge of the 1,000 selected shapes with 0, 50 or 200 records of them behind it.
void BM_NudgeBehindRecords(benchmark::State& state) {
    Scene& s = scene();
    s.fill();
    s.moves(int(state.range(0)));
    const TranslateLayerEvent nudge(Matrix4::translation(10, 0));
    for (auto _ : state) EventDispatcher::dispatch(nudge);
}

// The undo of the delete of 1,000 shapes after a zoom.
void BM_UndoDeleteAfterZoom(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.fill();
        EventDispatcher::dispatch(DeleteLayerEvent());
        s.zoom(1.25);
        state.ResumeTiming();
        s.board->layerProvider->undo();
        state.PauseTiming();
        s.zoom(0.8);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_NudgeBehindRecords)->Arg(0)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_UndoDeleteAfterZoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application::registerInstance(nullptr);
    return 0;
}
