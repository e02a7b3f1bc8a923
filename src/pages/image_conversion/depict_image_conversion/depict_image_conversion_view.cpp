#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_view.h"

#include "pages/image_conversion/conversion_result_page.h"

DepictImageConversionView::DepictImageConversionView(const QList<QRgb>& colorList, const QByteArray& imageBytes,
                                                     const QByteArray& newImageBytes, std::function<void()> onImported,
                                                     QWidget* parent)
    : QWidget(parent), _colorList(colorList), _imageBytes(imageBytes), _newImageBytes(newImageBytes),
      _onImported(std::move(onImported)) {
    setObjectName(QStringLiteral("DepictImageConversionView"));
    ConversionResultPage::build(this, _newImageBytes, _imageBytes, ConversionType::depict);
}
