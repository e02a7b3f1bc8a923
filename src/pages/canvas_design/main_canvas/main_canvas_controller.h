#pragma once
// The canvas view's controller: paints the current design board, hands every pointer and gesture
// event to the current session's tool handler (after committing what was typed into the tool
// bars), and keeps the scroll bars and the board's pan in step in both directions.
#include <QCursor>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <map>
#include <optional>

#include "platform/event_bus.h"
#include "platform/screen_controller.h"
#include "widgets/board_input/board_pointer_input.h"

class ContextMenuOverlayState;
class DesignBoard;
class LayerHandler;
class QPainter;
class QScrollBar;

class MainCanvasController : public ScreenController, public BoardInputTarget {
    Q_OBJECT
public:
    static inline const QString kMainCanvasController = QStringLiteral("MainCanvasController");
    static inline const QString kMainPainter = QStringLiteral("MainPainter");
    static inline const QString kAxisX = QStringLiteral("AxisX");
    static inline const QString kAxisY = QStringLiteral("AxisY");
    static inline const QString kAxisHorizontal = QStringLiteral("AxisHorizontal");
    static inline const QString kAxisVertical = QStringLiteral("AxisVertical");
    // The board-layer width without a board layer: 10808 units at zoom 1.
    static constexpr double kDefaultAxisSpace = 10808;

    explicit MainCanvasController(QObject* parent = nullptr);

    void onReady() override;
    void onClose() override;

    // The board the canvas shows: the current design board, or nullptr.
    static DesignBoard* designBoard();
    // Length of the scroll bars' content: the board-layer width.
    double getAxisSpace() const;
    // Union of the selected layers' bounds; the empty rectangle when nothing is selected.
    QRectF getBoundsBySelectedLayers() const;
    // The board with the top tool bar's view style; nothing without a design board.
    void paint(QPainter& canvas, const QSizeF& size) const;
    // The board's paint covers the whole view: no background to clear under it.
    bool paintCoversView() const;
    std::optional<QCursor> getMouseHoverCursor() const;

    // ---- routing; the handler is looked up for every event ----
    // A press on the canvas: onPointerDown, then the right-click menu for the selection it left
    // (secondary button alone, not while drawing with the pen).
    void onCanvasPointerDown(const PointerEvent& event);
    void onBoardPointerDown(const PointerEvent& event) override { onCanvasPointerDown(event); }
    // Commits the tool bars' typed values, stores the press position, then calls the handler.
    void onPointerDown(const PointerEvent& event);
    void onPointerMove(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onPointerHover(const PointerEvent& event) override;
    // A pointer gone from the view rests nowhere on it.
    void onPointerExit() override { _restingPointer.reset(); }
    void onPointerPanZoomStart(const PointerPanZoomStartEvent& event) override;
    void onPointerPanZoomUpdate(const PointerPanZoomUpdateEvent& event) override;
    // A wheel signal goes through the shortcut table.
    void onPointerSignal(const PointerEvent& event) override;
    void onScaleStart(const ScaleStartDetails& details) override;
    void onScaleUpdate(const ScaleUpdateDetails& details) override;
    void onDoubleTapDown() override;

    // ---- where the view lies ----
    // The painted view's top-left corner in its window and its size, at each resize. When the
    // corner moves (the text bar comes or goes above the canvas), the current board's view moves
    // the other way as a scroll does, so the design stays where it is on the screen.
    void viewPlaced(const QPoint& topLeft, const QSize& size);

    // ---- scroll bars ----
    // The view's two bars: their moves pan the board while one is pressed.
    void attachScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
    // A press on either bar sets it, the release clears it.
    void setScrollbarDragging(bool dragging) { isScrollbarDragging = dragging; }
    // Board to bars: each bar's position becomes minus the board's left or top edge (not while a
    // bar is pressed).
    void _updateScrollController();

    bool isScrollbarDragging = false;
    QPointer<QScrollBar> horizontalScrollController;
    QPointer<QScrollBar> verticalScrollController;
    // The right-click menu's overlay, once the view has built it.
    QPointer<ContextMenuOverlayState> contextMenuKey;

    // Seam: the tool handler for an event (default: the application's, for the current session).
    std::function<LayerHandler*()> layerHandler;

private:
    void onDirty(const EventBus::Event& event);
    // What lies under a pointer at rest may have changed (the selection, the view): the hover is
    // taken again where it rests, before the canvas takes its cursor.
    void hoverAgain();
    // The design board when it is the current board, which the view's moves act on.
    static DesignBoard* shownBoard();
    void onScrolled(Qt::Orientation axis, int offset);

    EventSubscription subscription;
    // The view's corner at its last resize, and, for each board laid out, where the corner stood
    // when the board last showed through it: a board's view is laid relative to that corner.
    std::optional<QPoint> _viewCorner;
    std::map<QString, QPoint> _boardCorners;
    // Where the pointer rests on the view, hovering or let go; none while a press lasts.
    std::optional<QPointF> _restingPointer;
};
