/*
 * Routes each notice to an installed callback, or to a fallback when none is set: hints fall back
 * to the plain presenter and plain notices to the log.
 */
#include "core/utils/user_notice.h"

#include "foundation/log/log.h"

namespace {
UserNotice::Presenter& presenter() {
    static UserNotice::Presenter p;
    return p;
}
UserNotice::HintPresenter& hintPresenter() {
    static UserNotice::HintPresenter p;
    return p;
}
}  // namespace

void UserNotice::setPresenter(Presenter p) { presenter() = std::move(p); }

void UserNotice::show(Kind kind, const QString& text) {
    if (const Presenter& p = presenter()) p(kind, text);
    else Log::d(QStringLiteral("UserNotice"), text);
}

void UserNotice::setHintPresenter(HintPresenter p) { hintPresenter() = std::move(p); }

void UserNotice::showHint(const QString& text, int durationMs) {
    // The duration is dropped on this path, since a plain presenter takes none.
    if (const HintPresenter& p = hintPresenter()) p(text, durationMs);
    else show(Kind::info, text);
}
