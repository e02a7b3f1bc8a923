#pragma once
// The image conversion dialog's pages and tools (`ConversionType`, one of the shared enumerations);
// compared by identity only, never stored or sent. Carried in the dialog's options as a QVariant.
#include <QMetaType>

#include "theme/app_constants.h"

Q_DECLARE_METATYPE(ConversionType)
