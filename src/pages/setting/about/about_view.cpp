#include "pages/setting/about/about_view.h"

#include <QWidget>

#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"

AboutView::AboutView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("ABOUT_NORVEL_PENWICK")), 600, 400, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent) {}
