#pragma once
// What the user typed into a text box, as steps that undo and redo take back and give again: a
// word of typing with the blanks after it, a run of deletions, a replaced selection with what was
// typed over it, a paste. Only the user's changes are steps: the box's own reformatting and the
// text it is opened with are none.
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

class TypingHistory {
public:
    // One change of the text: at `position`, `removed` gave way to `inserted`.
    struct Edit {
        int position = 0;
        QString removed;
        QString inserted;
    };

    // Starts over from `text`, with nothing to undo or redo.
    void reset(const QString& text);
    // The text after a change by the user, with the caret at `cursor`. A `separate` change (a
    // paste, a drop) is a step of its own, never joined with the typing around it.
    void record(const QString& text, int cursor, bool separate);

    bool canUndo() const { return _done > 0; }
    bool canRedo() const { return _done < _steps.size(); }
    // The change that takes the last step back, or gives the next one again, to be made on the
    // text; the caret then stands at its position + the length of what it inserts.
    std::optional<Edit> undo();
    std::optional<Edit> redo();

    const QString& text() const { return _text; }

private:
    // Whether `next` goes on the step `last` (the caret did not jump, the kind of change is the same,
    // no new word began).
    static bool continues(const Edit& last, const Edit& next);

    QString _text;
    std::vector<Edit> _steps;
    std::size_t _done = 0;  // steps in effect; those after them are the ones to redo
    bool _runOpen = false;  // the last step may still grow
};
