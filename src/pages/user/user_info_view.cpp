#include "pages/user/user_info_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "foundation/manager/user_info_manager.h"
#include "widgets/avatar/user_avatar.h"

namespace {
QString avatarOf(const UserInfoManager& m) {
    if (!m.userInfo || !m.userInfo->avatarUrl) return QStringLiteral("default");
    return *m.userInfo->avatarUrl;
}
}  // namespace

UserInfoView::UserInfoView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("userInfoView"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 20, 0);
    row->setSpacing(4);
    _avatar = userAvatar(avatarOf(UserInfoManager::instance()), {}, kAvatarSize, this);
    row->addWidget(_avatar);
    row->addSpacing(12);  // the arrow is painted here
    UserInfoManager::instance().hooks.refreshUserMenu = [this](std::function<void()> done) {
        refresh();
        if (done) done();
    };
}

UserInfoView::~UserInfoView() { UserInfoManager::instance().hooks.refreshUserMenu = nullptr; }

void UserInfoView::refresh() { _avatar->setAvatar(avatarOf(UserInfoManager::instance())); }

void UserInfoView::paintEvent(QPaintEvent*) {
    // A small white arrow pointing down, right of the picture.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = _avatar->geometry().right() + 12, cy = height() / 2.0;
    QPainterPath arrow;
    arrow.moveTo(cx - 4, cy - 2);
    arrow.lineTo(cx + 4, cy - 2);
    arrow.lineTo(cx, cy + 3);
    arrow.closeSubpath();
    p.fillPath(arrow, Qt::white);
}
