/*
 * Registers the area's viewport, the widget that receives the input, with QScroller; null is
 * ignored.
 */
#include "widgets/scroll/my_custom_scroll_behavior.h"

#include <QScroller>

void MyCustomScrollBehavior::apply(QAbstractScrollArea* area) {
    if (!area) return;
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
}
