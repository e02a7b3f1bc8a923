#pragma once
// The material library page (its own work fills it in). It registers the home controller it is
// given for as long as it lives, so the all-materials controller and the dialogs find it.
#include <QPointer>
#include <QWidget>

#include "pages/material/material_new_controller.h"

class MaterialNewWidget : public QWidget {
    Q_OBJECT
public:
    explicit MaterialNewWidget(MaterialNewController* controller, QWidget* parent = nullptr);
    ~MaterialNewWidget() override;

private:
    QPointer<MaterialNewController> _controller;
};
