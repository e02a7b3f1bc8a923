/*
 * Holds a field's text and selection; every later change goes through setValue, which clamps,
 * compares and then signals.
 */
#include "foundation/extensions/text_editing_controller.h"

#include <algorithm>

TextEditingController::TextEditingController(const QString& text, QObject* parent)
    : QObject(parent), _value(TextEditingValue::collapsed(text, int(text.size()))) {}

void TextEditingController::setText(const QString& text) {
    setValue(TextEditingValue::collapsed(text, int(text.size())));
}

void TextEditingController::setValue(const TextEditingValue& value) {
    TextEditingValue v = value;
    const int n = int(v.text.size());
    // For a text of length 3, a bound of 9 becomes 3 and -5 becomes -1.
    auto clamp = [n](int i) { return i < 0 ? -1 : std::min(i, n); };
    v.selectionBase = clamp(v.selectionBase);
    v.selectionExtent = clamp(v.selectionExtent);
    // Compared after clamping, so a listener that writes the same value back does not set off
    // another signal.
    if (v == _value) return;
    _value = std::move(v);
    emit changed();
}

void TextEditingController::setSelection(int base, int extent) { setValue({_value.text, base, extent}); }
