#pragma once
// The left tool bar: one row per tool of the list it is given, top to bottom in list order.
#include <QWidget>
#include <vector>

#include "core/event/event_enums.h"

class BasicToolBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit BasicToolBarWidget(std::vector<LeftToolBarAction> leftToolList, QWidget* parent = nullptr);

    const std::vector<LeftToolBarAction>& leftToolList() const { return _list; }
    // The label key of a tool.
    static QString labelKey(LeftToolBarAction action);

private:
    std::vector<LeftToolBarAction> _list;
};
