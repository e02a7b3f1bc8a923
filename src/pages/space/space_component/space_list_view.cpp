/*
 * Stacks the loading animation, the empty placeholder and the card grid so that one is visible at
 * a time, and ties the grid's scroll bar to the page controller. Derived lists fill the grid and
 * choose the state.
 */
#include "pages/space/space_component/space_list_view.h"

#include <QScrollBar>
#include <QStackedLayout>

#include "pages/space/space_component/space_common_widget.h"
#include "pages/space/space_new_controller.h"

SpaceListView::SpaceListView(SpaceNewController* controller, QWidget* parent) : QWidget(parent), _controller(controller) {
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    _loading = SpaceCommonWidget::loadingAnimation(this);
    _empty = SpaceCommonWidget::emptyList(this);
    _grid = new SpaceGrid(this);
    _stack->addWidget(_loading);
    _stack->addWidget(_empty);
    _stack->addWidget(_grid);
    if (_controller) _controller->attachScroll(_grid->verticalScrollBar());
    showState(State::loading);
}

void SpaceListView::showState(State state) {
    _state = state;
    _stack->setCurrentWidget(state == State::loading ? _loading : state == State::empty ? _empty : static_cast<QWidget*>(_grid));
}

void SpaceListView::syncGrid() {
    if (!_controller) return;
    _grid->setColumns(_controller->columnCount);
    // The controller holds one scroll bar at a time; attaching again only when it differs avoids
    // needless reconnecting on each rebuild.
    if (_controller->scrollController != _grid->verticalScrollBar()) _controller->attachScroll(_grid->verticalScrollBar());
}
