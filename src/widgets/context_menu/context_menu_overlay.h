#pragma once
// The overlay that wraps the canvas stack and shows the canvas's right-click menu at the last
// press. The page that builds it hands it the menu (the design page: its MouseClickMenuWidget),
// since the kit sits below the pages. While the menu is up, a layer over the whole overlay takes every press, so the canvas
// sees none of them, and a tap, a drag start or a secondary press closes the menu. The menu stays
// invisible until its size is known, so no frame shows it at a wrong place.
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>

struct PointerPress;

// Lays out to its child's size and reports each new size once the frame that laid it out is drawn.
class MeasuredSizeWidget : public QWidget {
    Q_OBJECT
public:
    MeasuredSizeWidget(std::function<void(QSize)> onChange, QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return _child; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    std::function<void(QSize)> _onChange;
    QPointer<QWidget> _child;
    std::optional<QSize> _reported;
};

class ContextMenuOverlayState;
using ContextMenuOverlay = ContextMenuOverlayState;

class ContextMenuOverlayState : public QWidget {
    Q_OBJECT
public:
    using MenuBuilder = std::function<QWidget*()>;

    ContextMenuOverlayState(QWidget* child, MenuBuilder menu, QWidget* parent = nullptr);

    // The nearest overlay above the widget; throws std::logic_error when there is none.
    static ContextMenuOverlayState* of(const QWidget* widget);

    // Opens a new right-click menu (measured first, then shown). Not QWidget::show: the overlay
    // itself is shown with setVisible.
    void show();
    // Closes the menu.
    void hide();

    QWidget* child() const { return _child; }
    // The menu shown, none while closed.
    QWidget* currentMenu() const { return _menu; }
    // Whether the menu is drawn (its size is known).
    bool menuVisible() const;
    QSize menuSize() const { return _menuSize; }
    QPointF pointerPosition() const { return _pointer; }
    // The menu's top-left for a press at P, a menu of size M in an overlay of size S.
    static QPointF menuPosition(QPointF p, QSizeF m, QSizeF s);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class ContextMenuBarrier;
    void onPress(const PointerPress& press);
    void place();

    QWidget* _child;
    MenuBuilder _menuBuilder;
    QPointer<QWidget> _barrier;
    QPointer<MeasuredSizeWidget> _measured;
    QPointer<QWidget> _menu;
    std::optional<QSize> _overlaySize;
    QSize _menuSize;
    QPointF _pointer;
};
