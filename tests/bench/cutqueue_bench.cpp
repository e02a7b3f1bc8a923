// The TASK dialog with 100 queued tasks of one machine: one progress message for the running task,
// routed as the worker would hand it over, handled by the queue and shown by the dialog (every card
// refreshed). Previews are parsed once per task; the run fails if one is parsed again.
// Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_cutqueue.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/application/application.h"
#include "core/device/device_manager.h"
#include "core/provider/cut_task_provider.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "pages/device/cut_task/cut_task_list_controller.h"
#include "pages/device/cut_task/cut_task_list_view.h"
#include "platform/hardware_keyboard.h"

using Json = nlohmann::ordered_json;

namespace {

// One shared world holds a device, its queue and an open dialog; the benchmark then pushes JSON
// progress messages through DeviceManager into it. The world is built on first use, ahead of the
// timed loop, and is reused if the benchmark function is called again, so queue and dialog keep
// their state between runs. This id ties the device, its status, the tasks and the messages
// together.
const QString kId = QStringLiteral("usb-BENCH");

struct World {
    QTemporaryDir dir;
    QWidget context;
    HardwareKeyboard keys;
    std::unique_ptr<CutTaskListView> view;
    CutTaskPtr running;
    int parsedAfterOpen = 0;

    World() {
        LoggerManager::instance().setConsoleEnabled(false);
        LoggerManager::instance().setCacheDir(dir.path());
        GlobalInstance::instance().setPreferences(std::make_unique<Preferences>(dir.filePath("prefs.json")));
        Application::registerInstance(std::make_unique<Application>(&context, &keys));
        Application::instance()->onInit();
        // Replaces the sender with a stub that returns 0, before a task is started below.
        Cutterlink::setSender([](const QString&) { return 0; });
        const ActiveDevice a = ActiveDevice::fromJson(
            Json{{"device_id", kId.toStdString()}, {"product_name", "Bench"}, {"product_sn", "SNB"}});
        DeviceInfoModel d = DeviceInfoModel::fromActiveDevice(a);
        d.status = DeviceStatusModel::fromJson(Json{{"content", {{"device_id", kId.toStdString()}, {"status", {{"button_paper", true}}}}}});
        DeviceManager::instance().cutDeviceListUpdate(d);
        CutTaskProvider& q = *Application::instance()->cutTaskProvider();
        for (int i = 0; i < 100; ++i) {
            CutTaskListArgs args;
            // Radii run from 10 to 49 and then repeat, so tasks 0 and 40 carry identical drawings;
            // the wait below still expects 100 parses, one per task rather than one per distinct
            // drawing.
            args.svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'><circle cx='50' cy='50' r='%1'/></svg>").arg(10 + i % 40);
            args.repeat = QStringLiteral("2");
            args.pressure = args.speed = QStringLiteral("1");
            q.addCutTaskList({std::make_shared<CutTaskListSvgModel>(CutTaskListSvgModel::Args{
                .cutArgs = args, .deviceId = kId, .showTaskSvgString = args.svg, .taskId = QString::number(i)})});
        }
        running = q.cutTaskList.first();
        // Started before the dialog is created, so the view opens on a queue that already has a
        // running task.
        q.startCuttingTask(running);
        view = std::make_unique<CutTaskListView>(kId);
        view->resize(1200, 860);
        view->show();
        // Let every preview arrive.
        while (CutTaskListController::previewParseCount() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more pass handles events left over from the last preview before the baseline count
        // is taken.
        QCoreApplication::processEvents();
        // Baseline for the check after the timed loop; it has to be read once all previews have
        // arrived, or late first parses would count as repeats.
        parsedAfterOpen = CutTaskListController::previewParseCount();
    }
};

// The first call must come after QApplication exists, because it creates widgets. The object is
// never deleted, so no widget is destroyed during static cleanup, after main's QApplication has
// gone.
World& world() {
    static World* w = new World();  // lives until the process ends
    return *w;
}

void BM_ProgressMessageWithDialogOpen(benchmark::State& state) {
    World& w = world();
    int tick = 0;
    for (auto _ : state) {
        // Cycles through 1 to 99 and then 0, so progress never reaches the total of 100 and no
        // message reports a full count.
        tick = (tick + 1) % 100;
        const Json msg = {{"mid", "p"},
                          {"subject", "Event.Task.Progress"},
                          {"content", {{"device_id", kId.toStdString()}, {"progress", tick}, {"total", 100}, {"task_count", 1}}}};
        // The message is dumped to text inside the loop, so building and serialising the JSON is
        // part of the measured time.
        DeviceManager::routeMessage(QString::fromStdString(msg.dump()));
        // The bus delivers to the queue, the queue refreshes the dialog.
        QCoreApplication::sendPostedEvents();
    }
    // Checked once after the loop, so the comparison adds nothing to the timing; a differing count
    // marks the whole run as failed.
    if (CutTaskListController::previewParseCount() != w.parsedAfterOpen) state.SkipWithError("a preview was parsed again");
}
BENCHMARK(BM_ProgressMessageWithDialogOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
