/*
 * Shows the user's picture and an arrow, and opens the user menu on a click. The picture address
 * and the open flag live in the controller, so refresh() can redraw from it at any time. Opening
 * flips the arrow through the controller, and the popup's closing flips it again, so the two calls
 * must stay paired.
 */
#include "pages/user/user_info_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "pages/user/user_info_controller.h"
#include "pages/user/user_popup_menu_item.h"
#include "theme/icon_font.h"
#include "widgets/avatar/user_avatar.h"
#include "widgets/popover/popover.h"

UserInfoView::UserInfoView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("userInfoView"));
    auto& registry = ControllerRegistry::instance();
    _controller = registry.find<UserInfoController>();
    // Only a controller created here is marked as owned, started and later removed. onReady()
    // waits for the event loop, by which time the refresh callback below is registered.
    if (!_controller) {
        _controller = new UserInfoController(this);
        _ownsController = true;
        registry.put<UserInfoController>(_controller);
        _controller->onInit();
        QTimer::singleShot(0, _controller, [c = _controller] { c->onReady(); });
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 20, 0);
    row->setSpacing(kGap);
    _avatar = userAvatar(_controller->avatarUrl, {}, kAvatarSize, this);
    _avatar->setCursor(Qt::PointingHandCursor);
    row->addWidget(_avatar);
    _arrow = new QLabel(this);
    _arrow->setObjectName(QStringLiteral("userInfoArrow"));
    _arrow->setFont(IconFont::font(kArrowSize));
    _arrow->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    row->addWidget(_arrow);
    _controller->registerRefresh(UserInfoController::kUserInfoView, this, [this] { refresh(); });
    refresh();
}

UserInfoView::~UserInfoView() {
    // A controller that was found rather than created stays registered, as does one that has since
    // taken this one's place.
    if (_ownsController && ControllerRegistry::instance().find<UserInfoController>() == _controller)
        ControllerRegistry::instance().remove<UserInfoController>();
}

UserPopupMenuItem* UserInfoView::popup() const { return _popup.data(); }

// The isValid() test matters on the first call: an empty address equals the unset property's empty
// text, yet the avatar must still be set once.
void UserInfoView::refresh() {
    // A new address only: setting it again would fetch the picture again.
    if (_avatar->property("shownUrl").toString() != _controller->avatarUrl || !_avatar->property("shownUrl").isValid()) {
        _avatar->setProperty("shownUrl", _controller->avatarUrl);
        _avatar->setAvatar(_controller->avatarUrl);
    }
    _arrow->setText(IconFont::glyph(_controller->isMenuOpen ? IconFont::dropArrowOpen : IconFont::dropArrowClosed));
}

// Accepting the left press makes this widget receive the release; other buttons pass on to the
// parent.
void UserInfoView::mousePressEvent(QMouseEvent* e) { e->setAccepted(e->button() == Qt::LeftButton); }

// Releasing outside the button cancels the click.
void UserInfoView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) openMenu();
}

void UserInfoView::openMenu() {
    _controller->updateArrow();
    PopoverRequest r;
    r.context = this;
    // Fits the menu exactly: header 88, gap 20 and six rows of 39 give 88 + 20 + 234 = 342.
    r.height = kPopupHeight;
    r.width = kPopupWidth;
    r.constraints = BoxConstraints{0, double(kPopupWidth), 0, double(kPopupHeight)};
    r.style.arrowHeight = 10;
    r.arrowDyOffset = 8;
    QPointer<UserInfoView> self(this);
    // The button may be gone when the body is built, so the item then gets null for both pointers.
    // The weak _popup makes popup() return null once the item is destroyed.
    r.bodyBuilder = [self]() -> QWidget* {
        auto* item = new UserPopupMenuItem(self, self ? self->_controller : nullptr);
        if (self) self->_popup = item;
        return item;
    };
    PopoverHandle h = showPopover(std::move(r));
    // Whatever closes the popup flips the arrow back.
    QPointer<UserInfoController> controller = _controller;
    h.then(_controller, [controller](const PopoverHandle::Result&) {
        if (controller) controller->updateArrow();
    });
}
