// Undo and redo of the font size input on 200 selected texts of a sentence each: every text is
// laid out again at the size it returns to. Run build/tests/bench/bench_text_undo by hand.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "app_board_scene.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "graphic_plugin_ffi/graphic_bindings.h"

namespace {

constexpr int kTexts = 200;

struct Scene : AppBoardScene {
    // A fresh board of 200 texts, all selected, their size set to 40 with one record.
    void fill() {
        board->layerProvider->clearAllLayersAndHistory();
        board->layerProvider->clearOverLayer();
        LayerList texts;
        for (int i = 0; i < kTexts; ++i) {
            LayerTextOperation op;
            std::shared_ptr<TextLayer> t = op.drawText(op.textDefaultData(nullptr, QPointF(10 + (i % 10) * 180, 10 + (i / 10) * 50)));
            t->layerHelper.needsPlacement = false;
            t->setText(QStringLiteral("The quick brown fox"));
            texts.push_back(t);
        }
        paint();
        board->selectProvider->mode = SelectorMode::multiple;
        board->selectProvider->replaceAllLayers(texts);
        board->redrawOverLayer(board->selectProvider->selected);
        LayerTransformOperation().applySelectedLayerTransform(NVLayerProperty::fontSize, 40);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_TextSizeUndo200(benchmark::State& state) {
    const bool redo = state.range(0) == 1;
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.fill();
        if (redo) s.board->layerProvider->undo();
        state.ResumeTiming();
        if (redo) s.board->layerProvider->redo();
        else s.board->layerProvider->undo();
    }
}

}  // namespace

// Argument: 0 the undo, 1 the redo.
BENCHMARK(BM_TextSizeUndo200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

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
