// A reorderable list of 1,000 keyed rows (36 high, a label each) in a 320 x 600 view: the time of
// every frame while the first row is dragged to the bottom edge and the list auto-scrolls to its
// end (pointer event, frame tick, repaint of the view), and the time of rebuilds with the same keys.
// Run build/tests/bench/bench_forms by hand (offscreen works: QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "platform/ticker.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"

namespace {

// A frame clock driven by the benchmark.
class BenchTicker : public Ticker {
public:
    qint64 nowMs() const override { return now; }
    void tick() {
        now += 16;
        if (running()) emit frame();
    }
    qint64 now = 0;

protected:
    void setRunning(bool) override {}
};

void send(QWidget* content, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), QPointF(content->mapToGlobal(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(content, &e);
}

struct Stats {
    double max = 0, mean = 0, p99 = 0;
    size_t n = 0;
};

Stats stats(std::vector<double> ms) {
    Stats s;
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    s.n = ms.size();
    s.max = ms.back();
    s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
    s.p99 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto owned = std::make_unique<BenchTicker>();
    BenchTicker* ticker = owned.get();
    Ticker::setInstance(std::move(owned));

    constexpr int kRows = 1000;
    QStringList keys;
    for (int i = 0; i < kRows; ++i) keys << QStringLiteral("layer-%1").arg(i);
    auto build = [&keys](int i) {
        const QString key = keys[i];
        return ReorderableRow{key, [key] {
                                  auto* l = new QLabel(QStringLiteral("Shape ") + key);
                                  l->setFixedHeight(36);
                                  return l;
                              }};
    };
    int moved = 0;
    QElapsedTimer t;
    t.start();
    CustomReorderAbleListView list(kRows, build, [&](int, int) { ++moved; });
    list.resize(320, 600);
    list.show();
    QCoreApplication::processEvents();
    const double firstBuild = double(t.nsecsElapsed()) / 1e6;

    // Drag the first row to the bottom edge and hold it there until the list has scrolled to its end.
    QWidget* content = list.content();
    send(content, QEvent::MouseButtonPress, QPoint(40, 18), Qt::LeftButton);
    std::vector<double> frames;
    int y = 18;
    QScrollBar* bar = list.verticalScrollBar();
    for (int frame = 0; frame < 5000 && (y < 590 || bar->value() < bar->maximum()); ++frame) {
        t.restart();
        y = std::min(590, y + 12);
        send(content, QEvent::MouseMove, QPoint(40, y + bar->value()), Qt::LeftButton);
        ticker->tick();
        list.viewport()->repaint();
        frames.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    send(content, QEvent::MouseButtonRelease, QPoint(40, y + bar->value()), Qt::NoButton);

    std::vector<double> rebuilds;
    for (int i = 0; i < 50; ++i) {
        t.restart();
        list.setRows(kRows, build);
        rebuilds.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    const Stats f = stats(frames), r = stats(rebuilds);
    int over = 0;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i] >= 16) {
            ++over;
            std::printf("frame %zu: %.2f ms\n", i, frames[i]);
        }
    std::printf("frames of 16 ms or more: %d\n", over);
    std::printf("first build of %d rows: %.2f ms\n", kRows, firstBuild);
    std::printf("drag frames: %zu, max %.2f ms, p99 %.2f ms, mean %.2f ms (moves reported: %d, final gap scroll %d/%d)\n",
                f.n, f.max, f.p99, f.mean, moved, bar->value(), bar->maximum());
    std::printf("rebuild with the same keys: %zu runs, max %.2f ms, p99 %.2f ms, mean %.2f ms\n", r.n, r.max, r.p99,
                r.mean);
    Ticker::setInstance(nullptr);
    return 0;
}
