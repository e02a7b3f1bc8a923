#pragma once
// What the cloud space's lists share: one of three states at a time, the loading animation, the
// empty placeholder (`emptyList`) or the keyed card grid, and the page controller they read.
#include <QPointer>
#include <QWidget>

#include "pages/space/space_component/space_grid.h"
#include "pages/space/space_new_controller.h"

class QStackedLayout;

class SpaceListView : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, empty, grid };

    explicit SpaceListView(SpaceNewController* controller, QWidget* parent = nullptr);

    SpaceGrid* grid() const { return _grid; }
    QWidget* loadingView() const { return _loading; }
    QWidget* emptyView() const { return _empty; }
    State state() const { return _state; }
    SpaceNewController* controller() const { return _controller; }

protected:
    void showState(State state);
    // Columns from the controller; the grid's scroll bar drives its paging.
    void syncGrid();

    QPointer<SpaceNewController> _controller;

private:
    QStackedLayout* _stack = nullptr;
    QWidget* _loading = nullptr;
    QWidget* _empty = nullptr;
    SpaceGrid* _grid = nullptr;
    State _state = State::loading;
};
