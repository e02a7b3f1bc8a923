#pragma once
// The main window's body under its tab strip: the design workspace, the material library and the
// cloud space, chosen by the tab index (no swiping). While it lives it follows the application's
// state: back in the foreground it forgets the held keys, so a modifier held when the window lost
// the focus does not stay held.
#include <QStackedWidget>

class HardwareKeyboard;

class ExtractTabBarView : public QStackedWidget {
    Q_OBJECT
public:
    // The pages in tab order; `keyboard` null: the process's.
    ExtractTabBarView(QWidget* design, QWidget* material, QWidget* space, QWidget* parent = nullptr,
                      HardwareKeyboard* keyboard = nullptr);

    void didChangeAppLifecycleState(Qt::ApplicationState state);

private:
    HardwareKeyboard* _keyboard;
};
