#pragma once
// The small confirmation dialog: a title, a scrolling text, the agreement row and one or two
// buttons. The owner keeps the agreed flag and hands each new one to setAgreed (the confirm
// colour follows it; the row keeps its own tick). Cancel and an agreed confirm close the dialog
// (pop its route) before they run the callback; an unagreed confirm shows the "CHECK_AGREE" toast.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;

enum class DialogBottonType { doubleButton, singleCancelButton, singleConfirmButton };

// The agreement row: a check glyph and "I_HAVE_READ_AND_AGREE". Its tick starts unchecked and is
// its own; a press flips it, redraws, then reports the new state.
class SubContentWidget : public QWidget {
    Q_OBJECT
public:
    explicit SubContentWidget(std::function<void(bool)> agreementCallback, QWidget* parent = nullptr);
    bool checked() const { return _checked; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    std::function<void(bool)> _callback;
    bool _checked = false;
    QString _text;
};

class DialogPublicWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 380;
    static constexpr int kMaxHeight = 340;

    DialogPublicWidget(const QString& title, const QString& contentText, const QString& cancelText,
                       const QString& confirmText, std::function<void()> cancelCallback,
                       std::function<void()> confirmCallback, DialogBottonType buttonType,
                       std::function<void(bool)> agreementCallback, bool agreed, QSize sizeLimit = {kMaxWidth, kMaxHeight},
                       QWidget* parent = nullptr);

    // The owner's new agreed flag (what a rebuild with the new flag does).
    void setAgreed(bool agreed);
    bool agreed() const { return _agreed; }

    QWidget* box() const { return _box; }
    QLabel* titleLabel() const { return _title; }
    QScrollArea* textArea() const { return _textArea; }
    SubContentWidget* agreeRow() const { return _agreeRow; }
    // nullptr where the button type has no such button.
    QWidget* cancelButton() const { return _cancel; }
    QWidget* confirmButton() const { return _confirm; }
    static QColor confirmColor(bool agreed);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void onCancel();
    void onConfirm();
    void placeBox();

    std::function<void()> _cancelCallback;
    std::function<void()> _confirmCallback;
    bool _agreed;
    QSize _sizeLimit;
    QWidget* _box = nullptr;
    QLabel* _title = nullptr;
    QScrollArea* _textArea = nullptr;
    QLabel* _text = nullptr;
    QWidget* _textPad = nullptr;
    SubContentWidget* _agreeRow = nullptr;
    QWidget* _cancel = nullptr;
    QWidget* _confirm = nullptr;
};
