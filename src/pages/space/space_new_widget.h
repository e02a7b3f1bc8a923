#pragma once
// The cloud space page (its screens come later; today a placeholder over the controller).
#include <QWidget>

#include "pages/space/space_new_controller.h"

class SpaceNewWidget : public QWidget {
    Q_OBJECT
public:
    explicit SpaceNewWidget(SpaceNewController* controller, QWidget* parent = nullptr);
};
