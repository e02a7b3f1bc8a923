#include "pages/image_conversion/contours_image_conversion/contours_image_conversion_view.h"

#include "pages/image_conversion/conversion_result_page.h"

ContoursImageConversionView::ContoursImageConversionView(const QByteArray& imageBytes, const QByteArray& newImageBytes,
                                                         const QByteArray& lastImageBytes, std::function<void()> onImported,
                                                         QWidget* parent)
    : QWidget(parent), _imageBytes(imageBytes), _newImageBytes(newImageBytes), _lastImageBytes(lastImageBytes),
      _onImported(std::move(onImported)) {
    setObjectName(QStringLiteral("ContoursImageConversionView"));
    ConversionResultPage::build(this, _newImageBytes, _imageBytes, ConversionType::contours);
}
