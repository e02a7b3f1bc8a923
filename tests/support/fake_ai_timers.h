#pragma once
// The AI drawing page's poll and time-out timers, moved on by hand: a test installs one with
// AiDrawingController::setTimerSource and nothing fires until advance() passes its time.
#include <functional>
#include <memory>
#include <vector>

#include "pages/ai/ai_drawing_controller.h"

class FakeAiTimers : public AiTimerSource {
public:
    std::unique_ptr<AiTimer> start(int ms, bool periodic, std::function<void()> fire) override;
    // Moves time on, firing every due timer in time order (periodic ones again each period).
    void advance(qint64 ms);
    int running() const;

private:
    struct Entry {
        qint64 due;
        int period;
        std::function<void()> fire;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
    qint64 _now = 0;
};
