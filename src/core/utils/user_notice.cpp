#include "core/utils/user_notice.h"

#include "foundation/log/log.h"

namespace {
UserNotice::Presenter& presenter() {
    static UserNotice::Presenter p;
    return p;
}
}  // namespace

void UserNotice::setPresenter(Presenter p) { presenter() = std::move(p); }

void UserNotice::show(Kind kind, const QString& text) {
    if (const Presenter& p = presenter()) p(kind, text);
    else Log::d(QStringLiteral("UserNotice"), text);
}
