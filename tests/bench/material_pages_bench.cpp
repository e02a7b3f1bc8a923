// The library pages at 1920 x 1080: frames while the all-materials grid of 1,000 cards scrolls
// (covers cached), the frame that appends a page of 35, and the discover page's first full paint
// after its five answers. devcloud runs in-process on a free loopback port.
// Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_material_pages by hand.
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
#include "pages/material/material_new_all_controller.h"
#include "pages/material/material_new_all_widget.h"
#include "pages/material/material_new_widget.h"
#include "platform/screen_util.h"
#include "widgets/network_image/network_image_view.h"

namespace {

// Fills the cards by index: every fourth has isFree 0, designType cycles through 1 to 4 and the
// covers repeat after 80. Card 84 gets isFree 0, designType 1 and mat-005.png. Each call starts
// again at id b0.
QList<MaterialListRecords> records(const std::string& base, int n) {
    QList<MaterialListRecords> list;
    for (int i = 0; i < n; ++i) {
        MaterialListRecords r;
        r.id = QStringLiteral("b%1").arg(i);
        r.name = QStringLiteral("Bench %1").arg(i);
        r.isFree = i % 4 ? 1 : 0;
        r.price = QStringLiteral("$1.99");
        r.designType = 1 + i % 4;
        r.coverPicPath = QString::fromStdString(base) + QStringLiteral("/files/materials/covers/mat-%1.png").arg(1 + i % 80, 3, 10, QLatin1Char('0'));
        list << r;
    }
    return list;
}

}  // namespace

// Measures the discover page in a block of its own, then the grid with a second controller. The
// QApplication comes first because widgets need it, and the server must be running before the
// client is pointed at it and before its base URL goes into the records.
int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    startBenchApplication(dir, &context, &keys);
    devcloud::Server server;
    if (server.start() < 0) return 1;
    testcloud::useDevcloud(server, devcloud::Server::kDemoEmail);
    testcloud::shareClient([](const QString&) {});
    ScreenUtil::instance().setScreenSize(QSize(1920, 1080));

    // The discover page: from the last of its five answers to a full paint.
    {
        auto* home = new MaterialNewController();
        QElapsedTimer sinceAnswers;
        bool answered = false;
        // Stands in for the page's timers and so is set before onInit. The first settle request
        // marks the answers as complete, starts the clock and runs its callback at once; other
        // requests, and later settle requests, go to a real QTimer.
        home->timer = [&](int ms, QObject* ctx, std::function<void()> fn) {
            if (ms == MaterialNewController::kLoadSettleMs && !answered) {
                answered = true;
                sinceAnswers.start();
                fn();  // the settle delay is a choice of the page, not work
                return;
            }
            QTimer::singleShot(ms, ctx, std::move(fn));
        };
        MaterialNewWidget page(home);
        page.resize(1920, 1080);
        page.show();
        home->onInit();
        benchWaitFor([&] { return answered; });
        QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        // The clock is already running, so the events handled here count towards the printed time
        // along with the paint.
        QCoreApplication::processEvents();
        benchFrameMs(&page, target);
        std::printf("discover page: answers to full paint %.1f ms wall\n", sinceAnswers.nsecsElapsed() / 1e6);
        home->onClose();
        ControllerRegistry::instance().clear();
        delete home;
    }

    // The grid of 1,000 cards.
    auto* home = new MaterialNewController();
    // Registered before the page below is constructed, since that page is not handed a controller.
    ControllerRegistry::instance().put<MaterialNewController>(home);
    MaterialNewAllWidget page;
    page.resize(1920, 1080);
    page.show();
    MaterialNewAllController* c = page.controller();
    // Lets the page's own load finish before its list is replaced by hand with the bench records.
    benchWaitFor([&] { return !c->isLoading.value(); });
    c->total.set(100000);  // no paging while the bench scrolls
    c->setGridScrollBar(nullptr);
    // 965 cards, so that the 35 appended later make up the 1,000.
    c->materialList.set(records(server.baseUrl(), 965));
    QScrollBar* bar = page.grid()->verticalScrollBar();
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // Warm the picture cache: every cover seen once.
    for (int v = 0; v <= bar->maximum(); v += 300) {
        // Steps of 300 pixels are much shorter than the 1080-pixel window, so successive positions
        // overlap and no row is skipped, even when the last step stops short of the maximum.
        bar->setValue(v);
        // Stays at this position until no card of the grid is still loading its cover, so that
        // downloads do not end up in the timed frames.
        benchWaitFor([&] {
            for (MaterialScrollItem* card : page.grid()->cards())
                if (card->coverLoading()) return false;
            return true;
        });
    }
    bar->setValue(0);
    QCoreApplication::processEvents();

    std::vector<double> appendMs;
    for (int round = 0; round < 5; ++round) {
        // Every round goes back to 965 cards, scrolls to the end and paints once untimed, so each
        // append starts from the same state. The last round leaves 1,000 cards for the scroll run
        // below.
        c->materialList.set(records(server.baseUrl(), 965));
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        benchFrameMs(&page, target);
        QElapsedTimer t;
        t.start();
        // Changes the list in place. Building the 35 records is part of the timed span, and their
        // covers, mat-001 to mat-035, are already among those loaded while warming up.
        c->materialList.update([&](QList<MaterialListRecords>& l) { l << records(server.baseUrl(), 35); });
        benchFrameMs(&page, target);
        appendMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("grid: a page of 35 appended and painted: median %.1f ms wall\n", median(appendMs));

    std::vector<double> frames, cpu;
    bar->setValue(0);
    // Moves 60 pixels per frame from the top. Position 0 is within the range even if nothing can
    // scroll, so there is at least one frame to report.
    for (int v = 0; v <= bar->maximum(); v += 60) {
        QElapsedTimer t;
        t.start();
        // Wall and CPU time are taken around the same scroll step and paint, so a gap between the
        // two medians shows time this thread spent waiting.
        const double c0 = threadCpuMs();
        bar->setValue(v);
        benchFrameMs(&page, target);
        frames.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - c0);
    }
    // The percentile and the worst value are read by position, which needs ascending order: of 200
    // frames, index 190 is the 95th percentile and the last one is the worst.
    std::sort(frames.begin(), frames.end());
    std::printf("grid of %lld cards, %zu scroll frames at 1920 x 1080: median %.2f ms wall (%.2f ms CPU), 95th %.2f ms, worst %.2f ms\n",
                static_cast<long long>(c->materialList.value().size()), frames.size(), median(frames), median(cpu),
                frames[frames.size() * 95 / 100], frames.back());
    // The controller is closed and the registry emptied while the server still runs.
    c->onClose();
    ControllerRegistry::instance().clear();
    server.stop();
    return 0;
}
