// Undo records on a large design: a nudge of all the selected shapes with no history, and with a
// long history of moves behind it; nudges of different selections behind that history, and the undo
// of the moves after them; the undo of a delete of 1,000 shapes after a zoom; the longest of 130
// nudges of single shapes behind 200 records against their median; the roads of a big selection
// (the select tool's band, a drag of it, its undo and redo; a nudge, delete, group, align and colour
// with their undos) for 2,000, 8,000 and 32,000 shapes side by side, in ms per step; 100 move
// records of a folder of 32,000 shapes then 200 nudges alternating the folder and single shapes in
// it, beside the same with records of single shapes (memory and time); and the memory of one move
// record of 32,000 shapes beside one of a single shape. Run build/tests/bench/bench_history by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <vector>

#include "app_board_scene.h"
#include "bench_util.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/history/path_style_history.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_style_operation.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
#include "core/tool_handler/layer_handler.h"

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
    // A fresh board of `n` small squares in rows of 200, all selected by the select tool.
    void fillGrid(int n) {
        LayerProvider& provider = *board->layerProvider;
        provider.clearAllLayersAndHistory();
        provider.clearOverLayer();
        shapes.clear();
        for (int i = 0; i < n; ++i) {
            Path p;
            p.addRect(QRectF(100 + (i % 200) * 4, 100 + (i / 200) * 4, 3, 3));
            auto s = std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(Qt::red), std::nullopt});
            provider.addLayer(s, false);
            shapes.push_back(s);
        }
        paint();
        selectAll();
    }
    void selectAll() {
        Application::instance()->getLayerHandler().allFolderSelected();
        deliver();
    }
    static void deliver() { QCoreApplication::sendPostedEvents(); }
    // What `step` took in ms, with the posted events it left delivered, as the window's loop would.
    template <class F>
    static double ms(F&& step) {
        QElapsedTimer t;
        t.start();
        step();
        deliver();
        return t.nsecsElapsed() / 1e6;
    }
};

// The ms of each step of a big selection's road, added up over the iterations.
struct Steps {
    benchmark::State& state;
    double total = 0;
    void add(const char* name, double ms) {
        average(state, name, ms);
        total += ms;
    }
    static void average(benchmark::State& state, const char* name, double value) {
        benchmark::Counter& c = state.counters[name];
        c.flags = benchmark::Counter::kAvgIterations;
        c.value += value;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// The process's resident memory in MB, with the freed memory given back first.
double residentMb() {
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

// A fresh board of one folder of `n` small squares in rows of 200.
std::shared_ptr<FolderLayer> fillFolder(Scene& s, int n) {
    LayerProvider& provider = *s.board->layerProvider;
    provider.clearAllLayersAndHistory();
    provider.clearOverLayer();
    s.shapes.clear();
    auto folder = std::make_shared<FolderLayer>();
    folder->ancestorId = folder->id;
    for (int i = 0; i < n; ++i) {
        Path p;
        p.addRect(QRectF(100 + (i % 200) * 4, 100 + (i / 200) * 4, 3, 3));
        auto shape = std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(Qt::red), std::nullopt});
        folder->addChild(shape);
        s.shapes.push_back(shape);
    }
    provider.addLayer(folder, false);
    s.paint();
    return folder;
}

void selectOnly(Scene& s, const LayerPtr& layer) {
    s.board->selectProvider->mode = SelectorMode::single;
    s.board->selectProvider->replaceAllLayers({layer});
    s.board->redrawOverLayer(s.board->selectProvider->selected);
}

// A record of a move of the selected layers by one unit, their bounds taken as they stand.
void recordMove(Scene& s) {
    IdValueMap<QRectF> from, to;
    for (const LayerPtr& l : s.board->selectProvider->selected) {
        const QRectF b = *l->boundingBox();
        from.insert(l->id, b);
        to.insert(l->id, b.translated(1, 0));
    }
    s.board->layerProvider->addLayerTransformToHistory(from, to);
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

// The longest of 130 nudges of one shape each (a new shape every time) behind 200 records of the
// 1,000 shapes, against their median: the 65th and the 129th reach the log's bound, and every record
// catches up with the 64 nudges before them.
void BM_NudgesOfSingleShapesBehindRecords(benchmark::State& state) {
    Scene& s = scene();
    const TranslateLayerEvent nudge(Matrix4::translation(1, 0));
    for (auto _ : state) {
        s.fill();
        s.moves(200);
        std::vector<double> each;
        for (int i = 0; i < 130; ++i) {
            s.board->selectProvider->replaceAllLayers({s.shapes[size_t(i * 7 % kShapes)]});
            each.push_back(Scene::ms([&] { EventDispatcher::dispatch(nudge); }));
        }
        double all = 0;
        for (double ms : each) all += ms;
        state.SetIterationTime(all / 1e3);
        std::sort(each.begin(), each.end());
        const double median = each[each.size() / 2];
        Steps::average(state, "median", median);
        Steps::average(state, "longest", each.back());
        Steps::average(state, "longest/median", each.back() / median);
    }
}

// The select tool as the canvas hands it over: a band that takes all the shapes, then a drag of them
// (press inside the frame, five moves, release), then its undo and redo as Ctrl+Z and Ctrl+Shift+Z
// dispatch them.
void BM_BigSelectionDrag(benchmark::State& state) {
    Scene& s = scene();
    Steps steps{state};
    for (auto _ : state) {
        s.fillGrid(int(state.range(0)));
        LayerHandler& handler = Application::instance()->getLayerHandler();
        steps.total = 0;
        // All of them taken by a band from the empty corner.
        const QPointF corner(50, 50), across(1000, 800);
        handler.onPointerHover(pointer(PointerPhase::hover, corner));
        steps.add("band", Scene::ms([&] {
            handler.onPointerDown(pointer(PointerPhase::down, corner));
            Scene::deliver();
            handler.onPointerMove(pointer(PointerPhase::move, across, across - corner));
            Scene::deliver();
            handler.onPointerUp(pointer(PointerPhase::up, across));
        }));
        if (s.board->selectProvider->selected.size() != s.shapes.size()) {
            state.SkipWithError("the band did not take them all");
            break;
        }
        QPointF at = s.shapes.front()->boundingBox()->center();
        const QPointF by(4, 2);
        handler.onPointerHover(pointer(PointerPhase::hover, at));
        steps.add("press", Scene::ms([&] { handler.onPointerDown(pointer(PointerPhase::down, at)); }));
        steps.add("5 moves", Scene::ms([&] {
            for (int i = 0; i < 5; ++i) {
                at += by;
                handler.onPointerMove(pointer(PointerPhase::move, at, by));
                Scene::deliver();
            }
        }));
        steps.add("release", Scene::ms([&] { handler.onPointerUp(pointer(PointerPhase::up, at)); }));
        const QRectF moved = *s.shapes.back()->boundingBox();
        steps.add("undo", Scene::ms([] { EventDispatcher::dispatch(UndoEvent()); }));
        if (*s.shapes.back()->boundingBox() == moved) {
            state.SkipWithError("the drag was not undone");
            break;
        }
        steps.add("redo", Scene::ms([] { EventDispatcher::dispatch(RedoEvent()); }));
        state.SetIterationTime(steps.total / 1e3);
    }
}

// A nudge of all the shapes after a recorded move, their delete and its undo; their grouping and
// its undo; a left alignment and its undo; a new colour and its undo; each as the command arrives.
// A step that did not act stops the row.
void BM_BigSelectionEdits(benchmark::State& state) {
    Scene& s = scene();
    Steps steps{state};
    LayerProvider& provider = *s.board->layerProvider;
    const std::size_t n = std::size_t(state.range(0));
    const auto dispatch = [](const UserInterfaceEvent& e) { return Scene::ms([&] { EventDispatcher::dispatch(e); }); };
    const auto acted = [&](bool done, const char* what) {
        if (!done) state.SkipWithError(what);
        return done;
    };
    for (auto _ : state) {
        s.fillGrid(int(n));
        s.moves(1);
        steps.total = 0;
        steps.add("nudge", dispatch(TranslateLayerEvent(Matrix4::translation(1, 0))));
        steps.add("delete", dispatch(DeleteLayerEvent()));
        if (!acted(provider.getLayers().empty(), "delete")) break;
        steps.add("delete undo", dispatch(UndoEvent()));
        if (!acted(provider.getLayers().size() == n, "delete undo")) break;
        s.selectAll();
        steps.add("group", dispatch(GroupEvent(NVLayerOperation::group)));
        if (!acted(provider.getLayers().size() == 1, "group")) break;
        steps.add("group undo", dispatch(UndoEvent()));
        if (!acted(provider.getLayers().size() == n, "group undo")) break;
        s.selectAll();
        std::size_t records = provider.undoStack.size();
        steps.add("align", dispatch(AlignEvent(NVLayerAlignment::left)));
        if (!acted(provider.undoStack.size() == records + 1, "align")) break;
        steps.add("align undo", dispatch(UndoEvent()));
        s.selectAll();
        // As the tool bar's colour popup does: the styles before, the colour, and one record of both.
        records = provider.undoStack.size();
        steps.add("colour", Scene::ms([&] {
            const auto before = LayerStyleOperation::getSelectLayersColorOrPathStyleHistory(false);
            EventDispatcher::dispatch(ColorEvent(0xff0000ffu));
            const auto after = LayerStyleOperation::getSelectLayersColorOrPathStyleHistory(false);
            provider.pushHistory(std::make_shared<PathStyleHistory>(
                std::static_pointer_cast<PathStyleHistory>(before)->originStyles,
                std::static_pointer_cast<PathStyleHistory>(after)->originStyles));
        }));
        if (!acted(provider.undoStack.size() == records + 1, "colour")) break;
        steps.add("colour undo", dispatch(UndoEvent()));
        state.SetIterationTime(steps.total / 1e3);
    }
}

// 100 move records of a folder of 32,000 shapes (0), or of single shapes in it (1), then 200 nudges
// alternating the folder and single shapes in it, then the undo of the last record, which catches up
// with them: the memory the records and nudges took, the nudges' time, the longest and the undo.
void BM_FolderRecordsThenAlternatingNudges(benchmark::State& state) {
    Scene& s = scene();
    const bool ofFolder = state.range(0) == 0;
    const TranslateLayerEvent nudge(Matrix4::translation(1, 0));
    for (auto _ : state) {
        const std::shared_ptr<FolderLayer> folder = fillFolder(s, 32000);
        const double before = residentMb();
        for (int i = 0; i < 100; ++i) {
            selectOnly(s, ofFolder ? LayerPtr(folder) : s.shapes[std::size_t(i * 7919 % 32000)]);
            recordMove(s);
        }
        double nudges = 0, longest = 0;
        for (int i = 0; i < 200; ++i) {
            selectOnly(s, i % 2 ? s.shapes[std::size_t(i * 104729 % 32000)] : LayerPtr(folder));
            const double ms = Scene::ms([&] { EventDispatcher::dispatch(nudge); });
            nudges += ms;
            longest = std::max(longest, ms);
        }
        const double grown = residentMb() - before;
        const double undo = Scene::ms([&] { s.board->layerProvider->undo(); });
        state.SetIterationTime((nudges + undo) / 1e3);
        Steps::average(state, "MB", grown);
        Steps::average(state, "nudges ms", nudges);
        Steps::average(state, "longest nudge ms", longest);
        Steps::average(state, "undo ms", undo);
    }
}

// The memory of one move record of all of 32,000 top-level shapes (0) or of a single shape (1), as
// made and after its undo and redo; ten of them measured together.
void BM_MoveRecordSize(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.fillGrid(32000);
        if (state.range(0) == 1) selectOnly(s, s.shapes.front());
        const double before = residentMb();
        for (int i = 0; i < 10; ++i) recordMove(s);
        const double made = residentMb() - before;
        for (int i = 0; i < 10; ++i) s.board->layerProvider->undo();
        for (int i = 0; i < 10; ++i) s.board->layerProvider->redo();
        const double applied = residentMb() - before;
        state.SetIterationTime(1e-3);
        Steps::average(state, "MB a record", made / 10);
        Steps::average(state, "MB a record undone and redone", applied / 10);
    }
}

}  // namespace

BENCHMARK(BM_FolderRecordsThenAlternatingNudges)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_MoveRecordSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_NudgesOfSingleShapesBehindRecords)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_BigSelectionDrag)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_BigSelectionEdits)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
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
