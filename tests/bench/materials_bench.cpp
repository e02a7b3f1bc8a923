// A fetched material of about 2 MB and 5,000 paths, from the received body to layers on the
// design board: the UTF-8 read, the check parse, the dispatch and the board's own parse and add.
// Both parses run on the main thread. Run build/tests/bench/bench_materials by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <cstdio>

#include "bench_util.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "pages/material/svg_join_road.h"

namespace {

// Paths sit in cells of 8.5 by 17 units, 100 to a row, so 5,000 of them fill 50 rows. The eight
// cubics of a path reach at most 7.3 units right and 11.25 down from its start, which keeps
// neighbours apart and the whole picture inside the 864-unit view box.
QByteArray materialBody(int paths) {
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="864" height="864" viewBox="0 0 864 864">)";
    for (int i = 0; i < paths; ++i) {
        const double x = (i % 100) * 8.5, y = (i / 100) * 17.0;
        QByteArray d = QStringLiteral("M%1 %2").arg(x).arg(y).toUtf8();
        for (int k = 0; k < 8; ++k)
            d += QStringLiteral(" C%1 %2 %3 %4 %5 %6")
                     .arg(x + k * 0.9, 0, 'f', 3).arg(y + 2.125 + k, 0, 'f', 3)
                     .arg(x + k * 0.9 + 0.5, 0, 'f', 3).arg(y + 4.25 + k, 0, 'f', 3)
                     .arg(x + k * 0.9 + 1.0, 0, 'f', 3).arg(y + 1.0 + k, 0, 'f', 3)
                     .toUtf8();
        // Starting at 0x100000 keeps the colour at six hex digits: path 1 gets #100061. No two of
        // the 5,000 paths share a colour, since 4999 * 97 is still below the modulus.
        svg += "<path d=\"" + d + " Z\" fill=\"#" + QByteArray::number(0x100000 + i * 97 % 0xEFFFFF, 16) + "\"/>\n";
    }
    return svg + "</svg>";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH));
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    Application* app = startBenchApplication(dir, &context, &keys);
    PaintingBoard* board = app->paintingBoard();
    const QByteArray body = materialBody(5000);
    std::printf("material: %.2f MB, 5000 paths\n", body.size() / 1048576.0);

    std::vector<double> wall, cpu;
    for (int run = 0; run < 5; ++run) {
        // Read again for each run, because nothing here takes the layers of earlier runs off the
        // board.
        const size_t before = board->layerProvider->getLayers().size();
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        QStringDecoder utf8(QStringDecoder::Utf8);
        // decode() returns a lazy proxy, so spelling out QString makes the conversion happen here,
        // inside the timed span.
        const QString text = utf8.decode(body);
        const int outcome = SvgJoinRoad::placeSvgText(text, SvgJoinRoad::defaultRender());
        while (board->layerProvider->getLayers().size() == before) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        wall.push_back(t.nsecsElapsed() / 1e6);
        // Unlike the wall time, this leaves out time spent on other threads, but it does count the
        // polling in the loop above.
        cpu.push_back(threadCpuMs() - c0);
        if (outcome != SvgJoinRoad::kPlaced) std::printf("run %d: outcome %d\n", run, outcome);
    }
    std::printf("body to layers: median %.1f ms wall, %.1f ms main-thread CPU (5 runs)\n", median(wall), median(cpu));
    Application::registerInstance(nullptr);
    return 0;
}
