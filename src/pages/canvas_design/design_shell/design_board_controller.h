#pragma once
// The board area's controller: whether the text sub bar shows, and its one refresh group.
#include <QString>

#include "platform/event_bus.h"
#include "platform/screen_controller.h"

class DirtyEvent;

class DesignBoardController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kDesignBoard = QStringLiteral("DesignBoardController");

    using ScreenController::ScreenController;

    void onInit() override;
    void onClose() override;

    // The current board's last selected layer is a text layer.
    bool showTextToolBar() const;

private:
    void onDirtyEvent(const DirtyEvent& event);

    EventSubscription _subscription;
};
