#pragma once
// Threads kept for the life of the program that share out the heavy parts of one frame (painting
// bands, moving the layers of a pan or zoom): starting threads again for every frame costs more
// than waking them. One job at a time, started from the UI thread, which works on it too.
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ParallelWorkers {
public:
    static ParallelWorkers& instance() {
        static ParallelWorkers workers;
        return workers;
    }
    // Threads besides the caller's.
    int count() const { return int(_threads.size()); }
    // Runs the job once on every worker; `wait` returns when all have finished it. The job lives
    // until then.
    void start(const std::function<void()>& job) {
        bool sleeping;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _job.store(&job, std::memory_order_relaxed);
            _running.store(count(), std::memory_order_relaxed);
            _round.fetch_add(1, std::memory_order_release);
            sleeping = _sleepers > 0;
        }
        // Workers still spinning from the job before take this one without a wake-up call.
        if (sleeping) _wake.notify_all();
    }
    void wait() {
        if (!spinUntil([this] { return _running.load(std::memory_order_acquire) == 0; })) {
            std::unique_lock<std::mutex> lock(_mutex);
            _done.wait(lock, [this] { return _running.load(std::memory_order_acquire) == 0; });
        }
        _job.store(nullptr, std::memory_order_relaxed);
    }
    // Calls `item(i)` for every i in [0, n), in chunks taken by whoever is free (the workers and
    // this thread), so a slow thread holds nobody up; returns when all are done.
    void forEach(std::size_t n, const std::function<void(std::size_t)>& item) {
        if (n == 0) return;
        const std::size_t chunks = std::min<std::size_t>(n, std::size_t(4 * (count() + 1)));
        std::atomic<std::size_t> next{0};
        const std::function<void()> work = [&] {
            for (std::size_t k = next++; k < chunks; k = next++) {
                for (std::size_t i = n * k / chunks, to = n * (k + 1) / chunks; i < to; ++i) item(i);
            }
        };
        start(work);
        work();
        wait();
    }

private:
    ParallelWorkers() {
        const int n = std::clamp(QThread::idealThreadCount(), 2, 8) - 1;
        for (int k = 0; k < n; ++k) _threads.emplace_back([this] { loop(); });
    }
    ~ParallelWorkers() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
            _stopping = true;
        }
        _wake.notify_all();
        for (std::thread& t : _threads) t.join();
    }
    // A frame starts several jobs a few hundred microseconds apart (walk, bands, layer moves), and
    // waking a sleeping thread costs about as much as a small job: between jobs the threads spin a
    // little before they sleep.
    template <class Ready>
    static bool spinUntil(Ready ready) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        for (int i = 1;; ++i) {
            if (ready()) return true;
            if (i % 64 == 0 && std::chrono::steady_clock::now() > until) return false;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }
    void loop() {
        std::uint64_t seen = 0;
        for (;;) {
            if (!spinUntil([&] { return _round.load(std::memory_order_acquire) != seen || _stopping.load(); })) {
                std::unique_lock<std::mutex> lock(_mutex);
                ++_sleepers;
                _wake.wait(lock, [&] { return _stop || _round.load(std::memory_order_relaxed) != seen; });
                --_sleepers;
            }
            if (_stopping.load()) return;
            seen = _round.load(std::memory_order_acquire);
            (*_job.load(std::memory_order_relaxed))();
            if (_running.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                // Under the lock: `wait` checks the count under it before it sleeps.
                std::lock_guard<std::mutex> lock(_mutex);
                _done.notify_all();
            }
        }
    }

    std::vector<std::thread> _threads;
    std::mutex _mutex;
    std::condition_variable _wake, _done;
    std::atomic<const std::function<void()>*> _job{nullptr};
    std::atomic<std::uint64_t> _round{0};
    std::atomic<int> _running{0};
    int _sleepers = 0;
    bool _stop = false;
    std::atomic<bool> _stopping{false};
};
