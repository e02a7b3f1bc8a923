/*
 * Keeps the listeners in a list and turns each fired event into one queued call on the bus's
 * thread. A listener record is shared by the bus, its subscription handle and the snapshots of
 * events under way, so it outlives removal from the list until the last of them lets go.
 */
#include "platform/event_bus.h"

#include <QCoreApplication>
#include <QThread>

struct EventSubscription::Listener {
    std::function<void(const EventBus::Event&)> deliver;
    bool active = true;
    EventBus* bus = nullptr;
};

void EventSubscription::cancel() {
    if (!_listener) return;
    // Removal from the list does not reach snapshots already queued; this flag is what stops them.
    // A second cancel finds no listener and returns.
    _listener->active = false;
    if (_listener->bus) _listener->bus->remove(_listener.get());
    _listener.reset();
}

bool EventSubscription::active() const { return _listener && _listener->active; }

EventBus& EventBus::instance() {
    static EventBus* bus = new EventBus();  // lives until the process ends
    return *bus;
}

EventSubscription EventBus::subscribe(std::function<void(const Event&)> deliver) {
    auto l = std::make_shared<EventSubscription::Listener>();
    l->deliver = std::move(deliver);
    l->bus = this;
    _listeners.push_back(l);
    return EventSubscription(l);
}

void EventBus::remove(const EventSubscription::Listener* l) {
    std::erase_if(_listeners, [l](const auto& p) { return p.get() == l; });
}

int EventBus::listenerCount() const { return int(_listeners.size()); }

void EventBus::fire(Event event) {
    if (!event || _listeners.empty()) return;
    Q_ASSERT(QThread::currentThread() == thread());
    // Only the listeners subscribed now; each is checked again at delivery time.
    auto snapshot = _listeners;
    // Queued even on the same thread, so a listener may subscribe, cancel or fire without
    // disturbing the loop.
    QMetaObject::invokeMethod(
        this,
        [snapshot = std::move(snapshot), event = std::move(event)] {
            for (const auto& l : snapshot) {
                if (l->active) l->deliver(event);
            }
        },
        Qt::QueuedConnection);
}
