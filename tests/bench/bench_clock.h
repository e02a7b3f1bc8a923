#pragma once
// The clock the benchmarks measure with, for those that do not start the app too.
#include <algorithm>
#include <ctime>
#include <vector>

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
