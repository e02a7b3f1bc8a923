/*
 * Tracks held keys in two stores, by scan code where one is known and by logical key otherwise,
 * and derives the pressed set from them. Key events go through handle() to press() or release(),
 * which rebuild that set. Modifiers can also be corrected from outside through matchModifiers().
 */
#include "platform/hardware_keyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

struct ModifierKey {
    int key;
    Qt::KeyboardModifier flag;
};

constexpr ModifierKey kModifierKeys[] = {
    {Qt::Key_Shift, Qt::ShiftModifier},
    {Qt::Key_Control, Qt::ControlModifier},
    {Qt::Key_Alt, Qt::AltModifier},
    {Qt::Key_Meta, Qt::MetaModifier},
};

}  // namespace

HardwareKeyboard& HardwareKeyboard::instance() {
    static HardwareKeyboard* k = new HardwareKeyboard();  // lives until the process ends
    return *k;
}

HardwareKeyboard::HardwareKeyboard() : HardwareKeyboard(&QGuiApplication::keyboardModifiers) {}

HardwareKeyboard::HardwareKeyboard(ModifierQuery realModifiers) : _realModifiers(std::move(realModifiers)) {}

int HardwareKeyboard::logicalKey(const QKeyEvent& event) {
    const int key = event.key();
    if (key == 0 || key == Qt::Key_unknown) return 0;
    if (!(event.modifiers() & Qt::KeypadModifier)) return key;
    // Only the keypad's own keys; some platforms flag the arrows too.
    const bool keypadKey = (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Minus || key == Qt::Key_Plus ||
                           key == Qt::Key_Asterisk || key == Qt::Key_Slash || key == Qt::Key_Period ||
                           key == Qt::Key_Comma || key == Qt::Key_Equal || key == Qt::Key_Enter;
    // Keypad 5 becomes Key_5 with the keypad bit, while an arrow flagged as keypad stays the plain
    // arrow.
    return keypadKey ? key | int(Qt::KeypadModifier) : key;
}

void HardwareKeyboard::press(int key, quint32 scanCode) {
    if (scanCode != 0) _byScanCode.insert(scanCode, key);
    else _unscanned.insert(key);
    rebuild();
}

void HardwareKeyboard::release(int key, quint32 scanCode) {
    // An unknown scan code falls through to removal by key. That covers a modifier added by
    // matchModifiers(), which has no scan code although its real release may carry one.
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
        // A press without a logical key has nothing to store, but a release without one can still
        // find its key by scan code.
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

void HardwareKeyboard::matchModifiers(Qt::KeyboardModifiers held, int except) {
    bool changed = false;
    for (const ModifierKey& m : kModifierKeys) {
        if (m.key == except || held.testFlag(m.flag) == _pressed.contains(m.key)) continue;
        changed = true;
        if (held.testFlag(m.flag)) {
            _unscanned.insert(m.key);
        } else {
            _unscanned.remove(m.key);
            // Drops both physical keys, left and right, when they went down as the same modifier.
            _byScanCode.removeIf([&m](const auto& entry) { return entry.value() == m.key; });
        }
    }
    if (changed) rebuild();
}

void HardwareKeyboard::settleModifiers(int except) {
    if (_realModifiers) matchModifiers(_realModifiers(), except);
}

void HardwareKeyboard::rebuild() {
    // Built anew because two physical keys can share a logical key: with both Shifts down,
    // releasing one must leave Key_Shift pressed.
    _pressed = _unscanned;
    for (int key : std::as_const(_byScanCode)) _pressed.insert(key);
}
