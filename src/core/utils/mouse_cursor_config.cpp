/*
 * Fills a map from hover mode to cursor and answers lookups in it, while the frame action is
 * worked out from the mode alone. The table must be filled before cursorFor can return anything,
 * and Qt needs its GUI application object to exist by then.
 */
#include "core/utils/mouse_cursor_config.h"

#include <QPixmap>

void MouseCursorConfig::_initMouseHoverTable() {
    using M = MouseHoverMode;
    table[M::scaleTopCenter] = QCursor(Qt::SizeVerCursor);
    table[M::scaleBottomCenter] = QCursor(Qt::SizeVerCursor);
    table[M::scaleTopLeft] = QCursor(Qt::SizeFDiagCursor);
    table[M::scaleBottomRight] = QCursor(Qt::SizeFDiagCursor);
    table[M::scaleTopRight] = QCursor(Qt::SizeBDiagCursor);
    table[M::scaleBottomLeft] = QCursor(Qt::SizeBDiagCursor);
    table[M::scaleCenterLeft] = QCursor(Qt::SizeHorCursor);
    table[M::scaleCenterRight] = QCursor(Qt::SizeHorCursor);
    const QPixmap rotate(QStringLiteral(":/assets/images/material/rotate_icon.png"));
    // Without the image the rotate modes get no entry, so cursorFor reports them as absent instead
    // of returning a blank cursor.
    if (!rotate.isNull()) {
        for (M m : {M::rotateTopLeft, M::rotateTopRight, M::rotateBottomLeft, M::rotateBottomRight}) {
            table[m] = QCursor(rotate, 0, 0);
        }
    }
}

std::optional<SelectorAction> MouseCursorConfig::getSelectorAction(MouseHoverMode mode) {
    switch (mode) {
        case MouseHoverMode::none: return std::nullopt;
        case MouseHoverMode::rotateTopLeft:
        case MouseHoverMode::rotateTopRight:
        case MouseHoverMode::rotateBottomLeft:
        case MouseHoverMode::rotateBottomRight: return SelectorAction::rotate;
        // The scale handles all land here, and so would any new mode that is not listed above.
        default: return SelectorAction::scale;
    }
}

std::optional<QCursor> MouseCursorConfig::cursorFor(MouseHoverMode mode) const {
    auto it = table.find(mode);
    if (it == table.end()) return std::nullopt;
    return it->second;
}
