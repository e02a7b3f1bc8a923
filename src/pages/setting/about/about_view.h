#pragma once
// The about dialog (its own work fills it in): for now the common dialog frame with its title.
#include "widgets/dialog_content/dialog_common_content_widget.h"

class AboutView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    explicit AboutView(QWidget* parent = nullptr);
};
