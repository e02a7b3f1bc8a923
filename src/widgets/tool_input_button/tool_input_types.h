#pragma once
// The values a numeric property input reports to its owner.

// The step arrow pressed.
enum class ModifyType { up, down };

// The display mode of the view-mode chooser.
enum class ViewModeType { fill, outline };
