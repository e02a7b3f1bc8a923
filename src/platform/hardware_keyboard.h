#pragma once
// The set of keyboard keys held down now (logical keys: Qt::Key values, numeric-keypad operators
// carrying Qt::KeypadModifier). The main window feeds it from the key events it sees; tests and
// other hosts feed their own instance.
//
// A key is released under what it was pressed as: with Shift held, ] goes down as } but may come
// up as ] once Shift is let go; the physical key (its native scan code) tells which key to drop.
//
// A release can go where the set never sees it (a dialog, a popup, another program): the window
// empties the set when those come and go, and the readers settle the modifier keys against the
// keyboard's own state before they decide, so a key let go is not held here.
#include <QHash>
#include <QSet>
#include <Qt>
#include <functional>

class QKeyEvent;

class HardwareKeyboard {
public:
    // The modifiers the keyboard holds, as the window system tells.
    using ModifierQuery = std::function<Qt::KeyboardModifiers()>;

    static HardwareKeyboard& instance();

    // Asks QGuiApplication::keyboardModifiers(): the state the window system sent with the input
    // event being handled. Asking the keyboard itself (queryKeyboardModifiers) would answer for
    // the moment of asking: a Ctrl+click handled late, with Ctrl already let go, would lose its
    // Ctrl, and on X11 every question is a round trip to the server.
    HardwareKeyboard();
    // Asks `realModifiers`; when empty, nothing is asked and the set is all there is (a keyboard
    // driven by hand).
    explicit HardwareKeyboard(ModifierQuery realModifiers);

    // The logical key of a key event: its key(), with Qt::KeypadModifier added for the keypad's
    // digits and operators so that numpad minus differs from the minus key. 0 for no key.
    static int logicalKey(const QKeyEvent& event);

    const QSet<int>& logicalKeysPressed() const { return _pressed; }
    bool isPressed(int key) const { return _pressed.contains(key); }
    // `scanCode` is the physical key's native scan code, 0 when unknown.
    void press(int key, quint32 scanCode = 0);
    void release(int key, quint32 scanCode = 0);
    // press() or release() for a key event (auto-repeats and events without a key change nothing).
    void handle(const QKeyEvent& event);
    // Forgets every key, for example when the window loses the keyboard.
    void clear();

    // Shift, Control, Alt and Meta become held exactly as `held` says, all but `except`: a
    // modifier key's own event carries its flag before the change on some platforms and after it
    // on others.
    void matchModifiers(Qt::KeyboardModifiers held, int except = 0);
    // The same with what the keyboard holds, when there is anything to ask.
    void settleModifiers(int except = 0);

private:
    void rebuild();

    ModifierQuery _realModifiers;
    QHash<quint32, int> _byScanCode;  // physical key -> the logical key it went down as
    QSet<int> _unscanned;             // keys pressed without a scan code
    QSet<int> _pressed;               // the union of both
};
