// The image edit page's pixel work on a 2000 x 2000 photo-like picture: colour depiction, one
// magic-wand job (cleaning, BMP, decoding for the next frame) and the main thread's share of a
// frame (the visible 376 x 452 part drawn at 380 %). Run QT_QPA_PLATFORM=offscreen
// build/tests/bench/bench_imaging by hand.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include "pages/image_conversion/image_conversion_utils.h"
#include "platform/image_codec.h"
#include "support/tracer_pictures.h"

namespace {

const QByteArray& imagingPhotoPng() {
    static const QByteArray bytes = ImageCodec::encodePng(tracerpictures::photo(2000, 2000, 1));
    return bytes;
}

void BM_DoDepicting(benchmark::State& state) {
    size_t colours = 0;
    for (auto _ : state) {
        auto result = ImageConversionUtils::doDepicting(imagingPhotoPng());
        colours = size_t(result.second.size());
        benchmark::DoNotOptimize(result.first.data());
    }
    state.counters["colours"] = double(colours);
}
BENCHMARK(BM_DoDepicting)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The whole worker job of a click: cleaning the connected background, the BMP, and decoding it.
void BM_WandJob(benchmark::State& state) {
    ColorCleaningRequest request{imagingPhotoPng(), 5, 5, 452, 35, 1};
    for (auto _ : state) {
        std::optional<QByteArray> bmp = ImageConversionUtils::doColorCleaning(request);
        std::optional<QImage> decoded = bmp ? ImageCodec::decode(*bmp) : std::nullopt;
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_WandJob)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The main thread's share of the new frame: the exposed 376 x 452 part at 380 %, through the scale.
void BM_VisibleFrameAt380(benchmark::State& state) {
    const QImage picture = *ImageCodec::decode(imagingPhotoPng());
    QImage target(376, 452, QImage::Format_ARGB32_Premultiplied);
    const double s = 3.8;
    for (auto _ : state) {
        QPainter p(&target);
        const QRectF exposed(0, 0, 376, 452);
        p.drawImage(exposed, picture, QRectF(1000, 1000, 376 / s, 452 / s));
        p.end();
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_VisibleFrameAt380)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
