/*
 * Holds one application-wide guarded pointer to a window, which reads null once that window is
 * destroyed.
 */
#include "widgets/color_picker/root_key.h"

#include <QPointer>

namespace {
QPointer<QWidget>& slot() {
    static QPointer<QWidget> w;
    return w;
}
}  // namespace

void RootKey::set(QWidget* window) { slot() = window; }
QWidget* RootKey::get() { return slot().data(); }
