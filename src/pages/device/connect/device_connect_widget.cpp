#include "pages/device/connect/device_connect_widget.h"

#include <QWidget>

#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"

DeviceConnectWidget::DeviceConnectWidget(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("DEVICE_CONNECTION")), 600, 400, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent) {}
