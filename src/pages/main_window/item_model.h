#pragma once
// One entry of a main-window menu.
#include <QString>
#include <optional>

#include "core/event/common_tool_action.h"

struct ItemModel {
    CommonToolAction action;
    QString title;                    // translated
    std::optional<QString> shortcut;  // "Ctrl + N"
    bool enabled = true;
};
