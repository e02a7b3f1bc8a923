#pragma once
// The toast and loading overlay: one transient message at a time. A toast (dark box, icon, one line
// of text) fades in near the top of the window, stays for its duration and fades out; the spinner
// sits in the middle until dismissed. The box floats above every screen and dialog of the
// application; presses outside the box reach what lies underneath, and nothing dims the screen.
// Main thread only.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

// The time source of the fades and the display timer; tests inject a manual one.
class EasyLoadingTicker {
public:
    virtual ~EasyLoadingTicker() = default;
    // A monotonic time in milliseconds.
    virtual qint64 nowMs() const = 0;
    // Calls `onTick` about once per frame until stop().
    virtual void start(std::function<void()> onTick) = 0;
    virtual void stop() = 0;
};

class EasyLoading {
public:
    using Completion = std::function<void()>;

    static constexpr int kDisplayDurationMs = 2000;
    static constexpr int kFadeDurationMs = 200;

    // What is shown.
    enum class Body { error, alarm, info, success, loading };

    // The spinner, until dismiss(). `shown` runs when the fade-in has finished.
    static void show(Completion shown = {});
    // Info toast (info icon) for `durationMs`, counted from the end of the fade-in.
    static void showToast(const QString& text, int durationMs = kDisplayDurationMs, Completion shown = {});
    // Error toast for two seconds.
    static void showError(const QString& text, Completion shown = {});
    // Warning toast (alarm icon) for two seconds.
    static void showInfo(const QString& text, Completion shown = {});
    // Confirmation toast for two seconds.
    static void showSuccess(const QString& text, Completion shown = {});
    // Cancels the display timer and removes the content, fading it out with `animation`, at once
    // without. `gone` runs when the content is gone (at once when nothing is shown).
    static void dismiss(bool animation = true, Completion gone = {});
    // Whether content is shown (fading in, visible or fading out).
    static bool isShow();

    // The toast text, "" for the spinner or nothing (tests and diagnostics).
    static QString currentText();
    // The toast text as its box draws it: whole unless the window is narrower than it.
    static QString shownText();
    static std::optional<Body> currentBody();
    // The fade value of the current content, 0 to 1; 0 when nothing is shown.
    static double currentOpacity();
    // The box being drawn, or nullptr.
    static QWidget* contentWidget();

    // Replaces the time source; nullptr restores the real one. Call it while nothing is shown.
    static void setTicker(std::unique_ptr<EasyLoadingTicker> ticker);

    // Makes the overlay the presenter of core's notices (UserNotice): each becomes a toast.
    static void presentUserNotices();
};

// The host: the application's navigator, with the overlay's box drawn above it and above every
// dialog of the application. The latest root made is the one that draws.
class EasyLoadingRoot : public QWidget {
    Q_OBJECT
public:
    explicit EasyLoadingRoot(QWidget* child, QWidget* parent = nullptr);
    ~EasyLoadingRoot() override;

    // Places the current box over this widget (called when it changes, moves or resizes).
    void relayoutContent();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void watchWindow();

    QPointer<QWidget> _child;
    QPointer<QWidget> _watchedWindow;
};
