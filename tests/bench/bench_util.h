#pragma once
// Measuring helpers shared by the benchmarks.
#include <QPointF>
#include <algorithm>
#include <ctime>
#include <vector>

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "bench_clock.h"
#include "core/application/application.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "platform/hardware_keyboard.h"
#include "platform/pointer_event.h"

// A primary-button pointer event as the canvas hands it to a tool.
inline PointerEvent pointer(PointerPhase phase, QPointF at, QPointF delta = {}) {
    PointerEvent e;
    e.phase = phase;
    e.buttons = phase == PointerPhase::down || phase == PointerPhase::move ? PointerEvent::kPrimaryButton : 0;
    e.localPosition = at;
    e.delta = delta;
    return e;
}

// A registered, initialised Application for a benchmark: preferences in `dir`, no log on the console.
inline Application* startBenchApplication(const QTemporaryDir& dir, QWidget* context, HardwareKeyboard* keys) {
    LoggerManager::instance().setConsoleEnabled(false);
    GlobalInstance::instance().setPreferences(std::make_unique<Preferences>(dir.filePath("prefs.json")));
    auto owned = std::make_unique<Application>(context, keys);
    Application* app = owned.get();
    Application::registerInstance(std::move(owned));
    app->onInit();
    return app;
}

// CPU time of the whole process (every thread): what a frame painted on several threads costs.
inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
