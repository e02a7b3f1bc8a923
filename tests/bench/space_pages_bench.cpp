// The cloud space page at 1920 x 1080: frames while a folder of 1,000 files scrolls (covers
// cached), the frame after the busy flag changes (the visible cards repainted, none made anew),
// and a page of 35 appended without remaking the shown cards. devcloud runs in-process.
// Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_space_pages by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>

#include "bench_cloud.h"
#include "bench_util.h"
#include "support/cloud_session.h"
#include "devcloud.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "pages/space/space_component/space_work_library_item.h"
#include "pages/space/space_component/space_work_library_view.h"
#include "pages/space/space_new_widget.h"

namespace {

// Ids and names follow the index, so separate calls fit together: (0, 965) followed by (965, 35)
// gives the same files, s0 to s999, as (0, 1000).
QList<UserSpaceFileSourceModel> spaceFiles(const std::string& base, int from, int n) {
    QList<UserSpaceFileSourceModel> list;
    for (int i = from; i < from + n; ++i) {
        UserSpaceFileSourceModel f;
        f.id = QStringLiteral("s%1").arg(i);
        f.fileNameSave = QStringLiteral("Saved design %1").arg(i);
        // The covers repeat after 80 files, with the number padded to three digits: index 85 gives
        // 1 + 5 = 6, hence mat-006.png. `arg` works on the literal before the base address is
        // joined on, so a percent sign in the address would not be replaced.
        f.coverPicPath = QString::fromStdString(base) +
                         QStringLiteral("/files/materials/covers/mat-%1.png").arg(1 + i % 80, 3, 10, QLatin1Char('0'));
        list << f;
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    startBenchApplication(dir, &context, &keys);
    devcloud::Server server;
    // The server has to run before the next lines, which point the client at it, and before
    // baseUrl() is used for the covers.
    if (server.start() < 0) return 1;
    testcloud::useDevcloud(server, devcloud::Server::kDemoEmail);
    testcloud::shareClient([](const QString&) {});

    auto* c = new SpaceNewController();
    SpaceNewWidget page(c);
    page.resize(1920, 1080);
    page.show();
    QCoreApplication::processEvents();
    c->attachScroll(nullptr);  // no paging while the bench scrolls
    c->isSkeleton.set(false);
    c->files.set(spaceFiles(server.baseUrl(), 0, 1000));
    c->isFilesLoading.set(false);
    SpaceWorkLibraryView* view = page.workView();
    QScrollBar* bar = view->grid()->verticalScrollBar();
    // The same size as the page, so a frame covers all of it.
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // Warm the picture cache: every cover seen once.
    auto coversIn = [&] {
        // One card still loading keeps the wait going; an empty list counts as loaded.
        for (SpaceWorkLibraryItem* card : view->items())
            if (card->coverLoading()) return false;
        return true;
    };
    // Visits every fifth position of the timed pass below, which moves by 60. The maximum is read
    // again at each step, so a range that changes during loading is followed.
    for (int v = 0; v <= bar->maximum(); v += 300) {
        bar->setValue(v);
        QCoreApplication::processEvents();
        benchWaitFor(coversIn, 2000);
    }
    // The condition never holds, so this is a plain pause for work still under way.
    benchWaitFor([] { return false; }, 500);
    bar->setValue(0);
    QCoreApplication::processEvents();

    std::vector<double> frames, cpu;
    for (int v = 0; v <= bar->maximum(); v += 60) {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        // The clock started before the bar moved, so whatever the grid does in answer to the new
        // value counts towards the frame, not just the painting.
        bar->setValue(v);
        benchFrameMs(&page, target);
        frames.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - c0);
    }
    // Sorted in place for the 95th percentile and the worst frame: of 200 frames, index 190 and
    // the last. From here on `frames` no longer matches `cpu` entry by entry. The loop runs at
    // least once, at 0, so neither is empty.
    std::sort(frames.begin(), frames.end());
    std::printf("folder of 1,000 files, %zu scroll frames at 1920 x 1080: median %.2f ms wall (%.2f ms CPU), 95th %.2f ms, worst %.2f ms\n",
                frames.size(), median(frames), median(cpu), frames[frames.size() * 95 / 100], frames.back());

    // The busy flag: every visible card repainted, none made anew.
    std::vector<double> busy;
    int remade = 0;
    for (int round = 0; round < 10; ++round) {
        const int made = view->grid()->madeCount();
        QElapsedTimer t;
        t.start();
        // True in even rounds and false in odd ones, so the value differs from one round to the
        // next and the flag ends as false for the append below.
        c->isOpening.set(round % 2 == 0);
        benchFrameMs(&page, target);
        busy.push_back(t.nsecsElapsed() / 1e6);
        // Adds up over all rounds; 0 means that no card was made during any of them.
        remade += view->grid()->madeCount() - made;
    }
    std::printf("isOpening change to the repainted frame: median %.2f ms wall, cards made anew: %d\n", median(busy), remade);

    // A page of 35 appended at the end of the list.
    std::vector<double> append;
    int appendRemade = 0;
    for (int round = 0; round < 5; ++round) {
        // Goes back to 965 files, so that each round appends the same 35 and ends at 1,000.
        c->files.set(spaceFiles(server.baseUrl(), 0, 965));
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        // An untimed frame, which takes the cost of the reset and of the jump to the end out of
        // the measurement.
        benchFrameMs(&page, target);
        // Kept from before the append and later compared by address alone: a card missing from the
        // grid's new list counts as remade.
        QList<QWidget*> shown = view->grid()->cards();
        QElapsedTimer t;
        t.start();
        // The 35 entries are built inside the timed part too.
        c->files.update([&](QList<UserSpaceFileSourceModel>& l) { l << spaceFiles(server.baseUrl(), 965, 35); });
        benchFrameMs(&page, target);
        append.push_back(t.nsecsElapsed() / 1e6);
        for (QWidget* w : shown)
            if (!view->grid()->cards().contains(w)) ++appendRemade;
    }
    std::printf("a page of 35 appended and painted: median %.2f ms wall, shown cards remade: %d\n", median(append), appendRemade);
    ControllerRegistry::instance().clear();
    server.stop();
    return 0;
}
