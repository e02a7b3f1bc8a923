#pragma once
// A frame clock that moves only when the test says so: installs itself as the process's Ticker
// for its lifetime, and advance() delivers one frame per millisecond of the span, so delays end on
// the exact millisecond.
#include <memory>

#include "platform/ticker.h"

class ManualTicker : public Ticker {
public:
    qint64 nowMs() const override { return _now; }
    void advance(qint64 ms) {
        const qint64 end = _now + ms;
        while (_now < end) {
            ++_now;
            if (running()) emit frame();
        }
        if (ms == 0 && running()) emit frame();
    }

protected:
    void setRunning(bool) override {}

private:
    qint64 _now = 1000;
};

// Installs a ManualTicker for the scope and restores a real one afterwards.
class ManualTickerScope {
public:
    ManualTickerScope() {
        auto t = std::make_unique<ManualTicker>();
        ticker = t.get();
        Ticker::setInstance(std::move(t));
    }
    ~ManualTickerScope() { Ticker::setInstance(nullptr); }
    ManualTicker* ticker = nullptr;
};
