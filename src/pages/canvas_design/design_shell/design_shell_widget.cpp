/*
 * Builds the design page by putting its layers into one grid cell, where they overlap. The
 * constructor creates and registers the controller first, because the children and the first fill
 * of the zoom control read from it. Later refreshes come back from the controller to rebuildZoom
 * and rebuildOutput, which read its state afresh. The first show event starts the controller's
 * ready step, which loads the cached designs.
 */
#include "pages/canvas_design/design_shell/design_shell_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_widget.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/design_shell/design_divider.h"
#include "pages/canvas_design/design_shell/design_shell_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/guide/app_guide.h"
#include "widgets/zoom_action_button.h"

DesignShellWidget::DesignShellWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("designShell"));
    _controller = new DesignShellController(this);
    ControllerRegistry::instance().put(_controller.data());
    _controller->onInit();
    DesignShellController* c = _controller;

    _stack = new QGridLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    _stack->setSpacing(0);

    _anchor = new QWidget(this);
    _anchor->setObjectName(QStringLiteral("canvasGuideAnchor"));
    _anchor->setFixedSize(0, 0);
    // Centred with no size, the anchor gives the guide a point in the middle of the page without
    // covering anything.
    _stack->addWidget(_anchor, 0, 0, Qt::AlignCenter);
    GuideCard anchorCard;
    anchorCard.index = 2;
    anchorCard.cardBottom = 300;
    anchorCard.cardHeight = 400;
    Showcase::put(AppGuide::canvasGuideKey, _anchor, anchorCard);

    auto* mainRow = new QWidget(this);
    mainRow->setObjectName(QStringLiteral("designMainRow"));
    auto* row = new QHBoxLayout(mainRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _leftColumn = new QWidget(mainRow);
    _leftColumn->setObjectName(QStringLiteral("leftToolColumn"));
    _leftColumn->setFixedWidth(kLeftColumnWidth);
    _leftColumn->setAutoFillBackground(true);
    QPalette white = _leftColumn->palette();
    white.setColor(QPalette::Window, Qt::white);
    _leftColumn->setPalette(white);
    auto* leftLayout = new QVBoxLayout(_leftColumn);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    _leftToolBar = new BasicToolBarWidget(c->leftToolList, _leftColumn);
    leftLayout->addWidget(_leftToolBar);
    row->addWidget(_leftColumn);
    GuideCard leftCard;
    leftCard.index = 1;
    leftCard.cardPosition = TooltipPosition::right;
    leftCard.cardTop = 130;
    leftCard.cardLeft = 80;
    leftCard.cardHeight = 400;
    Showcase::put(AppGuide::leftSidebarGuideKey, _leftColumn, leftCard);

    row->addWidget(designDivider(Qt::Vertical, mainRow));
    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    // The returned future is not kept; MAKE carries on through its own continuation on the
    // controller.
    _topToolBar = new LayerToolBarWidget([c] { c->onLayerMakePressed(); }, mainRow);
    right->addWidget(_topToolBar);
    right->addWidget(designDivider(Qt::Horizontal, mainRow));
    _board = new DesignBoardWidget(mainRow);
    right->addWidget(_board, 1);
    row->addLayout(right, 1);
    // This is the anchor's cell too, so the row fills the page over it instead of sitting beside
    // it.
    _stack->addWidget(mainRow, 0, 0);

    // The zoom control floats over the canvas's lower left; the layout around it takes no input.
    auto* zoomLayer = new QHBoxLayout();
    // The margins count from the page's edge: 140 less the 70-px column and the 1-px divider
    // leaves 69 px between the divider and the control.
    zoomLayer->setContentsMargins(kZoomLeft, 0, 0, kZoomBottom);
    // Made with empty parameters, which rebuildZoom fills in below before the page is first shown.
    _zoom = new ZoomActionButton({}, this);
    zoomLayer->addWidget(_zoom, 0, Qt::AlignLeft | Qt::AlignBottom);
    zoomLayer->addStretch(1);
    _stack->addLayout(zoomLayer, 0, 0);
    rebuildZoom();

    // This group only schedules a repaint of the page; no child is rebuilt.
    _controller->registerRefresh(DesignShellController::kDesignView, this, [this] { update(); });
    _controller->registerRefresh(DesignShellController::kZoomValueView, _zoom, [this] { rebuildZoom(); });
    _controller->registerRefresh(DesignShellController::kOutputConfigView, this, [this] { rebuildOutput(); });
    rebuildOutput();
}

DesignShellController* DesignShellWidget::controller() const { return _controller.data(); }
OutputConfigView* DesignShellWidget::outputOverlay() const { return _output.data(); }

DesignShellWidget::~DesignShellWidget() {
    auto& registry = ControllerRegistry::instance();
    // Another page may have registered its own controller since, and that entry must stay.
    if (_controller && registry.find<DesignShellController>() == _controller) registry.remove<DesignShellController>();
}

void DesignShellWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Show events come again whenever the page returns to view; the flag keeps the cached designs
    // from being added twice.
    if (_ready) return;
    _ready = true;
    // After the first frame, as a route's ready step.
    QTimer::singleShot(0, _controller.data(), [c = _controller] {
        if (c) c->onReady();
    });
}

void DesignShellWidget::rebuildZoom() {
    DesignShellController* c = _controller;
    ZoomActionButton::Params p;
    p.value = c->getBoardZoomRatio();
    p.zoomInEnable = c->zoomActionEnable(ZoomAction::zoomIn);
    p.zoomOutEnable = c->zoomActionEnable(ZoomAction::zoomOut);
    p.onPressed = [c](ZoomAction action) { c->onZoomAction(action); };
    p.onReset = [c] { c->onResetBoardZoomRatio(); };
    _zoom->setParams(std::move(p));
}

void DesignShellWidget::rebuildOutput() {
    const bool show = _controller->isOutputSession();
    // Equal values mean the overlay already matches the session, so an open output page is not
    // replaced by a refresh.
    if (show == !_output.isNull()) return;
    if (show) {
        _output = new OutputConfigView(this);
        _stack->addWidget(_output, 0, 0);
        // Puts the output page above the zoom control and the main row, which share its cell.
        _output->raise();
        // A child created after its parent is on screen starts hidden, so it is shown explicitly.
        _output->show();
    } else {
        _output->hide();
        // Deletion waits for the event loop, so a call that began inside the overlay can still
        // return through it.
        _output->deleteLater();
        // The QPointer would clear itself only at the actual deletion; until then a rebuild would
        // take the old overlay for a live one.
        _output = nullptr;
    }
}
