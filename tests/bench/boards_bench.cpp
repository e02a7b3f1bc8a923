// Frames of a design board holding 5,000 shapes, painted at 1920 x 1080 after the first paint and
// its 75 % zoom: unchanged frames (the design from the board's picture cache), frames after a pan
// (everything painted again), and Qt's own fill of the same paths for comparison.
// Run build/tests/bench/bench_boards by hand.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "core/event/canvas_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/design_board.h"

namespace {

// Rectangles, circles and curved blobs scattered over the view, filled, some also stroked.
LayerPtr shapeAt(QRandomGenerator& rng, int i) {
    const double x = rng.bounded(1900.0), y = rng.bounded(1060.0), s = 8 + rng.bounded(40.0);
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

    explicit Scene(int shapes, int perFolder) {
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
            LayerPtr s = shapeAt(rng, i);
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
// Every frame moves the whole design by one unit, as a pan does: nothing can come from the cache.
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

}  // namespace

BENCHMARK(BM_RawQtFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_PaintEmptyBoard)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: shapes per folder (1: every shape top-level).
BENCHMARK(BM_Paint5000Shapes)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Paint5000ShapesPanning)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
