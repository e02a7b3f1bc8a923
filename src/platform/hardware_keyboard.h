#pragma once
// The set of keyboard keys held down now (Qt::Key values). The main window feeds it from the key
// events it sees; tests and other hosts feed their own instance.
#include <QSet>

class HardwareKeyboard {
public:
    static HardwareKeyboard& instance();

    const QSet<int>& logicalKeysPressed() const { return _pressed; }
    bool isPressed(int key) const { return _pressed.contains(key); }
    void press(int key) { _pressed.insert(key); }
    void release(int key) { _pressed.remove(key); }
    // Forgets every key, for example when the window loses the keyboard.
    void clear() { _pressed.clear(); }

private:
    QSet<int> _pressed;
};
