// Undo records on a large design: a nudge of all the selected shapes with no history, and with a
// long history of moves behind it; nudges of different selections behind that history, and the undo
// of the moves after them; and the undo of a delete of 1,000 shapes after a zoom. Run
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
    // `count` nudges of one unit, alternating the first half of the shapes and all of them: no two
    // in a row add to one entry of the log. `timed` runs each nudge, not the change of selection.
    void alternatingNudges(int count, benchmark::State* timed = nullptr) {
        const LayerList half(shapes.begin(), shapes.begin() + kShapes / 2);
        const TranslateLayerEvent nudge(Matrix4::translation(1, 0));
        for (int i = 0; i < count; ++i) {
            board->selectProvider->replaceAllLayers(i % 2 ? shapes : half);
            if (timed) timed->ResumeTiming();
            EventDispatcher::dispatch(nudge);
            if (timed) timed->PauseTiming();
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

// 120 nudges alternating half of the 1,000 shapes and all of them, with 50 records of them behind.
void BM_AlternatingNudgesBehindRecords(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.fill();
        s.moves(50);
        s.alternatingNudges(120, &state);
        state.ResumeTiming();
    }
}

// The undo of 50 moves of the 1,000 shapes, after 120 nudges alternating half of them and all of
// them (120), or after none (0).
void BM_UndoMovesAfterNudges(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.fill();
        s.moves(50);
        s.alternatingNudges(int(state.range(0)));
        state.ResumeTiming();
        for (int i = 0; i < 50; ++i) s.board->layerProvider->undo();
    }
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
BENCHMARK(BM_AlternatingNudgesBehindRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UndoMovesAfterNudges)->Arg(0)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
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
