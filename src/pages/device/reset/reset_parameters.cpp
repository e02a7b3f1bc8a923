#include "pages/device/reset/reset_parameters.h"

#include <QWidget>

#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"

ResetParameters::ResetParameters(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("RESET_MACHINE_PARAMETERS")), 600, 400, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent) {}
