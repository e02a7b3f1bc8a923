#include "pages/main_window/main_window_widget.h"

#include "pages/main_window/main_window_controller.h"
#include "pages/page_placeholder.h"

MainWindowWidget::MainWindowWidget(MainWindowController*, QWidget* parent) : QWidget(parent) {
    buildPagePlaceholder(this, QStringLiteral("CANVAS"));
}
