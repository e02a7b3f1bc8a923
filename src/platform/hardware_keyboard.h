#pragma once
// The set of keyboard keys held down now (logical keys: Qt::Key values, numeric-keypad operators
// carrying Qt::KeypadModifier). The main window feeds it from the key events it sees; tests and
// other hosts feed their own instance.
//
// A key is released under what it was pressed as: with Shift held, ] goes down as } but may come
// up as ] once Shift is let go; the physical key (its native scan code) tells which key to drop.
#include <QHash>
#include <QSet>

class QKeyEvent;

class HardwareKeyboard {
public:
    static HardwareKeyboard& instance();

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

private:
    void rebuild();

    QHash<quint32, int> _byScanCode;  // physical key -> the logical key it went down as
    QSet<int> _unscanned;             // keys pressed without a scan code
    QSet<int> _pressed;               // the union of both
};
