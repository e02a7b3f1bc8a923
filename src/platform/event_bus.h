#pragma once
// Process-wide typed publish/subscribe bus.
//
// Delivery is asynchronous on the main thread: `fire` returns before any listener runs; the
// listeners subscribed at firing time receive the event later, in firing order; a listener that
// cancels before delivery does not receive it; an event fired while nobody listens is dropped.
// A listener of type T receives every event that is a T or derives from T.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Root of every event that travels on the bus.
class BusEvent {
public:
    virtual ~BusEvent() = default;
};

class EventBus;

// RAII handle of one subscription; cancelling (or destroying) it stops further deliveries.
class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(EventSubscription&&) noexcept = default;
    EventSubscription& operator=(EventSubscription&& o) noexcept {
        if (this != &o) {
            cancel();
            _listener = std::move(o._listener);
        }
        return *this;
    }
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription() { cancel(); }

    void cancel();
    bool active() const;

private:
    friend class EventBus;
    struct Listener;
    explicit EventSubscription(std::shared_ptr<Listener> l) : _listener(std::move(l)) {}
    std::shared_ptr<Listener> _listener;
};

class EventBus : public QObject {
    Q_OBJECT
public:
    using Event = std::shared_ptr<const BusEvent>;

    static EventBus& instance();

    void fire(Event event);

    template <class E, class... Args>
    void fireNew(Args&&... args) {
        fire(std::make_shared<const E>(std::forward<Args>(args)...));
    }

    // Events that are a T or derive from T.
    template <class T>
    [[nodiscard]] EventSubscription on(std::function<void(const std::shared_ptr<const T>&)> fn) {
        return subscribe([fn = std::move(fn)](const Event& e) {
            if (auto t = std::dynamic_pointer_cast<const T>(e)) fn(t);
        });
    }
    // Every event.
    [[nodiscard]] EventSubscription onAny(std::function<void(const Event&)> fn) { return subscribe(std::move(fn)); }

    int listenerCount() const;

private:
    friend class EventSubscription;
    EventSubscription subscribe(std::function<void(const Event&)> deliver);
    void remove(const EventSubscription::Listener* l);

    std::vector<std::shared_ptr<EventSubscription::Listener>> _listeners;
};

inline EventBus& eventBus() { return EventBus::instance(); }
