#pragma once
// Observable value: a value plus a `changed` signal, the state holder of screen controllers.
#include <QObject>
#include <utility>

class RxBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

template <class T>
class Rx : public RxBase {
public:
    explicit Rx(T initial = T{}, QObject* parent = nullptr) : RxBase(parent), _value(std::move(initial)) {}

    const T& value() const { return _value; }
    const T& operator()() const { return _value; }

    // Emits `changed` only when the value differs (or always, for types without ==).
    void set(T v) {
        if constexpr (requires(const T& a, const T& b) { a == b; }) {
            if (_value == v) return;
        }
        _value = std::move(v);
        emit changed();
    }
    // Mutates in place and always notifies.
    template <class F>
    void update(F&& f) {
        f(_value);
        emit changed();
    }
    // Notifies without a change, for views that must rebuild.
    void refresh() { emit changed(); }

private:
    T _value;
};
