#pragma once
// The machine search and connection dialog (its own work fills it in): for now the common dialog frame with its title.
#include "widgets/dialog_content/dialog_common_content_widget.h"

class DeviceConnectWidget : public DialogCommonContentWidget {
    Q_OBJECT
public:
    explicit DeviceConnectWidget(QWidget* parent = nullptr);
};
