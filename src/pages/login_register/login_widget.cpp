#include "pages/login_register/login_widget.h"

#include "pages/page_placeholder.h"

LoginWidget::LoginWidget(LoginController*, QWidget* parent) : QWidget(parent) { buildPagePlaceholder(this, QStringLiteral("LOGIN")); }
