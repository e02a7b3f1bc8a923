// Frames of a design board holding 5,000 shapes, painted at 1920 x 1080 after the first paint and
// its 75 % zoom: unchanged frames (the design from the board's picture cache), frames after a pan
// (the kept picture moved, the uncovered strips painted), zoom steps and pinches (everything painted
// again, in bands on several threads), a drag of 1,000 selected shapes, and Qt's own fill of the
// same paths for comparison. The frames' "CPU" column is the whole process's (the bands run on
// several threads).
// Also the writing of a 1,098-layer design as one SVG document.
// Run build/tests/bench/bench_boards by hand.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "core/event/canvas_event.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/design_svg.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/painting_board/design_board.h"
#include "../support/layer_fixtures.h"
#include "core/painting_board/output_board.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include <QFile>

namespace {

// Rectangles, circles and curved blobs scattered over the view (or its top `rows`), filled, some
// also stroked.
LayerPtr shapeAt(QRandomGenerator& rng, int i, double rows = 1060) {
    const double x = rng.bounded(1900.0), y = rng.bounded(rows), s = 8 + rng.bounded(40.0);
    Path p;
    switch (i % 3) {
    case 0: p.addRect(QRectF(x, y, s, s * 0.7)); break;
    case 1: p.addOval(QRectF(x, y, s, s)); break;
    default:
        p.moveTo(float(x), float(y));
        p.cubicTo(float(x + s), float(y - s / 2), float(x + s), float(y + s), float(x), float(y + s));
        p.quadTo(float(x - s / 2), float(y + s / 2), float(x), float(y));
        p.close();
    }
    PathStyle style{FillStyle::fromColor(QColor::fromHsv(i % 360, 200, 220)), std::nullopt};
    if (i % 4 == 0) style.stroke = StrokeStyle::fromColor(Qt::black, 1);
    return std::make_shared<ShapeLayer>(p, style);
}

struct Scene {
    std::unique_ptr<DesignBoard> board;
    QImage image{1920, 1080, QImage::Format_ARGB32_Premultiplied};

    explicit Scene(int shapes, int perFolder, double rows = 1060) {
        board = std::make_unique<DesignBoard>(nullptr);
        std::optional<Matrix4> zoom;
        board->dispatchCommand = [&zoom](const UserInterfaceEvent& e) {
            if (auto z = dynamic_cast<const ZoomInOutCanvasEvent*>(&e)) zoom = z->matrix;
        };
        frame();  // the first paint: grid background, ruler, zoom request
        if (zoom) {
            for (const LayerPtr& l : LayerList(board->layerProvider->layers)) l->transform(*zoom);
        }
        QRandomGenerator rng(42);
        std::shared_ptr<FolderLayer> folder;
        for (int i = 0; i < shapes; ++i) {
            LayerPtr s = shapeAt(rng, i, rows);
            if (perFolder <= 1) {
                board->layerProvider->addLayer(s);
                continue;
            }
            if (!folder || int(folder->children.size()) == perFolder) {
                folder = std::make_shared<FolderLayer>();
                board->layerProvider->addLayer(folder);
            }
            folder->addChild(s);
        }
    }
    void frame() {
        image.fill(Qt::transparent);
        QPainter p(&image);
        board->paint(p, QSizeF(1920, 1080));
    }
};

void BM_PaintEmptyBoard(benchmark::State& state) {
    Scene scene(0, 1);
    for (auto _ : state) {
        scene.frame();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
}

void BM_Paint5000Shapes(benchmark::State& state) {
    Scene scene(5000, int(state.range(0)));
    for (int i = 0; i < 3; ++i) scene.frame();  // warm
    for (auto _ : state) {
        scene.frame();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
}

void BM_RawQtFill(benchmark::State& state) {
    QRandomGenerator rng(42);
    std::vector<std::pair<QPainterPath, QColor>> paths;
    for (int i = 0; i < 5000; ++i) {
        auto l = std::static_pointer_cast<ShapeLayer>(shapeAt(rng, i));
        paths.push_back({l->path.toPainterPath(), l->pathStyle.fill->toUiColor()});
    }
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, state.range(0) != 0);
        for (auto& [qp, c] : paths) p.fillPath(qp, c);
    }
}
// Every frame moves the whole design by one unit, as a pan does.
void BM_Paint5000ShapesPanning(benchmark::State& state) {
    Scene scene(5000, int(state.range(0)));
    for (int i = 0; i < 3; ++i) scene.frame();
    double step = 1;
    for (auto _ : state) {
        for (const LayerPtr& l : LayerList(scene.board->layerProvider->layers)) l->transform(Matrix4::translation(step, 0));
        step = -step;
        scene.frame();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
}

// A pan gesture as the canvas moves make it (the layers moved as the app moves them, on several
// threads): every top-level layer (board layer and grid included)
// moves by the step and the rulers follow; 30 frames one way, 30 back. Arguments: shapes per
// folder, step in tenths of a pixel (a trackpad may give fractions).
void BM_Pan30Frames(benchmark::State& state) {
    Scene scene(5000, int(state.range(0)));
    for (int i = 0; i < 3; ++i) scene.frame();
    const double step = double(state.range(1)) / 10;
    int frame = 0;
    QElapsedTimer moving;
    qint64 movingNs = 0;
    for (auto _ : state) {
        const double d = (frame++ / 30) % 2 == 0 ? step : -step;
        moving.start();
        LayerTransformOperation::transformAll(*scene.board, Matrix4::translation(d, -d), std::nullopt);
        scene.board->gestureData->rulerOrigin += QPointF(d, -d);  // the rulers follow
        movingNs += moving.nsecsElapsed();
        scene.frame();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
    // Of each frame's time, moving the layers (the pan itself, not the paint).
    state.counters["move_ms"] = benchmark::Counter(double(movingNs) / 1e6 / double(frame));
}

// Zoom steps about the view's centre, in and out by 10 % in turn. Arguments: shapes per folder, rows
// of the view the design is spread over (a design over a part of the view leaves the other rows'
// bands with nothing to paint).
void BM_ZoomStep(benchmark::State& state) {
    Scene scene(5000, int(state.range(0)), double(state.range(1)));
    for (int i = 0; i < 3; ++i) scene.frame();
    bool in = true;
    for (auto _ : state) {
        const double f = in ? 1.1 : 1 / 1.1;
        in = !in;
        const Matrix4 m = Matrix4::translation(960, 540) * Matrix4::scaling(f, f) * Matrix4::translation(-960, -540);
        LayerTransformOperation::transformAll(*scene.board, m, std::nullopt);
        GestureData& g = *scene.board->gestureData;
        g.rulerOrigin = m.toTransform().map(g.rulerOrigin);
        g.rulerScreenStep *= f;
        scene.frame();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
}

// A pinch: 20 steps of 3 % about the view's centre, out then back in. Argument: shapes per folder.
void BM_Pinch20Steps(benchmark::State& state) {
    Scene scene(5000, int(state.range(0)));
    for (int i = 0; i < 3; ++i) scene.frame();
    int frame = 0;
    for (auto _ : state) {
        const double f = (frame++ / 20) % 2 == 0 ? 1.03 : 1 / 1.03;
        const Matrix4 m = Matrix4::translation(960, 540) * Matrix4::scaling(f, f) * Matrix4::translation(-960, -540);
        LayerTransformOperation::transformAll(*scene.board, m, std::nullopt);
        GestureData& g = *scene.board->gestureData;
        g.rulerOrigin = m.toTransform().map(g.rulerOrigin);
        g.rulerScreenStep *= f;
        scene.frame();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
}

// A drag of 1,000 selected shapes (20 folders of 50 in the folder design): the selection paints
// its drag snapshot and moves by (4, 2) each frame. Argument: shapes per folder.
void BM_Drag1000Selected(benchmark::State& state) {
    const int perFolder = int(state.range(0));
    Scene scene(5000, perFolder);
    LayerList design;
    for (const LayerPtr& l : scene.board->layerProvider->layers) {
        if (!dynamic_cast<const FeatureLayer*>(l.get())) design.push_back(l);
    }
    const int count = perFolder > 1 ? 1000 / perFolder : 1000;
    LayerList chosen;
    for (int i = 0; i < count; ++i) chosen.push_back(design[std::size_t(i * (int(design.size()) / count))]);
    scene.board->selectProvider->mode = SelectorMode::multiple;
    scene.board->selectProvider->replaceAllLayers(chosen);
    for (int i = 0; i < 3; ++i) scene.frame();
    scene.board->setFakePaint(true);
    int frame = 0;
    for (auto _ : state) {
        const double d = (frame++ / 60) % 2 == 0 ? 1 : -1;
        for (const LayerPtr& l : chosen) l->transform(Matrix4::translation(4 * d, 2 * d));
        scene.frame();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
    scene.board->setFakePaint(false);
}

// 100 groups of 9 curved shapes, 97 squares and an image (the tree of the svg writer's test).
void BM_DesignDocument1098Layers(benchmark::State& state) {
    auto root = fx::thousandLayerDesign();
    for (auto _ : state) {
        QString doc = DesignSvg::designDocument(*root);
        benchmark::DoNotOptimize(doc.constData());
    }
}

}  // namespace

BENCHMARK(BM_DesignDocument1098Layers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pan30Frames)->Args({1, 50})->Args({50, 50})->Args({1, 25})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ZoomStep)->Args({1, 1060})->Args({50, 1060})->Args({1, 400})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Pinch20Steps)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Drag1000Selected)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_RawQtFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_PaintEmptyBoard)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: shapes per folder (1: every shape top-level).
BENCHMARK(BM_Paint5000Shapes)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Paint5000ShapesPanning)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The output board: a design folder of 2,000 shapes placed on the mat at the first paint, then
// unchanged frames at 1920 x 1080.
std::unique_ptr<OutputBoard> outputBoardWith(int shapes) {
    QFile font(QStringLiteral(":/assets/fonts/Abel-Regular.ttf"));
    font.open(QIODevice::ReadOnly);
    auto board = std::make_unique<OutputBoard>(nullptr, font.readAll());
    QRandomGenerator rng(7);
    auto folder = std::make_shared<FolderLayer>();
    for (int i = 0; i < shapes; ++i) folder->addChild(shapeAt(rng, i));
    folder->layerHelper.needsPlacement = true;
    board->outputFolder = folder;
    return board;
}

void BM_OutputBoardFirstPaint(benchmark::State& state) {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto board = outputBoardWith(2000);
        image.fill(Qt::transparent);
        state.ResumeTiming();
        QPainter p(&image);
        board->paint(p, QSizeF(1920, 1080));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_OutputBoardWarmFrame(benchmark::State& state) {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    auto board = outputBoardWith(2000);
    for (int i = 0; i < 2; ++i) {
        QPainter p(&image);
        board->paint(p, QSizeF(1920, 1080));
    }
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        board->paint(p, QSizeF(1920, 1080));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_OutputBoardFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutputBoardWarmFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
