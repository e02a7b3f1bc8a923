#pragma once
// Input filters of text fields: each sees the old and the proposed new value of an edit and
// answers the value to keep. Fields run a list of them in order.
#include <QRegularExpression>
#include <QString>
#include <memory>
#include <vector>

struct TextEditingValue {
    QString text;
    int selectionBase = -1;    // -1: no selection
    int selectionExtent = -1;

    static TextEditingValue collapsed(const QString& text, int caret) { return {text, caret, caret}; }
    int selectionEnd() const { return std::max(selectionBase, selectionExtent); }
    bool operator==(const TextEditingValue&) const = default;
};

class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                              const TextEditingValue& newValue) const = 0;
};

using TextInputFormatters = std::vector<std::shared_ptr<const TextInputFormatter>>;

// Runs the list in order on one edit.
TextEditingValue applyFormatters(const TextInputFormatters& formatters, const TextEditingValue& oldValue,
                                 const TextEditingValue& newValue);

// Keeps only the characters that match the pattern (the caret moves with the kept text).
class FilteringTextInputFormatter : public TextInputFormatter {
public:
    explicit FilteringTextInputFormatter(const QString& allowPattern) : _allow(allowPattern) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

private:
    QRegularExpression _allow;
};

// Keeps a field's text a plain decimal number with at most `digits` decimals: "." becomes "0.",
// "-" and "" are kept, anything else that is not a number or has too many decimals is refused.
class MyNumberTextInputFormatter : public TextInputFormatter {
public:
    explicit MyNumberTextInputFormatter(int digits) : _digits(digits) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

    // -1 without a point, else the characters between the first point and the next one (or the end).
    static int getValueDigit(const QString& text);
    // The text's number, or 0.001 when it is not one.
    static double strToFloat(const QString& text);
    int digits() const { return _digits; }

private:
    int _digits;
};
