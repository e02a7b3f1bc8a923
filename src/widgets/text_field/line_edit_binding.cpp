/*
 * Keeps a line edit and its controller at the same text and selection. User edits pass through
 * onEdited and the formatters, caret moves through onSelectionMoved, and controller changes come
 * back through showValue. Each write raises _writing, so that its echo does not start the opposite
 * direction.
 */
#include "widgets/text_field/line_edit_binding.h"

#include <QLineEdit>

LineEditBinding::LineEditBinding(QLineEdit* edit, TextEditingController* controller, TextInputFormatters formatters)
    : QObject(edit), _edit(edit), _controller(controller), _formatters(std::move(formatters)) {
    showValue(_controller->value());
    connect(edit, &QLineEdit::textEdited, this, &LineEditBinding::onEdited);
    connect(edit, &QLineEdit::cursorPositionChanged, this, &LineEditBinding::onSelectionMoved);
    connect(edit, &QLineEdit::selectionChanged, this, &LineEditBinding::onSelectionMoved);
    connect(controller, &TextEditingController::changed, this, [this] {
        if (!_writing && _controller) showValue(_controller->value());
    });
}

TextEditingValue LineEditBinding::valueOf(const QLineEdit* edit) {
    const int cursor = edit->cursorPosition();
    if (!edit->hasSelectedText()) return TextEditingValue::collapsed(edit->text(), cursor);
    const int start = edit->selectionStart();
    const int end = start + int(edit->selectedText().size());
    // The extent is the end where the cursor stands: with positions 2 to 5 selected and the cursor
    // at 2, base is 5 and extent 2.
    return {edit->text(), cursor == start ? end : start, cursor};
}

void LineEditBinding::onEdited() {
    if (_writing || !_edit || !_controller) return;
    const TextEditingValue proposed = valueOf(_edit);
    TextEditingValue kept = applyFormatters(_formatters, _controller->value(), proposed);
    if (kept.selectionBase < 0 || kept.selectionExtent < 0) {
        kept.selectionBase = kept.selectionExtent = int(kept.text.size());
    }
    if (!(kept == proposed)) showValue(kept);
    // Raised after showValue, which lowers the flag on its way out; otherwise the controller's
    // change would write the field again.
    _writing = true;
    _controller->setValue(kept);
    _writing = false;
}

void LineEditBinding::onSelectionMoved() {
    if (_writing || !_edit || !_controller) return;
    // Only a move within the text the controller already holds; edits come through onEdited.
    const TextEditingValue v = valueOf(_edit);
    if (v.text != _controller->text()) return;
    _writing = true;
    _controller->setValue(v);
    _writing = false;
}

void LineEditBinding::showValue(const TextEditingValue& v) {
    if (!_edit) return;
    _writing = true;
    // setText clears the undo history, so an equal text is left alone.
    if (_edit->text() != v.text) _edit->setText(v.text);
    const int n = int(v.text.size());
    const int base = v.selectionBase < 0 ? n : std::min(v.selectionBase, n);
    const int extent = v.selectionExtent < 0 ? n : std::min(v.selectionExtent, n);
    // A negative length selects backwards: base 5 and extent 2 give setSelection(5, -3), with the
    // cursor at 2.
    if (base == extent) _edit->setCursorPosition(extent);
    else _edit->setSelection(base, extent - base);
    _writing = false;
}
