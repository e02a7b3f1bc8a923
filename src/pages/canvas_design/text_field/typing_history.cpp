#include "pages/canvas_design/text_field/typing_history.h"

#include <algorithm>

namespace {

// What changed between two texts. Text after the caret was not touched by typing or deleting
// there, so the unchanged tail never reaches before the caret: typing an "a" after an "a" is an
// "a" inserted at the caret, not one before it.
TypingHistory::Edit changeBetween(const QString& before, const QString& after, int cursor) {
    const int shorter = int(std::min(before.size(), after.size()));
    int tail = 0;
    const int tailLimit = std::min(shorter, std::max(0, int(after.size()) - cursor));
    while (tail < tailLimit && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail)) ++tail;
    int head = 0;
    while (head < shorter - tail && before.at(head) == after.at(head)) ++head;
    // Never half a letter outside the plane of 16-bit letters.
    if (head > 0 && after.at(head - 1).isHighSurrogate()) --head;
    if (tail > 0 && after.at(after.size() - tail).isLowSurrogate()) --tail;
    return {head, before.mid(head, before.size() - head - tail), after.mid(head, after.size() - head - tail)};
}

bool hasLetter(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return !c.isSpace(); });
}

}  // namespace

void TypingHistory::reset(const QString& text) {
    _text = text;
    _steps.clear();
    _done = 0;
    _runOpen = false;
}

bool TypingHistory::continues(const Edit& last, const Edit& next) {
    if (next.removed.isEmpty() && !next.inserted.isEmpty()) {
        if (last.inserted.isEmpty() || next.position != last.position + last.inserted.size()) return false;
        // A letter after blanks that followed a word begins the next word.
        return !(!next.inserted.front().isSpace() && last.inserted.back().isSpace() && hasLetter(last.inserted));
    }
    if (next.inserted.isEmpty() && !next.removed.isEmpty()) {
        if (!last.inserted.isEmpty() || last.removed.isEmpty()) return false;
        return next.position + next.removed.size() == last.position || next.position == last.position;
    }
    return false;
}

void TypingHistory::record(const QString& text, int cursor, bool separate) {
    if (text == _text) return;
    Edit next = changeBetween(_text, text, cursor);
    _text = text;
    // A change after an undo drops what there was to redo.
    _steps.resize(_done);
    if (_runOpen && !separate && !_steps.empty() && continues(_steps.back(), next)) {
        Edit& last = _steps.back();
        if (!next.inserted.isEmpty()) {
            last.inserted += next.inserted;
        } else if (next.position == last.position) {
            last.removed += next.removed;  // deleting forwards
        } else {
            last.removed.prepend(next.removed);  // deleting backwards
            last.position = next.position;
        }
    } else {
        _steps.push_back(std::move(next));
    }
    _done = _steps.size();
    _runOpen = !separate;
}

std::optional<TypingHistory::Edit> TypingHistory::undo() {
    if (!canUndo()) return std::nullopt;
    const Edit& step = _steps[--_done];
    const Edit back{step.position, step.inserted, step.removed};
    _text.replace(back.position, back.removed.size(), back.inserted);
    _runOpen = false;
    return back;
}

std::optional<TypingHistory::Edit> TypingHistory::redo() {
    if (!canRedo()) return std::nullopt;
    const Edit& step = _steps[_done++];
    _text.replace(step.position, step.removed.size(), step.inserted);
    _runOpen = false;
    return step;
}
