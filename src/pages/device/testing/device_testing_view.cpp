#include "pages/device/testing/device_testing_view.h"

#include <QWidget>

#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"

DeviceTestingView::DeviceTestingView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("NEW_DEVICE_TEST")), 600, 400, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent) {}
