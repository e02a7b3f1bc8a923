#pragma once
// The shared body of the result pages while they are plain: the picture in the 376 x 452 box and
// BACK, which returns to the edit page for `tool` with the picture the page was given.
#include <QByteArray>
#include <QWidget>

#include "pages/image_conversion/conversion_type.h"

namespace ConversionResultPage {
void build(QWidget* page, const QByteArray& shown, const QByteArray& backBytes, ConversionType tool);
}
