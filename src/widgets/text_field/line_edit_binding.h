#pragma once
// Binds a QLineEdit to a caller-owned TextEditingController: the field shows the controller's text
// and selection, and every edit of the user (typed, pasted, cut, undone) first passes the input
// filters, which answer the text and caret to keep; the controller then holds that value.
// Owned by the line edit (destroyed with it); the controller must outlive it or be reset first.
#include <QObject>
#include <QPointer>

#include "foundation/extensions/text_editing_controller.h"
#include "foundation/extensions/text_input_formatter.h"

class QLineEdit;

class LineEditBinding : public QObject {
    Q_OBJECT
public:
    LineEditBinding(QLineEdit* edit, TextEditingController* controller, TextInputFormatters formatters = {});

    void setFormatters(TextInputFormatters formatters) { _formatters = std::move(formatters); }
    const TextInputFormatters& formatters() const { return _formatters; }
    TextEditingController* controller() const { return _controller; }

    // The field's current text and selection.
    static TextEditingValue valueOf(const QLineEdit* edit);

private:
    void onEdited();
    void onSelectionMoved();
    void showValue(const TextEditingValue& v);

    QPointer<QLineEdit> _edit;
    QPointer<TextEditingController> _controller;
    TextInputFormatters _formatters;
    bool _writing = false;
};
