#pragma once
// The board tab bar's controller: the design boards in registry order and the three board
// commands. It rebuilds the bar on a board change (exactly DesignEditDirtyEvent) and on a change
// of language (the labels).
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/event_bus.h"
#include "platform/screen_controller.h"

class DesignBoard;
class UserInterfaceEvent;

class CanvasNavigationBarController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kRefreshId = QStringLiteral("CanvasNavigationBarController");

    using ScreenController::ScreenController;

    void onInit() override;
    void onClose() override;

    std::vector<DesignBoard*> items() const;
    // "CANVAS" translated, a blank and the position counted from 1.
    static QString label(int index);

    void onNavigationAction(const QString& id);
    void onDeleteAtion(const QString& id);
    void onAddAtion();

private:
    static void dispatch(const UserInterfaceEvent& event);
    EventSubscription subscription;
    EventSubscription languageSubscription;
};
