#pragma once
// The confirmation asked before quitting while a user is signed in: CANCEL or EXIT.
#include <QDialog>
#include <functional>

class QuitDialog : public QDialog {
    Q_OBJECT
public:
    // `answer(true)` for EXIT, `answer(false)` for CANCEL. A click outside does not close it.
    explicit QuitDialog(std::function<void(bool exit)> answer, QWidget* parent = nullptr);

protected:
    void reject() override;  // Escape does not close it either
    void finish(bool exit);

private:
    std::function<void(bool)> _answer;
};
