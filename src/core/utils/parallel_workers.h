#pragma once
// Threads kept for the life of the program that share out the heavy parts of one frame (painting
// bands, moving the layers of a pan or zoom): starting threads again for every frame costs more
// than waking them. One job at a time, started from the UI thread, which works on it too.
#include <QThread>
#include <algorithm>
#include <atomic>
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
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _job = &job;
            _running = count();
            ++_round;
        }
        _wake.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(_mutex);
        _done.wait(lock, [this] { return _running == 0; });
        _job = nullptr;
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
        }
        _wake.notify_all();
        for (std::thread& t : _threads) t.join();
    }
    void loop() {
        std::uint64_t seen = 0;
        for (;;) {
            const std::function<void()>* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [&] { return _stop || _round != seen; });
                if (_stop) return;
                seen = _round;
                job = _job;
            }
            (*job)();
            std::lock_guard<std::mutex> lock(_mutex);
            if (--_running == 0) _done.notify_all();
        }
    }

    std::vector<std::thread> _threads;
    std::mutex _mutex;
    std::condition_variable _wake, _done;
    const std::function<void()>* _job = nullptr;
    std::uint64_t _round = 0;
    int _running = 0;
    bool _stop = false;
};
