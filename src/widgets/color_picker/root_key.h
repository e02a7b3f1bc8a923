#pragma once
// The window that wraps the whole application (the frame with its navigator, dialogs and
// overlays). Registered where the application frame is built; the eyedropper pictures the
// application through it.
#include <QWidget>

namespace RootKey {
void set(QWidget* window);
// Null when nothing is registered or the window is gone.
QWidget* get();
}  // namespace RootKey
