#pragma once
// Base of the screen controllers: created by a route's binding when the route opens, `onInit`
// right away, `onReady` after the first frame, `onClose` when the route is removed (cancel
// subscriptions and timers there), then destroyed.
//
// Views register the parts they can rebuild under named refresh ids; `update(ids)` rebuilds every
// part registered under those ids. A part is dropped with the object that owns it.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <typeindex>
#include <utility>
#include <vector>

class ScreenController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void onInit() {}
    virtual void onReady() {}
    virtual void onClose() {}

    // Registers `rebuild` under `id` for as long as `owner` lives.
    void registerRefresh(const QString& id, QObject* owner, std::function<void()> rebuild) {
        _parts.push_back({id, owner, std::move(rebuild)});
    }
    // Rebuilds the parts registered under the ids, in registration order.
    void update(const QStringList& ids) {
        const auto parts = _parts;  // a rebuild may register new parts
        for (const auto& p : parts) {
            if (p.owner && ids.contains(p.id)) p.rebuild();
        }
        std::erase_if(_parts, [](const Part& p) { return p.owner.isNull(); });
    }
    int refreshCount(const QString& id) const {
        int n = 0;
        for (const auto& p : _parts) n += (p.owner && p.id == id) ? 1 : 0;
        return n;
    }

private:
    struct Part {
        QString id;
        QPointer<QObject> owner;
        std::function<void()> rebuild;
    };
    std::vector<Part> _parts;
};

// The dependency registry of screen controllers: a view registers its controller by type (with an
// optional tag, for several instances of one type) on its first build, other code finds it there,
// and the view removes it when it goes. Entries hold no ownership: a destroyed controller is simply
// not found any more.
class ControllerRegistry {
public:
    static ControllerRegistry& instance();

    template <class T>
    void put(T* controller, const QString& tag = {}) {
        putObject(typeid(T), tag, controller);
    }
    // Keeps the first instance of a type: with a live one registered under T and tag, `controller`
    // is deleted and the registered one answered; otherwise `controller` is registered, gets its
    // start step (`onInit`) and is answered. The caller owns what is kept.
    template <class T>
    T* putFirst(T* controller, const QString& tag = {}) {
        if (T* registered = find<T>(tag)) {
            if (registered != controller) delete controller;
            return registered;
        }
        put<T>(controller, tag);
        controller->onInit();
        return controller;
    }
    // The controller registered under T and tag, or nullptr.
    template <class T>
    T* find(const QString& tag = {}) const {
        return static_cast<T*>(findObject(typeid(T), tag));
    }
    template <class T>
    bool isRegistered(const QString& tag = {}) const {
        return findObject(typeid(T), tag) != nullptr;
    }
    // Drops the entry; a ScreenController still alive gets its close step.
    template <class T>
    void remove(const QString& tag = {}) {
        removeObject(typeid(T), tag);
    }
    void clear() { _entries.clear(); }

private:
    struct Entry {
        std::type_index type;
        QString tag;
        QPointer<QObject> object;
    };
    void putObject(std::type_index type, const QString& tag, QObject* object);
    QObject* findObject(std::type_index type, const QString& tag) const;
    void removeObject(std::type_index type, const QString& tag);
    std::vector<Entry> _entries;
};
