// Start-up as a user sees it: from the process start to the sign-in window on screen, and from the
// press on SIGN_IN to a design page that takes input (shown, its canvas painted). Each run is a new
// process of this program started under a fresh home, with the cloud stand-in running in the
// parent. Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_startup [runs] by hand.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/application/application.h"
#include "core/painting_board/painting_board.h"
#include "devcloud.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/login_register/login_widget.h"
#include "pages/main_window/main_window_widget.h"
#include "platform/window_manager.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "quendle_plugin/host_plugins.h"
#include "route/app_pages.h"
#include "route/error_hooks.h"
#include "support/app_start.h"
#include "support/test_util.h"

namespace {

// Milliseconds on the system's monotonic clock, the same in every process.
qint64 monotonicMs() {
    // The parent subtracts its own reading from the child's, which works only if both come from
    // one clock; a timer started in the child would miss the time before its main(). Cut to whole
    // milliseconds.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One start in this process; prints "BENCH <monotonic ms at the sign-in window> <sign-in to design page ms>".
int childRun() {
    const QString root = qEnvironmentVariable("BENCH_ROOT");
    AppStartPlan plan;
    plan.root = root;
    plan.serverRoot = qEnvironmentVariable("BENCH_SERVER");
    plan.cutterlinkLibrary = QStringLiteral(CUTTERLINK_LIBRARY_PATH);
    AppStart run(plan);
    // The return value becomes the exit code that the parent prints: 2 when the application does
    // not start, 3 when no sign-in window shows within 60 s, 4 when no design page is usable
    // within 60 s after the press.
    if (!run.run()) return 2;
    LoginWidget* page = nullptr;
    // The page is looked up afresh at each try, because it may not exist yet. Once the wait
    // succeeds, `page` is not null.
    if (!testutil::waitUntil([&] {
            page = run.window()->findChild<LoginWidget*>();
            return page && page->isVisible() && page->signInButton()->isVisible();
        }, 60000))
        return 3;
    // Read before any typing, so the first figure ends with the visible window.
    const qint64 shownAt = monotonicMs();
    // Both fields are filled before the timer starts; the second figure begins with the press
    // itself.
    QTest::keyClicks(page->emailField(), QStringLiteral("demo@penwick.test"));
    QTest::keyClicks(page->passwordField(), QStringLiteral("Demo1234"));
    QElapsedTimer signIn;
    signIn.start();
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    // Each link is tested before the next is used, since window, shell and board may appear at
    // different moments. A paintRect with a value is the sign that the canvas has been painted.
    const bool usable = testutil::waitUntil([&] {
        auto* main = run.window()->findChild<MainWindowWidget*>();
        auto* design = main ? main->findChild<DesignShellWidget*>() : nullptr;
        PaintingBoard* board = Application::instance() ? Application::instance()->paintingBoard() : nullptr;
        return main && main->isVisible() && design && design->isVisible() && board && board->paintRect.has_value();
    }, 60000);
    // Read straight after the wait, before the result is looked at or printed.
    const qint64 signedIn = signIn.elapsed();
    if (!usable) return 4;
    // The word and the order of the two numbers must match the search and the sscanf in main().
    std::printf("BENCH %lld %lld\n", static_cast<long long>(shownAt), static_cast<long long>(signedIn));
    std::fflush(stdout);
    run.exits.clear();
    WindowManager::instance().setPreventClose(false);
    return 0;
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: {1, 2, 3, 4} gives 3. An empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Set before any application object exists, as Qt reads it when the GUI application is built.
    // The children inherit it through the environment copied below; a value given by the user is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // One program plays both parts: with BENCH_ROOT set it is the measured child, without it the
    // parent that starts the children.
    if (!qEnvironmentVariableIsEmpty("BENCH_ROOT")) {
        // As main() starts the application.
        PenwickApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Penwick"));
        ErrorHooks::install();
        GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH));
        const HostPlugins plugins = registerHostPlugins(QStringLiteral(QUENDLE_PLUGIN_PATH));
        const int code = childRun();
        // _Exit does not flush the C streams, so this has to come first. It also skips
        // destructors, so tearing down the application cannot change the exit code.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so at least one run takes place and
    // the lists below are not empty at the end.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    devcloud::Server server;
    if (server.start() <= 0) return 1;
    std::vector<double> toWindow, toDesign;
    for (int i = 0; i < runs; ++i) {
        // A new directory for each run, removed at the end of the pass, so no run finds what an
        // earlier one stored.
        QTemporaryDir root;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BENCH_ROOT"), root.path());
        env.insert(QStringLiteral("BENCH_SERVER"), QString::fromStdString(server.baseUrl()));
        child.setProcessEnvironment(env);
        // Errors go straight to the terminal, while standard output stays captured for the BENCH
        // line.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Taken before start(), so the creation of the process is part of the figure.
        const qint64 startedAt = monotonicMs();
        child.start(QCoreApplication::applicationFilePath(), {});
        // The child's own two waits may take 60 s each. One failed run ends the bench without a
        // median.
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed (exit %d)\n", i, child.exitCode());
            return 1;
        }
        long long shownAt = 0, signIn = 0;
        const QByteArray out = child.readAllStandardOutput();
        // The last match is taken, since the application may print lines of its own before it.
        const qsizetype at = out.lastIndexOf("BENCH ");
        if (at < 0 || std::sscanf(out.constData() + at, "BENCH %lld %lld", &shownAt, &signIn) != 2) return 1;
        toWindow.push_back(double(shownAt - startedAt));
        toDesign.push_back(double(signIn));
        std::printf("run %d: process start to sign-in window %lld ms, sign-in to design page %lld ms\n", i,
                    shownAt - startedAt, signIn);
    }
    std::printf("median of %d: process start to sign-in window %.0f ms (best %.0f), sign-in press to usable design page %.0f ms (best %.0f)\n",
                runs, median(toWindow), *std::min_element(toWindow.begin(), toWindow.end()), median(toDesign),
                *std::min_element(toDesign.begin(), toDesign.end()));
    server.stop();
    return 0;
}
