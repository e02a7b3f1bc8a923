#pragma once
// The font panel: three tabs (online catalogue, system fonts, favourites), a search field and,
// on the first tab, the language filter. While it is open the session is the font-select session;
// closing it returns to the select session.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/rx.h"

#include "pages/canvas_design/font_display_widget/font_display_controller.h"
class ModalRoute;
class MoreItemRoundShape;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class DialogPublicWidget;
class DropdownMenuButton;

// The panel's state: the tab shown and the consent dialog's tick.
class FontDisplayState : public QObject {
    Q_OBJECT
public:
    explicit FontDisplayState(QWidget* panel);
    ~FontDisplayState() override;

    Rx<int> currentTab{0};
    Rx<bool> agreed{false};
    FontDisplayController* controller() const { return _controller; }

    // A tap on tab segment `index`.
    void tapTab(int index);
    // Runs `then` when the user agreed to the use of the system fonts, else asks first.
    void canUsedSystemFont(std::function<void()> then);
    // The consent dialog while it is open.
    DialogPublicWidget* consentDialog() const;
    // Restores the select session and removes the controller (once).
    void dispose();

private:
    QWidget* _panel;
    QPointer<FontDisplayController> _controller;
    bool _ownsController = false;
    bool _disposed = false;
    QPointer<DialogPublicWidget> _dialog;
};

class FontDisplayWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 584;

    explicit FontDisplayWidget(QWidget* parent = nullptr);
    ~FontDisplayWidget() override;

    FontDisplayState* state() const { return _state; }
    QLineEdit* searchField() const { return _search; }
    QPushButton* tabButton(int index) const { return _tabButtons[index]; }
    DropdownMenuButton* languageFilter() const { return _language; }
    // The content of the current tab.
    QWidget* currentFontWidget() const { return _content; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void showTab();
    void layoutTabs();
    FontDisplayState* _state;
    QWidget* _tabRow = nullptr;
    MoreItemRoundShape* _segments[3] = {};
    QPushButton* _tabButtons[3] = {};
    QLineEdit* _search = nullptr;
    DropdownMenuButton* _language = nullptr;
    QVBoxLayout* _column = nullptr;
    QWidget* _content = nullptr;
};
