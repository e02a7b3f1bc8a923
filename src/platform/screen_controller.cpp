/*
 * Keeps a flat list of weak QObject pointers keyed by exact type and tag, which the typed
 * templates in the header search one entry at a time.
 */
#include "platform/screen_controller.h"

ControllerRegistry& ControllerRegistry::instance() {
    static ControllerRegistry registry;
    return registry;
}

void ControllerRegistry::putObject(std::type_index type, const QString& tag, QObject* object) {
    for (auto& e : _entries) {
        if (e.type == type && e.tag == tag) {
            e.object = object;
            return;
        }
    }
    _entries.push_back({type, tag, object});
}

QObject* ControllerRegistry::findObject(std::type_index type, const QString& tag) const {
    for (const auto& e : _entries) {
        if (e.type == type && e.tag == tag) return e.object.data();
    }
    return nullptr;
}

void ControllerRegistry::removeObject(std::type_index type, const QString& tag) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->type != type || it->tag != tag) continue;
        QPointer<QObject> object = it->object;
        // The entry goes before onClose runs, so a close step that searches or changes the
        // registry no longer finds itself and cannot invalidate the iterator.
        _entries.erase(it);
        if (auto* controller = qobject_cast<ScreenController*>(object.data())) controller->onClose();
        return;
    }
}
