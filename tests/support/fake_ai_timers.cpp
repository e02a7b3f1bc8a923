/*
 * Keeps time as a number that moves only in advance(). The source owns the entries and a handle
 * holds just a weak reference, so dropping the handle marks its entry dead and advance() later
 * sweeps it out.
 */
#include "support/fake_ai_timers.h"

#include <algorithm>

namespace {
class FakeAiTimerHandle : public AiTimer {
public:
    explicit FakeAiTimerHandle(std::weak_ptr<void> entry, std::function<void()> kill)
        : _entry(std::move(entry)), _kill(std::move(kill)) {}
    ~FakeAiTimerHandle() override {
        if (!_entry.expired()) _kill();
    }

private:
    std::weak_ptr<void> _entry;
    std::function<void()> _kill;
};
}  // namespace

std::unique_ptr<AiTimer> FakeAiTimers::start(int ms, bool periodic, std::function<void()> fire) {
    auto e = std::make_shared<Entry>(Entry{_now + ms, periodic ? ms : 0, std::move(fire)});
    _entries.push_back(e);
    std::weak_ptr<Entry> weak = e;
    return std::make_unique<FakeAiTimerHandle>(e, [weak] {
        if (auto s = weak.lock()) s->alive = false;
    });
}

void FakeAiTimers::advance(qint64 ms) {
    const qint64 end = _now + ms;
    for (;;) {
        std::shared_ptr<Entry> next;
        // The strict comparison lets the timer started first win a tie; searching afresh each
        // round takes in timers the last callback started or dropped.
        for (const auto& e : _entries)
            if (e->alive && e->due <= end && (!next || e->due < next->due)) next = e;
        if (!next) break;
        _now = next->due;
        // Rescheduled before the call: from time 0, a period of 100 advanced by 250 fires at 100
        // and 200, then waits for 300.
        if (next->period > 0) next->due += next->period;
        else next->alive = false;
        auto fire = next->fire;  // the call may drop the timer
        fire();
    }
    _now = end;
    std::erase_if(_entries, [](const auto& e) { return !e->alive; });
}

int FakeAiTimers::running() const {
    return int(std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return e->alive; }));
}
