#pragma once
// A choice of a tool-bar input: its value and its translated label.
#include <QString>

#include "widgets/tool_input_button/tool_input_types.h"

struct ToolInputButtonEntity {
    ViewModeType value = ViewModeType::fill;
    QString label;
};
