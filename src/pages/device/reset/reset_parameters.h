#pragma once
// The machine parameter reset dialog (its own work fills it in): for now the common dialog frame with its title.
#include "widgets/dialog_content/dialog_common_content_widget.h"

class ResetParameters : public DialogCommonContentWidget {
    Q_OBJECT
public:
    explicit ResetParameters(QWidget* parent = nullptr);
};
