#pragma once
// The output page's controller: what belongs to one visit of the page (the colour groups, whether a
// group is selected, the work mode, the scroll bars), the board painting and the pointer routing to
// the current tool handler. All settings live in OutputProvider. Shown pages find it by this type;
// the output state finds it by its core side, OutputPageController: `show` registers both, `close`
// removes both (and runs the close step).
#include <QCursor>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <functional>
#include <optional>

#include "core/provider/cut_task_tree_entity.h"
#include "core/provider/output_page_controller.h"
#include "platform/event_bus.h"
#include "widgets/board_input/board_pointer_input.h"

class LayerHandler;
class OutputBoard;
class OutputProvider;
class QPainter;
class QScrollBar;

class OutputConfigController : public OutputPageController, public BoardInputTarget {
    Q_OBJECT
public:
    static inline const QString kMainPainter = QStringLiteral("main_painter");
    static inline const QString kAxisHorizontal = QStringLiteral("AxisHorizontal");
    static inline const QString kAxisVertical = QStringLiteral("AxisVertical");
    static constexpr double kDefaultAxisSpace = 10808;

    explicit OutputConfigController(QObject* parent = nullptr);

    bool isCutting() const { return workMode == OutputWorkMode::cutting; }
    OutputWorkMode outputWorkMode() const { return workMode; }

    void show(ControllerRegistry& registry = ControllerRegistry::instance()) {
        registry.put<OutputConfigController>(this);
        registry.put<OutputPageController>(this);
    }
    // The core entry is emptied rather than removed, so the close step runs once.
    void close(ControllerRegistry& registry = ControllerRegistry::instance()) {
        registry.put<OutputPageController>(nullptr);
        registry.remove<OutputConfigController>();
    }

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // ---- page state ----
    void getHasSelectedLayer(bool value);
    void onChangeCutMatSize();
    void updateOutputWorkMode(OutputWorkMode mode);
    void addToCutTaskList();
    // Deletes the output board (only ever that one) and returns to the design session.
    void onCancel();
    // ADD_TO_TASK is live: a group is selected and a machine chosen.
    bool addToTaskEnabled() const;
    // The colour-group list and its steps are on the page: a machine is connected, and in the
    // cutting work mode a cut mode is chosen (and for print then cut, the print is done).
    bool colorGroupsShown() const;
    // A list that leaves the page takes its rows with it: nothing stays selected, on the page or on
    // the board.
    void pageStateChanged() override;

    // ---- the board ----
    static OutputBoard* outputBoard();
    double getAxisSpace() const;
    void paint(QPainter& canvas, const QSizeF& size) const;
    std::optional<QCursor> getMouseHoverCursor() const;
    void onCustomPainterLayoutBuild(const QSizeF&) {}

    // ---- routing; the handler is looked up for every event ----
    void onPointerDown(const PointerEvent& event);
    void onBoardPointerDown(const PointerEvent& event) override { onPointerDown(event); }
    void onPointerMove(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onPointerHover(const PointerEvent& event) override;
    void onPointerPanZoomStart(const PointerPanZoomStartEvent& event) override;
    void onPointerPanZoomUpdate(const PointerPanZoomUpdateEvent& event) override;
    void onPointerSignal(const PointerEvent& event) override;
    void onScaleStart(const ScaleStartDetails& details) override;
    void onScaleUpdate(const ScaleUpdateDetails& details) override;
    void onDoubleTapDown() override;

    // ---- scroll bars ----
    void attachScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
    void setScrollBarDragging(bool dragging) { isScrollBarDragging = dragging; }
    // Board to bars: each bar jumps to minus the board's left or top edge (not while one is pressed).
    void _updateScrollController();

    bool hasSelectedLayer = false;
    QList<CutTaskPtr> colorGroups;
    bool isScrollBarDragging = false;
    QPointer<QScrollBar> horizontalScrollController;
    QPointer<QScrollBar> verticalScrollController;
    EventSubscription subscription;

    // Seams: the tool handler for an event, and how the task list is shown (default: a kit dialog
    // over `dialogContext` that a press outside does not close).
    std::function<LayerHandler*()> layerHandler;
    std::function<void(const std::optional<QString>& deviceId)> showTaskList;
    QPointer<QWidget> dialogContext;

private:
    void colorGroupsHidden();
    OutputProvider* hub() const;
    void onDirty(const EventBus::Event& event);
    void onScrolled(Qt::Orientation axis, int offset);
    void readyStep();

    // The list was on the page when its state last changed.
    bool _colorGroupsShown = false;
};
