/*
 * Stacks the canvas, inside its drop target, under a text sub bar that comes and goes with the
 * selection. The controller's refresh group leads to rebuild, which asks the controller whether
 * the bar should show and then adds or deletes it. Wheel events that reach this area are passed on
 * to the canvas painter.
 */
#include "pages/canvas_design/design_shell/design_board_widget.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "pages/canvas_design/design_shell/design_board_controller.h"
#include "pages/canvas_design/design_shell/design_divider.h"
#include "pages/canvas_design/desk_drop/desk_drop_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/guide/app_guide.h"

DesignBoardWidget::DesignBoardWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("designBoard"));
    _controller = new DesignBoardController(this);
    ControllerRegistry::instance().put(_controller.data());
    _controller->onInit();

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _canvas = new MainCanvasWidget();
    // The canvas is made without a parent; the drop widget's layout adopts it, so only the drop
    // widget joins the column.
    _drop = new DeskDropWidget(_canvas, this);
    _column->addWidget(_drop, 1);

    // Outside the layout: the panel keeps itself at the area's top-right corner, open or closed.
    _layerTree = new LayerTreeView(this);
    _layerTree->raise();
    GuideCard card;
    card.index = 3;
    card.cardPosition = TooltipPosition::right;
    card.cardTop = 120;
    card.cardRight = 310;
    card.cardHeight = 400;
    Showcase::put(AppGuide::layersGuideKey, _layerTree, card);

    _controller->registerRefresh(DesignBoardController::kDesignBoard, this, [this] { rebuild(); });
    rebuild();
}

DesignBoardController* DesignBoardWidget::controller() const { return _controller.data(); }
LayerSubToolBarWidget* DesignBoardWidget::subToolBar() const { return _subToolBar.data(); }

DesignBoardWidget::~DesignBoardWidget() {
    auto& registry = ControllerRegistry::instance();
    // The entry is removed only while it still names this widget's controller, so one registered
    // later by another board stays.
    if (_controller && registry.find<DesignBoardController>() == _controller) registry.remove<DesignBoardController>();
}

void DesignBoardWidget::rebuild() {
    const bool show = _controller->showTextToolBar();
    // The right side is true while a bar exists, so equal values mean nothing has to change and
    // repeated refreshes keep the same bar.
    if (show == !_subToolBar.isNull()) return;
    if (show) {
        _subToolBar = new LayerSubToolBarWidget(this);
        _subDivider = designDivider(Qt::Horizontal, this);
        _column->insertWidget(0, _subToolBar);
        _column->insertWidget(1, _subDivider);
        // A child created later lies above its older siblings, so the panel is raised again to
        // stay over the new bar.
        _layerTree->raise();
    } else {
        // Deleting takes the widgets out of the column and nulls both QPointers, which the check
        // at the top relies on next time.
        delete _subToolBar.data();
        delete _subDivider.data();
    }
}

void DesignBoardWidget::wheelEvent(QWheelEvent* e) {
    // The bars and rulers round the canvas have no use for the wheel: it scrolls the canvas. The
    // text sub bar comes where the canvas was, under a pointer at rest on what it was about to see.
    if (_layerTree->isVisible() && _layerTree->geometry().contains(e->position().toPoint()))
        return QWidget::wheelEvent(e);
    QWidget* painter = _canvas->canvas();
    // The painter expects its own coordinates: if it starts at (20, 45) in this area, a pointer at
    // (100, 100) becomes (80, 55).
    const QPointF at = painter->mapFrom(this, e->position());
    QWheelEvent forwarded(at, e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(), e->modifiers(),
                          e->phase(), e->inverted(), e->source(), e->pointingDevice());
    QApplication::sendEvent(painter, &forwarded);
    e->accept();
}
