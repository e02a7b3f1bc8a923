#pragma once
// The operating-system window of the application and its manager: close prevention (a close
// request becomes the `windowClose` signal instead of closing), size, minimum size, show, focus,
// centre and maximise. `AppWindow` also feeds the pressed-key set, and empties it when a dialog or
// popup comes or goes.
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QSize>

class HardwareKeyboard;

class WindowManager : public QObject {
    Q_OBJECT
public:
    static WindowManager& instance();

    void ensureInitialized() { _initialized = true; }
    bool isInitialized() const { return _initialized; }

    void setPreventClose(bool on) { _preventClose = on; }
    bool isPreventClose() const { return _preventClose; }

    // The window the operations act on (the application window registers itself).
    void attach(QWidget* window) { _window = window; }
    QWidget* window() const { return _window; }

    void setMinimumSize(const QSize& s);
    void setSize(const QSize& s);
    void center();
    void show();
    void focus();
    void maximize();
    bool isMaximized() const;
    void setResizable(bool on);
    // The operating system's own title bar (undoes a frameless start).
    void setNormalTitleBar();
    // No title bar and no frame (the launch window).
    void setHiddenTitleBar();

    // Asks the window to close, as its close button does (the File menu's EXIT and Ctrl+Q).
    void close();

    // Called by the window on a close request: answers whether it may close now.
    bool requestClose();
    // After the operating system has asked the application to end, closing is no longer prevented.
    void allowCloseForSystemExit() { _systemExit = true; }

signals:
    void windowClose();
    void windowResize();

private:
    bool _initialized = false;
    bool _preventClose = false;
    bool _systemExit = false;
    QPointer<QWidget> _window;
};

// The application's top-level window.
class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit AppWindow(WindowManager& manager, HardwareKeyboard& keyboard, QWidget* parent = nullptr);
    ~AppWindow() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The key event goes to this window (not to a dialog, picker or popup of its own).
    bool isOwnKeyEvent(QObject* receiver) const;
    // A window that takes the keyboard from this one while it shows: modal, or a popup.
    bool takesKeyboard(QObject* watched) const;

    WindowManager& _manager;
    HardwareKeyboard& _keyboard;
};
