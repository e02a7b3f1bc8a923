#pragma once
// The text of a field, owned by the screen that owns the field: the text with its selection, and a
// signal on every change. Fields bind to it (widgets/text_field/line_edit_binding.h); the owner
// reads and sets it and outlives the fields built over it.
#include <QObject>
#include <QString>

#include "foundation/extensions/text_input_formatter.h"

class TextEditingController : public QObject {
    Q_OBJECT
public:
    explicit TextEditingController(const QString& text = QString(), QObject* parent = nullptr);

    QString text() const { return _value.text; }
    // Replaces the text and puts the caret at its end.
    void setText(const QString& text);
    void clear() { setText(QString()); }

    TextEditingValue value() const { return _value; }
    // Selection bounds are clamped into the text; -1 (no selection) is kept.
    void setValue(const TextEditingValue& value);
    void setSelection(int base, int extent);

signals:
    // Text or selection changed.
    void changed();

private:
    TextEditingValue _value;
};
