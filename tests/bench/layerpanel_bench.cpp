// The LAYERS panel over 2,000 shapes in 100 expanded folders: a refresh of the rows with the
// list's rebuild once the thumbnails are cached, the same with a frame of the panel, and the
// thumbnails rendered cold (each once per layer id); and an undo given through the dispatcher with
// the panel open, until the panel shows it. Run build/tests/bench/bench_layerpanel by hand.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "app_board_scene.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "pages/canvas_design/layer_tree/layer_tile.h"
#include "pages/canvas_design/layer_tree/layer_tree_controller.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"

namespace {

constexpr int kFolders = 100;
constexpr int kPerFolder = 20;

struct Scene : AppBoardScene {
    QWidget window;
    LayerTreeView* view = nullptr;

    Scene() {
        for (int f = 0; f < kFolders; ++f) {
            auto folder = std::make_shared<FolderLayer>();
            folder->layerHelper.expanded = true;
            for (int i = 0; i < kPerFolder; ++i) {
                Path p;
                const int n = f * kPerFolder + i;
                p.addOval(QRectF(10 + (n % 50) * 30, 10 + (n / 50) * 30, 24, 16));
                folder->addChild(std::make_shared<ShapeLayer>(
                    p, PathStyle{FillStyle::fromColor(QColor::fromHsv(n % 360, 200, 220)), std::nullopt}));
            }
            folder->updateLayerAncestorId(folder->id);
            board->layerProvider->addLayer(folder, false);
        }
        view = new LayerTreeView(&window);
        view->setGeometry(0, 0, LayerTreeView::kPanelWidth, 1000);
        window.resize(LayerTreeView::kPanelWidth, 1000);
        window.show();
        view->controller()->refreshLayerTreeData();
        paintAllRows();
    }
    // Every row painted once (the thumbnails of rows that were never shown are made here).
    void paintAllRows() {
        QImage image(LayerTreeView::kPanelWidth, LayerTile::kHeight, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < view->list()->rowCount(); ++i) view->list()->rowWidget(i)->render(&image);
    }
};

// Made in main, after the application object, and gone before it (the panel is a widget).
Scene* gScene = nullptr;
Scene& scene() { return *gScene; }

void BM_RefreshAndRebuild(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.view->controller()->refreshLayerTreeData();
    state.counters["rows"] = double(s.view->list()->rowCount());
    state.counters["thumbnail_renders"] = double(s.view->controller()->thumbnailRenderCount());
}

// What the user sees: the refresh, then a frame of the 1000-px panel (about 22 rows).
void BM_RefreshRebuildAndPaintThePanel(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.view->controller()->refreshLayerTreeData();
        benchmark::DoNotOptimize(s.view->grab());
    }
    state.counters["thumbnail_renders"] = double(s.view->controller()->thumbnailRenderCount());
}

void BM_ThumbnailsRenderedCold(benchmark::State& state) {
    Scene& s = scene();
    LayerTreeController* c = s.view->controller();
    for (auto _ : state) {
        state.PauseTiming();
        c->svgImageCache.clear();
        state.ResumeTiming();
        for (const LayerTreeEntry& e : c->entries) {
            if (LayerTreeController::isShapeKind(e.layerData.get())) c->getSvgString(e.layerData);
        }
    }
}

// A shape hidden from its eye (one undo record), then Ctrl+Z's command, until the panel shows it.
void BM_UndoWithThePanelOpen(benchmark::State& state) {
    Scene& s = scene();
    const LayerPtr shape = s.board->layerProvider->getLayers().front()->children.front();
    for (auto _ : state) {
        state.PauseTiming();
        LayerMutatorOperation().doVisibleWithLayer(shape, false);
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        EventDispatcher::dispatch(UndoEvent());
        QCoreApplication::sendPostedEvents();
        benchmark::DoNotOptimize(s.view->grab());
    }
    state.counters["thumbnail_renders"] = double(s.view->controller()->thumbnailRenderCount());
}

}  // namespace

BENCHMARK(BM_RefreshAndRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefreshRebuildAndPaintThePanel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThumbnailsRenderedCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UndoWithThePanelOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Scene s;
    gScene = &s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Each shape once, plus the cold runs' renders (2,000 each) when they ran.
    std::printf("thumbnail renders: %d for %d shapes\n", s.view->controller()->thumbnailRenderCount(),
                kFolders * kPerFolder);
    return 0;
}
