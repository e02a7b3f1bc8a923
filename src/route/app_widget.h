#pragma once
// The application frame: the route navigator inside the toast and loading host, the one
// `Application`, and the one way the application ends: every close request of the window comes
// here, asks for confirmation when a user is signed in, disconnects the machines and exits.
#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppNavigator;
class Preferences;

struct QuitSeams {
    // Ends the process with the status (preferences and log are flushed before it is called).
    std::function<void(int code)> exit;
    // Opens the quit dialog over `parent` without blocking; `answer(true)` is EXIT, false CANCEL.
    std::function<void(QWidget* parent, std::function<void(bool exit)> answer)> openQuitDialog;
    // Ends a running guided tour (the tour plugs in here).
    std::function<void()> dismissGuide;

    // The real process exit and the real quit dialog.
    static QuitSeams platform();
};

class AppWidget : public QWidget {
    Q_OBJECT
public:
    static const QStringList& supportedLocales();

    explicit AppWidget(QuitSeams seams, QWidget* parent = nullptr);
    ~AppWidget() override;

    // The window manager reports a close request.
    void onWindowClose();
    void showQuitDialog();
    // The operating system asks the application to end: allowed, without dialog or disconnect.
    void _handleExitRequest();

    bool quitDialogOpen() const { return _quitDialogOpen; }
    AppNavigator* navigator() const;
    QuitSeams& seams() { return _seams; }

    // The stored language's locale when it is one of the twelve, else en-US.
    static QLocale frameLocale();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void exitApp(int code);

    QuitSeams _seams;
    bool _quitDialogOpen = false;
    QPointer<AppNavigator> _navigator;
};
