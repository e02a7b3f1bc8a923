#include "pages/material/material_new_widget.h"

#include "pages/page_placeholder.h"

MaterialNewWidget::MaterialNewWidget(MaterialNewController*, QWidget* parent) : QWidget(parent) { buildPagePlaceholder(this, QStringLiteral("MATERIAL_LIBRARY")); }
