#pragma once
// The task list dialog "TASK": the queued tasks of one machine as cards with their progress and an
// action button, the machine selector, and the load, unload, blade-reset and clear buttons. It
// creates its controller, registers it while open, and closes it with itself.
#include <QList>
#include <QPointer>
#include <optional>

#include "core/provider/cut_task_tree_entity.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"

class CutTaskListController;
class CutTaskCard;
class DropdownMenuButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class CutTaskListView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1050;
    static constexpr int kHeight = 776;

    // `deviceId`: the machine to show (the output page gives it; the main window does not).
    explicit CutTaskListView(std::optional<QString> deviceId = std::nullopt, QWidget* parent = nullptr);
    ~CutTaskListView() override;

    CutTaskListController* controller() const;
    // Parts read by tests.
    QWidget* errorBanner() const { return _banner; }
    QLabel* noDataLabel() const { return _noData; }
    DropdownMenuButton* deviceDropdown() const { return _dropdown; }
    const QList<CutTaskCard*>& cards() const { return _cards; }
    QPushButton* loadButton() const { return _load; }
    QPushButton* unloadButton() const { return _unload; }
    QPushButton* bladeResetButton() const { return _bladeReset; }
    QPushButton* clearButton() const { return _clear; }

    void refreshView();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildContent();
    void rebuildDropdown();
    void closeDialog();

    QPointer<CutTaskListController> _controller;
    bool _ready = false;
    QWidget* _banner = nullptr;
    QWidget* _dropdownRow = nullptr;
    DropdownMenuButton* _dropdown = nullptr;
    QStackedWidget* _stack = nullptr;
    QLabel* _noData = nullptr;
    QScrollArea* _scroll = nullptr;
    QVBoxLayout* _cardLayout = nullptr;
    QList<CutTaskCard*> _cards;
    QPushButton* _load = nullptr;
    QPushButton* _unload = nullptr;
    QPushButton* _bladeReset = nullptr;
    QPushButton* _clear = nullptr;
};

// One task card: number, operation type, material, delete icon; preview, progress, passes, status
// and the action button.
class CutTaskCard : public QWidget {
    Q_OBJECT
public:
    CutTaskCard(CutTaskListController* controller, CutTaskPtr record, int number, QWidget* parent = nullptr);
    const CutTaskPtr& record() const { return _record; }
    void refresh();

    QLabel* statusLabel() const { return _status; }
    QLabel* percentLabel() const { return _percent; }
    QLabel* passesLabel() const { return _passes; }
    QLabel* previewLabel() const { return _preview; }
    QPushButton* actionButton() const { return _action; }
    QPushButton* deleteButton() const { return _delete; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    CutTaskListController* _controller;
    CutTaskPtr _record;
    QLabel* _preview = nullptr;
    QWidget* _bar = nullptr;
    QLabel* _percent = nullptr;
    QLabel* _passes = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _action = nullptr;
    QPushButton* _delete = nullptr;
    bool _hasPreview = false;
    struct Shown {
        qint64 status;
        bool reading;
        QString progress, count, repeat;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> _shown;
};
