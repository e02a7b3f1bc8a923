#pragma once
// The main window screen: a 50-px app bar (File, Equipment and Help menus, the production task
// button, the three tabs, the user button) over the page of the selected tab. Everything it shows
// comes from MainWindowController; it rebuilds its parts under the controller's refresh ids and
// never recreates the pages, so the design page keeps its state through refreshes and resizes.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>

#include "pages/main_window/item_model.h"

class ExtractTabBarView;
class MainWindowController;
class PopoverButton;
class QLabel;
class ScreenController;
class UserInfoView;

// One tab of the app bar: the rounded background, its icon and, when wide, its label.
class MainTabItem : public QWidget {
    Q_OBJECT
public:
    MainTabItem(MainWindowController* controller, int index, QWidget* parent = nullptr);
    void setWide(bool wide);
    bool isWide() const { return _wide; }
    int index() const { return _index; }
    // The fill painted behind the tab now (white when selected, else its hover colour).
    QColor backgroundColor() const;
    // Icon, and the label when wide.
    int contentWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    MainWindowController* _controller;
    int _index;
    bool _wide = true;
};

// The production task button: the task glyph and, when wide, "PRODUCTION_TASK".
class MainTaskButton : public QWidget {
    Q_OBJECT
public:
    explicit MainTaskButton(QWidget* parent = nullptr);
    void setWide(bool wide);
    bool isWide() const { return _wide; }
    void retranslate();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString _label;
    bool _wide = true;
    bool _hovered = false;
};

// One entry of a menu: title (and shortcut label on the File menu), disabled look without action.
class MainMenuItem : public QWidget {
    Q_OBJECT
public:
    enum class Kind { file, equipment, help };
    MainMenuItem(const ItemModel& item, Kind kind, bool connected, QWidget* parent = nullptr);
    const ItemModel& item() const { return _item; }
    bool showsConnected() const { return _connected; }
    QSize sizeHint() const override;

signals:
    void chosen(const ItemModel& item);

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    ItemModel _item;
    Kind _kind;
    bool _connected;
    bool _hovered = false;
};

// The app bar: lays its content out again on every resize; "wide" above 950 pixels.
class MainAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;
    static constexpr int kWideAbove = 950;
    explicit MainAppBar(QWidget* parent = nullptr);
    bool isWide() const { return _wide; }

signals:
    void wideChanged(bool wide);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool _wide = true;
    QImage _background;
};

class MainWindowWidget : public QWidget {
    Q_OBJECT
public:
    explicit MainWindowWidget(MainWindowController* controller, QWidget* parent = nullptr);
    ~MainWindowWidget() override;

    // The popover limits of the menus, in the item text style (14 px regular).
    static double fileMenuWidth(const QList<ItemModel>& items);
    // `connectedExtra`: 3 + the width of the translated "CONNECTED", added to the first item.
    static double listMenuWidth(const QList<ItemModel>& items, double connectedExtra = 0);
    static double menuHeight(int items, double maxHeight);
    static constexpr double kFileMenuMaxHeight = 148;
    static constexpr double kListMenuMaxHeight = 220;

    // Tab 0's page: the design page plugs in here.
    static QWidget* buildDesignPage(QWidget* parent);

    MainWindowController* controller() const { return _controller; }
    MainAppBar* appBar() const { return _appBar; }
    PopoverButton* fileMenu() const { return _file; }
    PopoverButton* equipmentMenu() const { return _equipment; }
    PopoverButton* helpMenu() const { return _help; }
    MainTaskButton* taskButton() const { return _task; }
    const std::array<MainTabItem*, 3>& tabs() const { return _tabs; }
    UserInfoView* userButton() const { return _user; }
    ExtractTabBarView* pages() const { return _pages; }
    QWidget* designPage() const { return _design; }
    QWidget* materialPage() const { return _material; }
    // The cloud space page while tab 2 is shown, else nullptr.
    QWidget* spacePage() const { return _space; }
    // The containers the guided tour wraps: step 0 the tab bar, 5 the user button, 6 Equipment
    // and Help.
    QWidget* guideAnchor(int step) const;

private:
    PopoverButton* makeMenu(const QString& titleKey, MainMenuItem::Kind kind, QLabel** title);
    QList<QWidget*> menuEntries(MainMenuItem::Kind kind);
    void applyWide(bool wide);
    // Registers the tour's three targets of the app bar (steps 0, 5 and 6).
    void putGuideTargets();
    void refreshView();
    void refreshMenus();
    void refreshTabs();
    void showTab(int index);

    MainWindowController* _controller;
    MainAppBar* _appBar = nullptr;
    PopoverButton* _file = nullptr;
    PopoverButton* _equipment = nullptr;
    PopoverButton* _help = nullptr;
    QLabel* _fileTitle = nullptr;
    QLabel* _equipmentTitle = nullptr;
    QLabel* _helpTitle = nullptr;
    MainTaskButton* _task = nullptr;
    std::array<MainTabItem*, 3> _tabs{};
    UserInfoView* _user = nullptr;
    QWidget* _anchorTabs = nullptr;
    QWidget* _anchorUser = nullptr;
    QWidget* _anchorHelp = nullptr;
    ExtractTabBarView* _pages = nullptr;
    QWidget* _design = nullptr;
    QWidget* _material = nullptr;
    QWidget* _spaceHolder = nullptr;
    QPointer<QWidget> _space;
    QPointer<ScreenController> _materialController;
    QPointer<ScreenController> _spaceController;
};
