#pragma once
// The drop target around the canvas view: files dropped from the desktop are imported onto the
// current board.
#include <QWidget>

class DeskDropWidget : public QWidget {
    Q_OBJECT
public:
    DeskDropWidget(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }

private:
    QWidget* _child;
};
