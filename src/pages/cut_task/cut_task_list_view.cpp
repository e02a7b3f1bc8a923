/*
 * Builds the production-task dialog on the shared dialog content with an empty body; its close
 * callback pops the route it sits in.
 */
#include "pages/cut_task/cut_task_list_view.h"

#include <QWidget>

#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"

CutTaskListView::CutTaskListView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("PRODUCTION_TASK")), 600, 400, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent) {}
