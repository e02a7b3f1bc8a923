/*
 * Keeps at most one single-shot timer per tag, so a repeated call restarts the wait with the
 * newest function. The timer's timeout and flush both end in fire, which empties the tag's entry
 * before running its function. Cancelling drops the function unrun.
 */
#include "platform/debouncer.h"

#include <QTimer>

Debouncer& Debouncer::instance() {
    static Debouncer d;
    return d;
}

void Debouncer::debounce(const QString& tag, QObject* context, std::function<void()> fn, int delayMs) {
    cancel(tag);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, tag] { fire(tag); });
    _pending.insert(tag, Pending{timer, context, std::move(fn)});
    timer->start(delayMs);
}

void Debouncer::cancel(const QString& tag) {
    auto it = _pending.find(tag);
    if (it == _pending.end()) return;
    it->timer->stop();
    it->timer->deleteLater();
    _pending.erase(it);
}

bool Debouncer::flush(const QString& tag) {
    if (!_pending.contains(tag)) return false;
    fire(tag);
    return true;
}

bool Debouncer::isPending(const QString& tag) const { return _pending.contains(tag); }

void Debouncer::fire(const QString& tag) {
    auto it = _pending.find(tag);
    if (it == _pending.end()) return;
    Pending p = std::move(*it);
    _pending.erase(it);
    p.timer->stop();
    // Deferred, because fire may be running inside this timer's own timeout signal, where a direct
    // delete would destroy the sender.
    p.timer->deleteLater();
    // A call made from inside fn registers anew; the one taken out here is gone already.
    if (p.context && p.fn) p.fn();
}
