#include "pages/device/test/device_test_view.h"

#include "pages/page_placeholder.h"

DeviceTestView::DeviceTestView(DeviceTestController*, QWidget* parent) : QWidget(parent) { buildPagePlaceholder(this, QStringLiteral("DEVICE_TEST")); }
