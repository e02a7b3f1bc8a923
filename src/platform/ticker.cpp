/*
 * Drives delays and 0 to 1 animations from one shared frame signal. A running timer or animation
 * connects to the signal and retains the ticker, then disconnects and releases it at its end, so
 * frames come only while needed. Progress is measured on the ticker's clock, not by counting
 * frames, so late frames do not stretch a run.
 */
#include "platform/ticker.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace {

class RealTicker : public Ticker {
public:
    RealTicker() {
        _clock.start();
        _timer.setInterval(16);
        QObject::connect(&_timer, &QTimer::timeout, this, &Ticker::frame);
    }
    qint64 nowMs() const override { return _clock.elapsed(); }

protected:
    void setRunning(bool running) override {
        if (running) _timer.start();
        else _timer.stop();
    }

private:
    QElapsedTimer _clock;
    QTimer _timer;
};

std::unique_ptr<Ticker>& slot() {
    static std::unique_ptr<Ticker> t;
    return t;
}

}  // namespace

Ticker::~Ticker() = default;

Ticker& Ticker::instance() {
    auto& t = slot();
    if (!t) t = std::make_unique<RealTicker>();
    return *t;
}

// The old ticker is destroyed here with its user count and connections, and the new one starts
// with no users, which is why nothing may be running.
void Ticker::setInstance(std::unique_ptr<Ticker> ticker) { slot() = std::move(ticker); }

void Ticker::retain() {
    if (_users++ == 0) setRunning(true);
}

void Ticker::release() {
    if (_users == 0) return;
    if (--_users == 0) setRunning(false);
}

// ---- TickerTimer

TickerTimer::TickerTimer(QObject* parent) : QObject(parent) {}

TickerTimer::~TickerTimer() { stop(); }

void TickerTimer::start(int ms, std::function<void()> fn) {
    stop();
    Ticker& t = Ticker::instance();
    _fn = std::move(fn);
    // start(100) at time 1000 gives 1100: a frame at 1096 is passed over and one at 1112 fires.
    _deadline = t.nowMs() + std::max(0, ms);
    _active = true;
    _conn = connect(&t, &Ticker::frame, this, &TickerTimer::onFrame);
    t.retain();
}

void TickerTimer::stop() {
    if (!_active) return;
    _active = false;
    disconnect(_conn);
    Ticker::instance().release();
    _fn = nullptr;
}

void TickerTimer::onFrame() {
    if (!_active || Ticker::instance().nowMs() < _deadline) return;
    // stop() clears _fn, so the callback is moved out first; running it last lets it call start()
    // again.
    auto fn = std::move(_fn);
    stop();
    if (fn) fn();
}

// ---- TickerAnimation

TickerAnimation::TickerAnimation(QObject* parent) : QObject(parent) {}

TickerAnimation::~TickerAnimation() { detach(); }

void TickerAnimation::forward(int ms) { run(1.0, ms); }
void TickerAnimation::reverse(int ms) { run(0.0, ms); }

void TickerAnimation::stop() {
    detach();
    if (isAnimating()) _status = _value >= 1.0 ? Status::completed : Status::dismissed;
}

void TickerAnimation::setValue(double v) {
    detach();
    v = std::clamp(v, 0.0, 1.0);
    _status = v >= 1.0 ? Status::completed : Status::dismissed;
    if (v != _value) {
        _value = v;
        emit valueChanged(v);
    }
}

void TickerAnimation::run(double target, int ms) {
    detach();
    _from = _value;
    _target = target;
    _status = target >= 1.0 ? Status::forward : Status::reverse;
    // The duration shrinks with the distance left: from 0.25 to 1 with 200 ms the run takes 150
    // ms.
    _durationMs = int(std::abs(target - _value) * std::max(0, ms));
    if (_durationMs <= 0) {
        // Ends the run within this call, so finished is emitted before forward() or reverse()
        // returns.
        onFrame();
        return;
    }
    Ticker& t = Ticker::instance();
    _start = t.nowMs();
    _conn = connect(&t, &Ticker::frame, this, &TickerAnimation::onFrame);
    t.retain();
}

void TickerAnimation::onFrame() {
    double v = _target;
    if (_durationMs > 0) {
        const double f = double(Ticker::instance().nowMs() - _start) / _durationMs;
        v = f >= 1.0 ? _target : _from + (_target - _from) * f;
    }
    const bool done = v == _target;
    if (done) {
        // Letting go before the signals lets a finished handler begin a new run.
        detach();
        _status = _target >= 1.0 ? Status::completed : Status::dismissed;
    }
    if (v != _value) {
        _value = v;
        emit valueChanged(v);
    }
    if (done) emit finished(_status);
}

void TickerAnimation::detach() {
    // A live connection stands for one retain(), so repeated calls release it once.
    if (!_conn) return;
    disconnect(_conn);
    _conn = {};
    Ticker::instance().release();
}
