/*
 * Drops the pen's layers and drawing state on reset, and rejects key events while other keys are
 * held.
 */
#include "core/application/user_interface_session.h"

#include <Qt>

void PenToolSession::reset() {
    pathLayer.reset();
    previewLayer.reset();
    penState = DrawToolState();
}

bool PenToolSession::validate(const QSet<int>& pressedKeys) const {
    for (int key : pressedKeys) {
        if (key != Qt::Key_V) return false;
    }
    return true;
}
