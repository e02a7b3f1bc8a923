#pragma once
// Measuring helpers shared by the benchmarks.
#include <QPointF>
#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/pointer_event.h"

// CPU time of this thread: on a loaded machine closer to what an idle one would take than the wall clock.
inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A primary-button pointer event as the canvas hands it to a tool.
inline PointerEvent pointer(PointerPhase phase, QPointF at, QPointF delta = {}) {
    PointerEvent e;
    e.phase = phase;
    e.buttons = phase == PointerPhase::down || phase == PointerPhase::move ? PointerEvent::kPrimaryButton : 0;
    e.localPosition = at;
    e.delta = delta;
    return e;
}
