#pragma once
// Small pieces shared by the account dialogs (profile, feedback, settings): the field label, the
// filled primary button, the bordered single-line input with its error state, the red error line
// and the message banner.
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <functional>

class RoundFillButton;
class QWidget;

namespace AccountForm {

inline constexpr QRgb kErrorColor = 0xFFF53F3F;
inline constexpr QRgb kAccentColor = 0xFF1ECAD3;

// A translated field label (14 px, dark).
QLabel* label(const QString& key, QWidget* parent = nullptr);
// The primary button (white text on the theme's primary colour, fully rounded).
RoundFillButton* primaryButton(const QString& key, std::function<void()> onPressed, QSize minSize, QSize maxSize,
                               QWidget* parent = nullptr);
// A single-line input `width` x 38 with a light border, the accent colour while focused, red in
// error; `radius` of the corners.
QLineEdit* input(int width, double radius, QWidget* parent = nullptr);
void setInputError(QLineEdit* edit, bool error, double radius);
// The red 12-px line under an input in error.
QLabel* errorLine(const QString& text, QWidget* parent = nullptr);
// The banner style: green on pale green, or red on pale red.
QString bannerStyle(bool success);

}  // namespace AccountForm
