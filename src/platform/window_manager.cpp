#include "platform/window_manager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>
#include <QScreen>
#include <QTimer>

#include "platform/hardware_keyboard.h"

WindowManager& WindowManager::instance() {
    static WindowManager* m = new WindowManager();  // lives until the process ends
    return *m;
}

void WindowManager::setMinimumSize(const QSize& s) {
    if (_window) _window->setMinimumSize(s);
}

void WindowManager::setSize(const QSize& s) {
    if (_window) _window->resize(s);
}

void WindowManager::center() {
    if (!_window) return;
    QScreen* screen = _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect r = _window->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    _window->move(r.topLeft());
}

void WindowManager::show() {
    if (_window) _window->show();
}

void WindowManager::focus() {
    if (!_window) return;
    _window->raise();
    _window->activateWindow();
}

void WindowManager::maximize() {
    if (!_window || _window->isMaximized()) return;
    _window->showMaximized();
    // Without a desktop window manager (a bare X server) nobody maximises: fill the screen ourselves.
    QTimer::singleShot(300, _window, [w = _window] {
        QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        if (!w || !screen) return;
        const QRect avail = screen->availableGeometry();
        if (w->frameGeometry().width() < avail.width() * 9 / 10) w->setGeometry(avail);
    });
}

bool WindowManager::isMaximized() const { return _window && _window->isMaximized(); }

void WindowManager::setResizable(bool on) {
    if (!_window) return;
    if (on) {
        _window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        _window->setFixedSize(_window->size());
    }
}

void WindowManager::setNormalTitleBar() {
    if (!_window || !(_window->windowFlags() & Qt::FramelessWindowHint)) return;
    _window->setWindowFlag(Qt::FramelessWindowHint, false);
}

void WindowManager::setHiddenTitleBar() {
    if (!_window || (_window->windowFlags() & Qt::FramelessWindowHint)) return;
    const bool shown = _window->isVisible();
    _window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (shown) _window->show();  // changing the flags hides a shown window
}

void WindowManager::close() {
    if (_window) _window->close();
}

bool WindowManager::requestClose() {
    if (!_preventClose || _systemExit) return true;
    emit windowClose();
    return false;
}

AppWindow::AppWindow(WindowManager& manager, HardwareKeyboard& keyboard, QWidget* parent)
    : QMainWindow(parent), _manager(manager), _keyboard(keyboard) {
    _manager.attach(this);
    qApp->installEventFilter(this);
}

AppWindow::~AppWindow() { qApp->removeEventFilter(this); }

void AppWindow::closeEvent(QCloseEvent* e) {
    if (_manager.requestClose()) e->accept();
    else e->ignore();
}

void AppWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    emit _manager.windowResize();
}

bool AppWindow::eventFilter(QObject* watched, QEvent* e) {
    // Every key event of the application passes here, whichever widget has the focus. Only this
    // window's count: a dialog or picker that closes on a key's press leaves its release to no one,
    // and the key would stay held here, spoiling every shortcut after it.
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && isOwnKeyEvent(watched)) {
        _keyboard.handle(*static_cast<QKeyEvent*>(e));
    }
    // While a modal dialog, the file dialog or a popup shows, the keys let go are told to it, or to
    // no one (a native dialog, or this window blocked behind a modal one). Whether the window
    // system moves the activation meanwhile is a matter of timing: forget every key at both ends.
    if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && takesKeyboard(watched)) _keyboard.clear();
    return QMainWindow::eventFilter(watched, e);
}

bool AppWindow::takesKeyboard(QObject* watched) const {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w == this || !w->isWindow()) return false;
    return w->isModal() || w->windowType() == Qt::Popup;
}

bool AppWindow::isOwnKeyEvent(QObject* receiver) const {
    if (auto* w = qobject_cast<QWidget*>(receiver)) return w->window() == this;
    return receiver == windowHandle();
}

void AppWindow::changeEvent(QEvent* e) {
    // Keys released while another window had the keyboard never reach us.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) _keyboard.clear();
    QMainWindow::changeEvent(e);
}
