#include "pages/device/calibration/calibration_view.h"

#include <QWidget>

#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"

CalibrationView::CalibrationView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("MACHINE_CALIBRATION")), 600, 400, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent) {}
