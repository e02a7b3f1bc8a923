// The LAYERS panel over 2,000 shapes in 100 expanded folders: a refresh of the rows with the
// list's rebuild once the thumbnails are cached, the same with a frame of the panel, and the
// thumbnails rendered cold (each once per layer id); an undo given through the dispatcher with the
// panel open, until the panel shows it; and with the panel open, the delete of N selected shapes
// and its undo, the grouping of the N shapes of a folder and its undo, the undo of one eye toggle
// over N shapes in folders of 20 (with the thumbnails it renders), and the ungrouping of a closed
// folder of N shapes as an import leaves it (each row leaves the board holding its own shapes).
// Run build/tests/bench/bench_layerpanel by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "app_board_scene.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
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

// Fired on the bus after a step: once it arrives, so has every notice the step fired.
class Delivered : public BusEvent {};

// Delivers what a step posted and what that posted in turn, as the window's loop would, until the
// panel has settled: every notice the step fired has reached its listeners and the panel has no
// listing of its rows pending.
void deliver() {
    const LayerTreeController& panel = *scene().view->controller();
    bool arrived = false;
    EventSubscription marker = eventBus().on<Delivered>([&](const auto&) { arrived = true; });
    eventBus().fireNew<Delivered>();
    for (int round = 0; !arrived || panel.rowsPending(); ++round) {
        if (round == 1000) {
            std::fprintf(stderr, "the panel did not settle\n");
            std::abort();
        }
        QCoreApplication::sendPostedEvents();
    }
}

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
        deliver();
        state.ResumeTiming();
        EventDispatcher::dispatch(UndoEvent());
        deliver();
        benchmark::DoNotOptimize(s.view->grab());
    }
    state.counters["thumbnail_renders"] = double(s.view->controller()->thumbnailRenderCount());
}

// N small squares on a cleared board with the panel showing them: at the top level, in one folder
// (expanded or closed), or in expanded folders of 20. Answers the squares.
enum class Laid { topLevel, openFolder, closedFolder, foldersOf20 };

LayerList laySquares(Scene& s, int n, Laid laid) {
    LayerProvider& provider = *s.board->layerProvider;
    provider.clearAllLayersAndHistory();
    provider.clearOverLayer();
    LayerList squares;
    for (int i = 0; i < n; ++i) {
        Path p;
        p.addRect(QRectF(100 + (i % 200) * 4, 100 + (i / 200) * 4, 3, 3));
        squares.push_back(std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(Qt::red), std::nullopt}));
    }
    const auto folderOf = [&](int from, int to, bool open) {
        auto folder = std::make_shared<FolderLayer>();
        folder->layerHelper.expanded = open;
        for (int i = from; i < to; ++i) folder->addChild(squares[size_t(i)]);
        folder->updateLayerAncestorId(folder->id);
        provider.addLayer(folder, false);
    };
    switch (laid) {
    case Laid::topLevel:
        for (const LayerPtr& l : squares) provider.addLayer(l, false);
        break;
    case Laid::openFolder: folderOf(0, n, true); break;
    case Laid::closedFolder: folderOf(0, n, false); break;
    case Laid::foldersOf20:
        for (int i = 0; i < n; i += 20) folderOf(i, std::min(n, i + 20), true);
        break;
    }
    deliver();
    s.view->controller()->refreshLayerTreeData();
    s.paint();
    return squares;
}

// The same, all squares selected.
LayerList fillSquares(Scene& s, int n, bool inFolder) {
    const LayerList squares = laySquares(s, n, inFolder ? Laid::openFolder : Laid::topLevel);
    SelectProvider& selector = *s.board->selectProvider;
    selector.mode = SelectorMode::multiple;
    selector.replaceAllLayers(squares);
    deliver();
    return squares;
}

// The ms a step takes until the panel has shown what it did.
template <class F>
double shownAfter(Scene& s, F&& step) {
    QElapsedTimer t;
    t.start();
    step();
    deliver();
    benchmark::DoNotOptimize(s.view->grab());
    return t.nsecsElapsed() / 1e6;
}

void average(benchmark::State& state, const char* name, double ms) {
    benchmark::Counter& c = state.counters[name];
    c.flags = benchmark::Counter::kAvgIterations;
    c.value += ms;
}

// Each step stops the row when it did not act.
void BM_DeleteAndItsUndoWithThePanelOpen(benchmark::State& state) {
    Scene& s = scene();
    const std::size_t n = std::size_t(state.range(0));
    LayerTreeController& panel = *s.view->controller();
    for (auto _ : state) {
        fillSquares(s, int(n), false);
        const double deleted = shownAfter(s, [] { EventDispatcher::dispatch(DeleteLayerEvent()); });
        if (!s.board->layerProvider->getLayers().empty() || !panel.entries.empty()) {
            state.SkipWithError("the delete did not act");
            break;
        }
        const double undone = shownAfter(s, [] { EventDispatcher::dispatch(UndoEvent()); });
        if (s.board->layerProvider->getLayers().size() != n || panel.entries.size() != n) {
            state.SkipWithError("the undo did not act");
            break;
        }
        average(state, "delete", deleted);
        average(state, "delete undo", undone);
        state.SetIterationTime((deleted + undone) / 1e3);
    }
}

void BM_GroupInAFolderWithThePanelOpen(benchmark::State& state) {
    Scene& s = scene();
    const std::size_t n = std::size_t(state.range(0));
    LayerTreeController& panel = *s.view->controller();
    for (auto _ : state) {
        const LayerList squares = fillSquares(s, int(n), true);
        // As Ctrl+G and the menu's Group ask the panel.
        const double grouped =
            shownAfter(s, [] { eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::group); });
        const LayerList top = s.board->layerProvider->getLayers();
        if (top.size() != 1 || top.front()->children.size() != n || panel.entries.empty()) {
            state.SkipWithError("the group did not act");
            break;
        }
        const double undone = shownAfter(s, [] { EventDispatcher::dispatch(UndoEvent()); });
        if (s.board->layerProvider->getLayers().front()->children.size() != n || panel.entries.size() != n + 1) {
            state.SkipWithError("the undo did not act");
            break;
        }
        average(state, "group", grouped);
        average(state, "group undo", undone);
        state.SetIterationTime((grouped + undone) / 1e3);
    }
}

// One shape hidden from its row's eye over N shapes in folders of 20, then Ctrl+Z's command, until
// the panel shows it; the thumbnails that undo rendered, against the 22 rows the panel shows.
void BM_EyeUndoWithThePanelOpen(benchmark::State& state) {
    Scene& s = scene();
    const int n = int(state.range(0));
    LayerTreeController& panel = *s.view->controller();
    laySquares(s, n, Laid::foldersOf20);
    benchmark::DoNotOptimize(s.view->grab());
    const LayerPtr shown = s.board->layerProvider->getLayers().front()->children.back();
    int rendered = 0;
    for (auto _ : state) {
        panel.doVisibleHandler(shown);
        deliver();
        benchmark::DoNotOptimize(s.view->grab());
        const int before = panel.thumbnailRenderCount();
        QElapsedTimer t;
        t.start();
        EventDispatcher::dispatch(UndoEvent());
        deliver();
        benchmark::DoNotOptimize(s.view->grab());
        const double ms = t.nsecsElapsed() / 1e6;
        if (!shown->isVisible() || panel.entries.size() != size_t(n + n / 20)) {
            state.SkipWithError("the undo did not act");
            break;
        }
        rendered += panel.thumbnailRenderCount() - before;
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["thumbnails_per_undo"] = benchmark::Counter(double(rendered), benchmark::Counter::kAvgIterations);
}

// A closed folder of N shapes, as an import leaves it, picked and ungrouped with Shift+Ctrl+G,
// until the panel shows its shapes.
void BM_UngroupAClosedFolderWithThePanelOpen(benchmark::State& state) {
    Scene& s = scene();
    const std::size_t n = std::size_t(state.range(0));
    LayerTreeController& panel = *s.view->controller();
    for (auto _ : state) {
        laySquares(s, int(n), Laid::closedFolder);
        SelectProvider& selector = *s.board->selectProvider;
        selector.mode = SelectorMode::single;
        selector.replaceAllLayers({s.board->layerProvider->getLayers().front()});
        deliver();
        const double ungrouped =
            shownAfter(s, [] { eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::ungroup); });
        if (s.board->layerProvider->getLayers().size() != n || panel.entries.size() != n) {
            state.SkipWithError("the ungroup did not act");
            break;
        }
        state.SetIterationTime(ungrouped / 1e3);
    }
}

}  // namespace

BENCHMARK(BM_RefreshAndRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefreshRebuildAndPaintThePanel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThumbnailsRenderedCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UndoWithThePanelOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_DeleteAndItsUndoWithThePanelOpen)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_GroupInAFolderWithThePanelOpen)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_EyeUndoWithThePanelOpen)->Arg(2000)->Arg(32000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_UngroupAClosedFolderWithThePanelOpen)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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
