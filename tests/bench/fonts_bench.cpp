// The font panel's heavy moments: the system font scan of 300 files (the longest stall of the
// main thread while it runs, and its total time) and a catalogue list of 1,000 fonts (opening
// with its first paint, and frames while it scrolls).
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "bench_util.h"
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
#include "pages/canvas_design/font_display_widget/font_picker_view.h"
#include "pages/canvas_design/font_display_widget/font_system_controller.h"
#include "pages/canvas_design/font_display_widget/lazy_cell_list.h"
#include "core/provider/font_provider.h"

namespace {
// 300 distinct font files: the machine's fonts in turn, each with a tail of its own (the text
// engine ignores it, the registration's reuse rule does not).
void makeFontFolder(const QString& dir) {
    QStringList sources;
    QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) sources << it.next();
    // QDirIterator promises no order, so the sort ties each font number to the same source file
    // from run to run.
    sources.sort();
    for (int i = 0; i < 300; ++i) {
        // The modulo starts the sources over when there are fewer than 300: with 120 of them,
        // Font120 is again a copy of source 0.
        QFile in(sources[i % sources.size()]);
        in.open(QIODevice::ReadOnly);
        QFile out(QStringLiteral("%1/Font%2.ttf").arg(dir).arg(i, 3, 10, QLatin1Char('0')));
        out.open(QIODevice::WriteOnly);
        out.write(in.readAll());
        // The tail is 16 bytes, so font 7 ends in fifteen '#' and a 7; two copies of one source
        // therefore still differ in content.
        out.write(QByteArray::number(i).rightJustified(16, '#'));
    }
}

void benchScan(const QString& dir) {
    GlobalInstance::instance().ensurePreferences().setBool(QString::fromLatin1(FontProvider::kUsedSystemFontsKey), true);
    // The lambda captures the path by value because the seam is a static hook that may be called
    // after this statement.
    FontSystemController::foldersSeam() = [dir] { return std::vector<FontSystemController::Folder>{{dir, false, false}}; };
    FontSystemController c;
    c.onInit();
    QElapsedTimer clock, gap;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    // A 1 ms timer can fire only when the event loop runs, so the time between two ticks shows how
    // long the main thread was held: an 80 ms block makes the next tick read about 80 ms.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    clock.start();
    // The gap clock starts before onReady(), so time spent inside that call counts towards the
    // first tick after it.
    gap.start();
    ticker.start();
    c.onReady();
    while (c.isScanning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ticker.stop();
    std::printf("system font scan, 300 files: %.0f ms in all, longest main-thread stall %.1f ms (%zu listed)\n",
                clock.nsecsElapsed() / 1e6, longest, c.systemFonts ? c.systemFonts->size() : 0);
}

void benchList() {
    nlohmann::ordered_json answer = {{"code", "200"}, {"data", nlohmann::ordered_json::array()}};
    for (int i = 0; i < 1000; ++i)
        answer["data"].push_back({{"id", i}, {"fontName", "Font " + std::to_string(i)}, {"family", "DejaVu Sans"},
                                  {"language", "English,Deutsch"}, {"isCollection", i % 3 ? "0" : "1"}, {"logo", ""}});
    // The controller is filled and registered under its tag before the view is built, which keeps
    // the data setup outside the timed part.
    auto* c = new FontPickerController;
    Fontlist list = Fontlist::fromJson(answer);
    c->allFonts = *list.data;
    c->setFontList(list);
    ControllerRegistry::instance().put<FontPickerController>(c, QString::fromLatin1(FontPickerController::kPickerTag));

    QWidget window;
    window.resize(480, 520);
    QElapsedTimer clock;
    clock.start();
    auto* view = new FontPickerView(&window);
    view->resize(480, 520);
    window.show();
    // repaint() paints at once instead of queueing an update, so the opening time includes the
    // first paint.
    view->repaint();
    const double open = clock.nsecsElapsed() / 1e6;
    std::vector<double> frames;
    QScrollBar* bar = view->list()->scrollBar();
    for (int step = 0; step < 200; ++step) {
        clock.restart();
        // QScrollBar clamps the value to its maximum; 200 steps of 37 cover at most 7,400 units.
        bar->setValue(bar->value() + 37);
        view->repaint();
        frames.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    std::printf("catalogue list of 1,000 fonts: opens in %.1f ms; scroll frames median %.2f ms, worst %.2f ms (%d cells built)\n",
                open, frames[frames.size() / 2], frames.back(), view->list()->builtCount());
    // The view goes before the controller, and its deletion also takes it out of the window's
    // children, so the window does not delete it again.
    delete view;
    delete c;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    startBenchApplication(dir, &context, &keys);
    QDir().mkpath(dir.filePath(QStringLiteral("fonts")));
    makeFontFolder(dir.filePath(QStringLiteral("fonts")));
    benchScan(dir.filePath(QStringLiteral("fonts")));
    benchList();
    // The registration is cleared while the context widget, the keyboard and the folder handed
    // over at the start still exist.
    Application::registerInstance(nullptr);
    return 0;
}
