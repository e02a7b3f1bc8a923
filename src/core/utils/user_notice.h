#pragma once
// What core tells the user (the messages of its operations). Core only names the message; the UI
// layer installs the presenter that shows it (the toast overlay). Without a presenter a notice is
// only logged. Main thread only.
#include <QString>
#include <functional>

class UserNotice {
public:
    enum class Kind { info, success, warning, error };
    using Presenter = std::function<void(Kind kind, const QString& text)>;

    // Replaces the presenter; an empty one leaves the notices to the log.
    static void setPresenter(Presenter presenter);

    static void show(Kind kind, const QString& text);
    static void showError(const QString& text) { show(Kind::error, text); }

    // A hint (an info notice) shown for `durationMs` instead of the usual time; without a hint
    // presenter it goes to the presenter as an info notice.
    using HintPresenter = std::function<void(const QString& text, int durationMs)>;
    static void setHintPresenter(HintPresenter presenter);
    static void showHint(const QString& text, int durationMs);
};
