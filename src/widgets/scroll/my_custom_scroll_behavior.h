#pragma once
// Lets a press-and-drag with the mouse (as well as touch and pen) scroll a list, for the
// horizontal lists of the top tool bar and the material library.
#include <QAbstractScrollArea>

class MyCustomScrollBehavior {
public:
    static void apply(QAbstractScrollArea* area);
};
