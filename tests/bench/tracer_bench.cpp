// The tracer and the contour operations on 2000 x 2000 pictures: a scan-like page (text in a bundled
// font, line art, speckles) and a photo-like picture; libpotrace traces the page's ink bitmap beside
// ours. Run build/tests/bench/bench_tracer by hand.
#include <benchmark/benchmark.h>
#include <potracelib.h>

#include <QGuiApplication>

#include "foundation/utils/potrace.h"
#include "foundation/utils/potrace_stages.h"
#include "pages/image_conversion/image_conversion_utils.h"
#include "platform/image_codec.h"
#include "support/tracer_pictures.h"

namespace {

using namespace PotraceStages;

const QImage& page() {
    static const QImage img = tracerpictures::scanPage(2000, 2000, 1);
    return img;
}

const QByteArray& photoPng() {
    static const QByteArray bytes = ImageCodec::encodePng(tracerpictures::photo(2000, 2000, 1));
    return bytes;
}

// Decomposition and fitting of the ink bitmap (the bitmap itself is made once, outside the timing).
void BM_DecomposeAndFit(benchmark::State& state) {
    const _Bitmap bm = _Bitmap::fromImg(page());
    size_t paths = 0, segments = 0;
    for (auto _ : state) {
        _BitmapToPathlist d(bm, bm.copy());
        std::vector<_Path> list = d.run();
        _ProcessPath().run(list);
        paths = list.size();
        segments = 0;
        for (const _Path& p : list) segments += size_t(p.curve.n);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["paths"] = double(paths);
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_DecomposeAndFit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// libpotrace on the same ink bitmap in its packed form (rows bottom first, 64 pixels a word, the
// leftmost the top bit), with the same parameters; the packing is not timed.
void BM_LibpotraceTrace(benchmark::State& state) {
    const _Bitmap bm = _Bitmap::fromImg(page());
    constexpr int bits = int(sizeof(potrace_word)) * 8;
    const int dy = (bm.width + bits - 1) / bits;
    std::vector<potrace_word> map(size_t(dy) * size_t(bm.height), 0);
    for (int k = 0; k < bm.height; ++k)
        for (int x = 0; x < bm.width; ++x)
            if (bm.set(x, bm.height - 1 - k))
                map[size_t(k) * size_t(dy) + size_t(x / bits)] |= potrace_word(1) << (bits - 1 - x % bits);
    const potrace_bitmap_t packed{bm.width, bm.height, dy, map.data()};
    potrace_param_t* param = potrace_param_default();
    size_t paths = 0, segments = 0;
    for (auto _ : state) {
        potrace_state_t* st = potrace_trace(param, &packed);
        if (!st || st->status != POTRACE_STATUS_OK) {
            state.SkipWithError("potrace_trace failed");
            if (st) potrace_state_free(st);
            break;
        }
        paths = segments = 0;
        for (const potrace_path_t* p = st->plist; p; p = p->next, ++paths) segments += size_t(p->curve.n);
        potrace_state_free(st);
    }
    potrace_param_free(param);
    state.counters["paths"] = double(paths);
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_LibpotraceTrace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole call: ink test, decomposition, fitting and the document text.
void BM_PotraceWholeCall(benchmark::State& state) {
    size_t chars = 0;
    for (auto _ : state) chars = size_t(potrace(page()).size());
    state.counters["chars"] = double(chars);
}
BENCHMARK(BM_PotraceWholeCall)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ExtractContourPhoto(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ImageConversionUtils::extractContour(photoPng()));
}
BENCHMARK(BM_ExtractContourPhoto)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ImagePlusToPhoto(benchmark::State& state) {
    const QByteArray mask = ImageConversionUtils::extractContour(photoPng()).second;
    for (auto _ : state) benchmark::DoNotOptimize(ImageConversionUtils::imagePlusTo({photoPng(), mask}));
}
BENCHMARK(BM_ImagePlusToPhoto)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The blur alone at the editing radius.
void BM_GaussianBlur15(benchmark::State& state) {
    const QImage photo = *ImageCodec::decode(photoPng());
    for (auto _ : state) {
        QImage img = photo.convertToFormat(QImage::Format_ARGB32);
        ImageCodec::gaussianBlur(img, 15);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_GaussianBlur15)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
