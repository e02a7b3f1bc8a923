#pragma once
// An integer stepper: minus, the value field over the caller's text controller, plus, in a pill.
// The owner keeps the value: every change reaches the callback, clamped into the limits: a step, or
// the typed text once the field is left (a press elsewhere in the application, Tab or Enter; not
// another window coming up). Typing itself reports nothing, and text that reads as no number (a
// lone "-") is never reported: the field goes back to what it held.
#include <QFrame>
#include <QPointer>
#include <functional>

#include "foundation/extensions/text_editing_controller.h"

class QLineEdit;
class PlainGlyphButton;
struct PointerPress;

class NumSetButton : public QFrame {
    Q_OBJECT
public:
    // `formatters` empty: digits only.
    NumSetButton(double step, double min, double max, std::function<void(double)> onChanged,
                 TextEditingController* controller, TextInputFormatters formatters = {}, QWidget* parent = nullptr);
    ~NumSetButton() override;

    // The field's text read as a number; empty or unreadable text counts as 0.
    double currentValue() const;
    void decrement();
    void increment();

    QLineEdit* field() const { return _field; }
    PlainGlyphButton* minusButton() const { return _minus; }
    PlainGlyphButton* plusButton() const { return _plus; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onPointerPressed(const PointerPress& press);
    // The typed text, clamped, to the owner.
    void commit();
    double clamp(double v) const;

    double _step, _min, _max;
    std::function<void(double)> _onChanged;
    QPointer<TextEditingController> _controller;
    QLineEdit* _field = nullptr;
    PlainGlyphButton* _minus = nullptr;
    PlainGlyphButton* _plus = nullptr;
    bool _editing = false;  // the field has the focus, or had it when its window was left
    QString _textBefore;    // the field's text when the edit began
};
