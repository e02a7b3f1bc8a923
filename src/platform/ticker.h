#pragma once
// The frame clock of the kit's fades, scales and delays: one per process, replaced by tests with a
// manual one so that nothing waits on the wall clock. Users keep it running while they need frames.
#include <QObject>
#include <functional>
#include <memory>

class Ticker : public QObject {
    Q_OBJECT
public:
    ~Ticker() override;
    // A monotonic time in milliseconds.
    virtual qint64 nowMs() const = 0;

    // The process's ticker (a real one until replaced).
    static Ticker& instance();
    // Replaces it; nullptr restores a real one. Do it while no animation or delay runs.
    static void setInstance(std::unique_ptr<Ticker> ticker);

    // `frame` is emitted about every 16 ms while at least one user holds the ticker.
    void retain();
    void release();
    bool running() const { return _users > 0; }

signals:
    void frame();

protected:
    virtual void setRunning(bool running) = 0;

private:
    int _users = 0;
};

// A one-shot delay on the ticker; stopped by stop(), a new start() or destruction.
class TickerTimer : public QObject {
    Q_OBJECT
public:
    explicit TickerTimer(QObject* parent = nullptr);
    ~TickerTimer() override;
    // Runs `fn` once the ticker's time has advanced by `ms` (at the next frame when ms <= 0).
    void start(int ms, std::function<void()> fn);
    void stop();
    bool isActive() const { return _active; }

private:
    void onFrame();
    bool _active = false;
    qint64 _deadline = 0;
    std::function<void()> _fn;
    QMetaObject::Connection _conn;
};

// A value running between 0 and 1 on the ticker, linearly over the given duration.
class TickerAnimation : public QObject {
    Q_OBJECT
public:
    enum class Status { dismissed, forward, reverse, completed };

    explicit TickerAnimation(QObject* parent = nullptr);
    ~TickerAnimation() override;

    // Runs towards 1 (forward) or 0 (reverse) from the current value, taking `ms` for the whole
    // range; 0 ms jumps there at once.
    void forward(int ms);
    void reverse(int ms);
    void stop();
    void setValue(double v);

    double value() const { return _value; }
    Status status() const { return _status; }
    bool isAnimating() const { return _status == Status::forward || _status == Status::reverse; }

signals:
    void valueChanged(double value);
    // Reached 1 (forward) or 0 (reverse).
    void finished(TickerAnimation::Status status);

private:
    void run(double target, int ms);
    void onFrame();
    void detach();

    double _value = 0;
    double _from = 0, _target = 0;
    qint64 _start = 0;
    int _durationMs = 0;
    Status _status = Status::dismissed;
    QMetaObject::Connection _conn;
};
