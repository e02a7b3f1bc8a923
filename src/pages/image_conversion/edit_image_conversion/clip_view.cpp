#include "pages/image_conversion/edit_image_conversion/clip_view.h"

#include <QVBoxLayout>

#include "pages/image_conversion/conversion_picture_box.h"

ClipPage::ClipPage(const QByteArray& bytes, double, bool, double, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ClipPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ConversionPictureBox(bytes, QSize(376, 452), this));
}
