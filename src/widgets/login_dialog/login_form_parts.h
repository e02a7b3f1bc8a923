#pragma once
// The pieces the sign-in forms share (the kit's sign-in dialog and the sign-in page's three panes):
// pill fields with a red error state, the red text under a field, check rows, links and the busy
// button with its turning ring.
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;

namespace LoginForm {

inline constexpr int kFieldWidth = 384;
inline constexpr int kFieldHeight = 42;
inline constexpr int kButtonHeight = 40;
inline constexpr QRgb kErrorText = 0xFFD52515;
inline constexpr QRgb kErrorBorder = 0xFFD32029;

QFont font(int px, int weight = 400);
// The pill border of a field: idle, focused, both red in error; `rightPadding` leaves room for a glyph.
QString fieldStyle(bool error, int rightPadding = 20);
// A frameless field of the form's size with its hint key translated.
QLineEdit* field(const QString& hintKey, QWidget* parent, int width = kFieldWidth);
// The red 12-px text under a field, hidden until it has something to say.
QLabel* errorLabel(QWidget* parent, int width = kFieldWidth);

}  // namespace LoginForm

// A check glyph (ticked in the primary colour) with a gap of 3 and its label; a press anywhere on
// it toggles it.
class LoginCheckButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LoginCheckButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A link in the primary colour.
class LoginLinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LoginLinkButton(const QString& text, QWidget* parent = nullptr, int px = 12);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The forms' main button: fully rounded, primary fill, white label; while busy a white ring turns
// before the label, and with `paleWhileBusy` the fill turns pale.
class LoginBusyButton : public QAbstractButton {
    Q_OBJECT
public:
    LoginBusyButton(const QString& text, bool paleWhileBusy, QWidget* parent = nullptr,
                    int width = LoginForm::kFieldWidth);
    void setBusy(bool busy);
    bool busy() const { return _busy; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool _paleWhileBusy;
    bool _busy = false;
    int _angle = 0;
    class QTimer* _spin;
};
