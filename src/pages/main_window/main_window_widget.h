#pragma once
// The main window screen (menus and tabs are built on top of this).
#include <QWidget>

class MainWindowController;

class MainWindowWidget : public QWidget {
    Q_OBJECT
public:
    explicit MainWindowWidget(MainWindowController* controller, QWidget* parent = nullptr);
};
