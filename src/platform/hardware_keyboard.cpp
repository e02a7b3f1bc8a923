#include "platform/hardware_keyboard.h"

#include <QKeyEvent>

HardwareKeyboard& HardwareKeyboard::instance() {
    static HardwareKeyboard* k = new HardwareKeyboard();  // lives until the process ends
    return *k;
}

int HardwareKeyboard::logicalKey(const QKeyEvent& event) {
    const int key = event.key();
    if (key == 0 || key == Qt::Key_unknown) return 0;
    if (!(event.modifiers() & Qt::KeypadModifier)) return key;
    // Only the keypad's own keys; some platforms flag the arrows too.
    const bool keypadKey = (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Minus || key == Qt::Key_Plus ||
                           key == Qt::Key_Asterisk || key == Qt::Key_Slash || key == Qt::Key_Period ||
                           key == Qt::Key_Comma || key == Qt::Key_Equal || key == Qt::Key_Enter;
    return keypadKey ? key | int(Qt::KeypadModifier) : key;
}

void HardwareKeyboard::press(int key, quint32 scanCode) {
    if (scanCode != 0) _byScanCode.insert(scanCode, key);
    else _unscanned.insert(key);
    rebuild();
}

void HardwareKeyboard::release(int key, quint32 scanCode) {
    if (scanCode != 0 && _byScanCode.contains(scanCode)) {
        _byScanCode.remove(scanCode);
    } else {
        _unscanned.remove(key);
        // Pressed with a scan code but released without one: drop every physical key under `key`.
        _byScanCode.removeIf([key](const auto& entry) { return entry.value() == key; });
    }
    rebuild();
}

void HardwareKeyboard::handle(const QKeyEvent& event) {
    if (event.isAutoRepeat()) return;
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) return;
    const int key = logicalKey(event);
    const quint32 scanCode = event.nativeScanCode();
    if (key == 0 && scanCode == 0) return;
    if (event.type() == QEvent::KeyPress) {
        if (key != 0) press(key, scanCode);
    } else {
        release(key, scanCode);
    }
}

void HardwareKeyboard::clear() {
    _byScanCode.clear();
    _unscanned.clear();
    _pressed.clear();
}

void HardwareKeyboard::rebuild() {
    _pressed = _unscanned;
    for (int key : std::as_const(_byScanCode)) _pressed.insert(key);
}
