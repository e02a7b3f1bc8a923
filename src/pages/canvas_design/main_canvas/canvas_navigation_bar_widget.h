#pragma once
// The board tab bar above the rulers: one 80-px tab per design board (label and close icon), the
// add button, and a filler. It keeps no board state: each rebuild reads the boards afresh.
#include <QString>
#include <QWidget>

class CanvasNavigationBarController;
class QHBoxLayout;

class CanvasNavigationBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;
    static constexpr int kTabWidth = 80;
    static constexpr int kAddWidth = 20;

    explicit CanvasNavigationBarWidget(QWidget* parent = nullptr);
    ~CanvasNavigationBarWidget() override;

    CanvasNavigationBarController* controller() const { return _controller; }
    // Rebuilds the tabs from the board list.
    void refresh();

    // The tabs as built, for the tests and the tour: label text, board id, current flag.
    struct Tab {
        QString label;
        QString id;
        bool current = false;
        QWidget* labelButton = nullptr;
        QWidget* closeButton = nullptr;
    };
    QList<Tab> tabs() const { return _tabs; }
    QWidget* addButton() const { return _add; }

private:
    CanvasNavigationBarController* _controller;
    QWidget* _tabRow = nullptr;
    QHBoxLayout* _tabLayout = nullptr;
    QWidget* _add = nullptr;
    QList<Tab> _tabs;
};
