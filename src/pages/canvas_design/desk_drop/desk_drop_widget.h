#pragma once
// The drop target around the canvas view: a file dropped from the desktop is imported onto the
// current board, an SVG as layers and a bitmap through the conversion dialog of the left tool bar.
#include <QStringList>
#include <QWidget>

#include "platform/screen_controller.h"

// Decides whether a drop is taken and hands its file to the shared local-file import.
class DeskDropController : public ScreenController {
    Q_OBJECT
public:
    static constexpr const char* kRefreshId = "DeskDropView";

    using ScreenController::ScreenController;

    // The full paths of one drop, in the drop's order. Only the last one counts, and only while the
    // main window holds the keyboard focus in a design session; the import finishes later.
    void onDragDone(const QStringList& paths);
    // The suffixes a dropped path may end in, compared case-sensitively.
    static bool acceptsPath(const QString& path);
};

class DeskDropWidget : public QWidget {
    Q_OBJECT
public:
    DeskDropWidget(QWidget* child, QWidget* parent = nullptr);
    ~DeskDropWidget() override;

    QWidget* child() const { return _child; }
    DeskDropController* controller() const { return _controller; }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    QWidget* _child;
    DeskDropController* _controller = nullptr;
    bool _ownsController = false;
};
