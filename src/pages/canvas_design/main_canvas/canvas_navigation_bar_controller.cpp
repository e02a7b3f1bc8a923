/*
 * Feeds the board tabs and turns clicks on them into events. Board and language events both end in
 * an update of one refresh id, on which the bar reads items() and label() again. The commands
 * change no board here: they dispatch an event carrying at most a board id.
 */
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_controller.h"

#include <typeinfo>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/painting_board/design_board.h"
#include "localization/i18n_event.h"
#include "localization/string_ext.h"

void CanvasNavigationBarController::onInit() {
    subscription = eventBus().on<DesignEditDirtyEvent>([this](const std::shared_ptr<const DesignEditDirtyEvent>& e) {
        // Compares the exact dynamic type, so an event of a derived class causes no rebuild.
        if (typeid(*e) == typeid(DesignEditDirtyEvent)) update({kRefreshId});
    });
    languageSubscription =
        eventBus().on<LocaleChangeEvent>([this](const std::shared_ptr<const LocaleChangeEvent>&) { update({kRefreshId}); });
}

void CanvasNavigationBarController::onClose() {
    // Both handlers capture this, so they must be cancelled before the controller goes.
    subscription.cancel();
    languageSubscription.cancel();
}

std::vector<DesignBoard*> CanvasNavigationBarController::items() const {
    Application* app = Application::instance();
    // Without an application the list is empty and the bar shows no tabs.
    return app ? app->getTypeBoards<DesignBoard>() : std::vector<DesignBoard*>{};
}

QString CanvasNavigationBarController::label(int index) {
    return StringExt::localString(QStringLiteral("CANVAS")) + QLatin1Char(' ') + QString::number(index + 1);
}

void CanvasNavigationBarController::dispatch(const UserInterfaceEvent& event) {
    Application* app = Application::instance();
    EventDispatcher::dispatch(event, app ? app->context() : nullptr);
}

void CanvasNavigationBarController::onNavigationAction(const QString& id) { dispatch(ChangeCanvasBoardEvent(id)); }

void CanvasNavigationBarController::onDeleteAtion(const QString& id) { dispatch(DeleteCanvasBoardEvent(id)); }

void CanvasNavigationBarController::onAddAtion() { dispatch(CreateCanvasBoardEvent()); }
