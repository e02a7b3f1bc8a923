#pragma once
// The output page laid over the design page during the output session: it shows the current
// output board with the design to output. Cancelling it removes the output board, returns to the
// select session and tells the design page, which then takes the page away.
#include <QWidget>

class QPushButton;

class OutputConfigView : public QWidget {
    Q_OBJECT
public:
    explicit OutputConfigView(QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return _cancel; }
    QWidget* boardView() const { return _board; }

    // What the cancel button does.
    static void cancelOutput();

private:
    QPushButton* _cancel = nullptr;
    QWidget* _board = nullptr;
};
