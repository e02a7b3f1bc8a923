#pragma once
// The toast and loading overlay: a toast (dark box, icon, one line of text) near the top of the
// window for a while, or a spinner in the middle until dismissed. It is drawn above every screen
// by `EasyLoadingRoot`; presses outside its box reach the screens underneath.
#include <QPointer>
#include <QString>
#include <QWidget>

class EasyLoading {
public:
    static constexpr int kDisplayDurationMs = 2000;

    // The spinner, until dismiss().
    static void show();
    // Info toast for `durationMs`.
    static void showToast(const QString& text, int durationMs = kDisplayDurationMs);
    // Error toast for two seconds.
    static void showError(const QString& text);
    static void dismiss(bool animation = true);
    static bool isShow();

    // What is shown: the toast text, "" for the spinner (tests and diagnostics).
    static QString currentText();
};

// The host: the application's navigator with the overlay layer above it.
class EasyLoadingRoot : public QWidget {
    Q_OBJECT
public:
    explicit EasyLoadingRoot(QWidget* child, QWidget* parent = nullptr);
    ~EasyLoadingRoot() override;

    // Places the current content (called when it changes and on resize).
    void relayoutContent();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QPointer<QWidget> _child;
};
