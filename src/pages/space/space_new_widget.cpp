#include "pages/space/space_new_widget.h"

#include "pages/page_placeholder.h"

SpaceNewWidget::SpaceNewWidget(SpaceNewController*, QWidget* parent) : QWidget(parent) { buildPagePlaceholder(this, QStringLiteral("MY_SPACE")); }
