// The main window: the keyboard route per key event (presses and releases of a key the shortcut
// table does not hold, so every step of the route runs), and one resize step of the app bar across
// the 950-pixel wide rule with its relayout and repaint, in a 1920 x 1080 window.
// Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_mainwindow.
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "core/application/application.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/main_window/main_window_widget.h"
#include "platform/hardware_keyboard.h"
#include "platform/window_manager.h"

namespace {

// The window is built with a reference to keys and the application with pointers to context and
// keys, so these are plain members declared ahead of the window and outlive it.
struct World {
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    std::unique_ptr<AppWindow> window;
    MainWindowController* controller = nullptr;
    MainWindowWidget* view = nullptr;

    World() {
        // Console output is switched off, and the log directory and preferences go to the
        // temporary directory before the application is initialised, so a run neither reads nor
        // changes the user's own settings.
        LoggerManager::instance().setConsoleEnabled(false);
        LoggerManager::instance().setCacheDir(dir.path());
        GlobalInstance::instance().setPreferences(std::make_unique<Preferences>(dir.filePath("prefs.json")));
        Application::registerInstance(std::make_unique<Application>(&context, &keys));
        Application::instance()->onInit();
        window = std::make_unique<AppWindow>(WindowManager::instance(), keys);
        controller = new MainWindowController(window.get());
        controller->onInit();
        view = new MainWindowWidget(controller);
        window->setCentralWidget(view);
        window->resize(1920, 1080);
        window->show();
        // A widget gets the keyboard focus only in the active window, hence activation before
        // setFocus. The pending events are then processed here so that they do not fall into a
        // timed loop.
        QApplication::setActiveWindow(window.get());
        controller->focusNode->setFocus();
        QCoreApplication::processEvents();
    }
    ~World() {
        controller->onClose();
        window.reset();
        Application::registerInstance(nullptr);
    }
};

// Built at the first call, which must come after main has made the QApplication its widgets need.
// Both benchmarks share it and fetch it before their loops, so the set-up is not timed.
World& world() {
    static World* w = new World();  // lives until the process ends
    return *w;
}

void BM_KeyRoute(benchmark::State& state) {
    World& w = world();
    QWidget* target = w.controller->focusNode;
    for (auto _ : state) {
        for (int i = 0; i < 5000; ++i) {
            // sendEvent delivers at once and leaves ownership with the caller, so the events can
            // live on the stack. New ones are made for each pass because handling changes an
            // event's accepted flag.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_F9, Qt::NoModifier);
            QApplication::sendEvent(target, &down);
            QApplication::sendEvent(target, &up);
        }
    }
    // 5000 passes of one press and one release make 10000 events per iteration, so the reported
    // rate is in single key events.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_KeyRoute)->Unit(benchmark::kMillisecond);

void BM_AppBarResizeAcross950(benchmark::State& state) {
    World& w = world();
    MainAppBar* bar = w.view->appBar();
    int width = 951;
    for (auto _ : state) {
        // Starting from 951, the first iteration goes to 950, the next back to 951, so each one
        // crosses the rule once and narrowing alternates with widening.
        width = width == 951 ? 950 : 951;
        bar->resize(width, MainAppBar::kHeight);
        // Delivers the posted layout requests now, as no event loop runs here; the relayout is
        // thus timed and done before the grab.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QImage frame = bar->grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_AppBarResizeAcross950)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
