#pragma once
// The device-testing dialog (its own work fills it in): for now the common dialog frame with its title.
#include "widgets/dialog_content/dialog_common_content_widget.h"

class DeviceTestingView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    explicit DeviceTestingView(QWidget* parent = nullptr);
};
