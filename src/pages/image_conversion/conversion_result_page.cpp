#include "pages/image_conversion/conversion_result_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/image_conversion/conversion_picture_box.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_controller.h"
#include "widgets/button/round_border_button.h"

void ConversionResultPage::build(QWidget* page, const QByteArray& shown, const QByteArray& backBytes, ConversionType tool) {
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(24, 16, 24, 16);
    auto* box = new ConversionPictureBox(shown, QSize(376, 452), page);
    box->setObjectName(QStringLiteral("resultPictureBox"));
    row->addWidget(box, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout();
    right->addStretch();
    auto* back = new RoundBorderButton([backBytes, tool] {
        if (auto* c = ControllerRegistry::instance().find<MainImageConversionController>())
            c->changeShowPage(backBytes, ConversionType::edit, tool);
    }, StringExt::localString(QStringLiteral("BACK")), 38, page);
    back->setObjectName(QStringLiteral("backButton"));
    back->setFixedWidth(180);
    right->addWidget(back, 0, Qt::AlignRight);
    row->addLayout(right);
}
