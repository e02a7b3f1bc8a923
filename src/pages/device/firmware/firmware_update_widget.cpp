#include "pages/device/firmware/firmware_update_widget.h"

#include <QWidget>

#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"

FirmwareUpdateWidget::FirmwareUpdateWidget(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("FIRMWARE_UPDATE")), 600, 400, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent) {}
