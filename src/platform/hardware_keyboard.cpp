#include "platform/hardware_keyboard.h"

HardwareKeyboard& HardwareKeyboard::instance() {
    static HardwareKeyboard* k = new HardwareKeyboard();  // lives until the process ends
    return *k;
}
