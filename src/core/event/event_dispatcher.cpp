#include "core/event/event_dispatcher.h"

#include <typeinfo>

#include "core/application/application.h"

void EventDispatcher::dispatch(const UserInterfaceEvent& event) {
    Application* app = Application::instance();
    if (!app) return;
    const std::type_info& type = typeid(event);
    if (type == typeid(UserSessionEvent)) {
        const auto& e = static_cast<const UserSessionEvent&>(event);
        if (!e.session) return;
        e.session->reset();
        app->setSessionCategory(e.session);
        if (auto select = dynamic_cast<const SelectToolSession*>(e.session.get())) {
            if (PaintingBoard* board = app->paintingBoard()) board->selectProvider->setTarget(select->target, false);
        }
    }
}
