#include "pages/image_conversion/edit_image_conversion/eraser_view.h"

#include <QVBoxLayout>

#include "pages/image_conversion/conversion_picture_box.h"

EraserPage::EraserPage(const QByteArray& bytes, int, int, int, double, bool, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EraserPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ConversionPictureBox(bytes, QSize(376, 452), this));
}
