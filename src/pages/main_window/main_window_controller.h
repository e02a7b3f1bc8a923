#pragma once
// The main window's controller: lives as long as the route "/pages/main-window". It owns what
// belongs to the window as a whole: the focus target and the keyboard route to the canvas
// shortcuts, the tab selection and the session it implies, the three menus and their actions, the
// window's first show, the fetches made once when the window opens, and the quit request.
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/event/common_tool_action.h"
#include "core/event/event_translate.h"
#include "pages/main_window/item_model.h"
#include "platform/event_bus.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"
#include "platform/video_player.h"

class QKeyEvent;
class QWidget;
class UserInterfaceEvent;
class UserInterfaceSession;
struct UserInfo;

class MainWindowController : public ScreenController {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 835;
    static constexpr int kMinHeight = 608;
    static constexpr int kTabCount = 3;
    static constexpr int kMenuRefreshDelayMs = 10;
    // How long a key's release waits for a press of the same key with its time stamp, which makes
    // the pair one repeat of the held key (X11 sends the press up to a few milliseconds later).
    static constexpr int kReleaseSettleMs = 20;
    static constexpr QRgb kTabHoverColor = 0x66FFFFFF;
    static inline const QString kMainWindowView = QStringLiteral("main_window_view");
    static inline const QString kNavigatorMenus = QStringLiteral("navigator_menus");
    static inline const QString kTabItem = QStringLiteral("tab_item");
    // The preference holding the online help page's address (config.ini seeds it).
    static constexpr const char* kHelpPageKey = "app_tutorial_help_url";
    static constexpr const char* kDefaultHelpPage = "https://www.penwick.example/help";

    explicit MainWindowController(QObject* parent = nullptr);
    ~MainWindowController() override;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // Performs a menu action; an index outside the actions does nothing. A dialog opens over
    // `context`, or over the window's own context when none is given.
    void onItemSelected(int index, QWidget* context = nullptr);
    void onItemSelected(CommonToolAction action, QWidget* context = nullptr) { onItemSelected(int(action), context); }
    // Asks the window to close: close prevention turns that into the application's quit handling.
    void closeWindow();
    // Shows a dialog body through `dialogOpener` over `context` (else the window's own context):
    // the user menu opens its dialogs this way.
    void showDialog(QWidget* body, QWidget* context = nullptr) { openDialog(body, context); }

    QList<ItemModel> fileItems() const;
    QList<ItemModel> deviceItems() const;
    QList<ItemModel> helpItems() const;
    // False in the material library, the cloud space and the output page.
    bool isDesignSession() const;

    // The signed-in user's profile (menu form), kept in `userInfo`; `done` runs afterwards.
    void getUserInfo(std::function<void()> done = {});
    // Loads the machine types; `done` runs when the request has ended, whatever its outcome.
    void fetchDeviceList(std::function<void()> done = {});
    void fetchOnlineFonts(std::function<void()> done = {});
    void setWindowMaxSize();
    void _onMakingTaskPress(QWidget* context);
    void _onInterfaceSessionListener();

    // The tab bar's click (and the library's way back to the canvas).
    void selectTab(int index);
    void setTabHover(int index, bool hovered);

    // True when the current session keeps every key from the shortcut table.
    bool keysBlockedBySession() const;
    // The design page is the tab in view: elsewhere only the window's own shortcuts (quit) act.
    bool designInView() const { return tabIndex.value() == 0; }
    // Which shortcuts a key reaches: none while a file is asked for (the picker's keys, though it
    // is not up yet), else those of the page in view.
    ShortcutReach shortcutReach() const;

    // State read by the view.
    Rx<QList<QColor>> tabHoverColors;
    // The selection of the three tabs.
    Rx<int> tabIndex{0};
    QPointer<QWidget> context;
    // The window's own focus target: keys reach the shortcut table only while it has the focus.
    QPointer<QWidget> focusNode;
    // A copy of the profile the last getUserInfo got; null when there was none.
    std::shared_ptr<const UserInfo> userInfo;
    bool isTaskListOpen = false;

    // Seams (tests replace them). Opens a dialog body modal over `context`, not closed by a click
    // outside it.
    std::function<void(QWidget* context, QWidget* body)> dialogOpener;
    // Runs a menu command (default: the dispatcher).
    std::function<void(const UserInterfaceEvent& event)> commandPoster;
    // The shortcut table's key entry (default: EventTranslate::translateKey): the command it ran,
    // after which a key press goes no further; null when none ran.
    std::function<ModifiersDispatcher::EventPtr(const QKeyEvent* event, ShortcutReach reach)> keyTranslator;
    // Opens an address in the browser (default: PublicUtil::launchURL).
    std::function<bool(const QString& url)> urlLauncher;
    // Makes the intro video's players.
    VideoPlayerFactory videoPlayers;

protected:
    // The keyboard route and the click that gives the keys back; consumes only the keys that
    // routeKey keeps from the focused control.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key event goes no further: a press that ran a command at the shortcuts, and
    // the repeats of that key while it is held.
    bool routeKey(QObject* watched, QKeyEvent* event);
    // Whether the press completes a repeat with the release before it: the same key with the same
    // time stamp.
    bool completesRepeat(const QKeyEvent& press) const;
    // Whether the press completes a repeat: the key is held again as it was, and the press is a
    // repeat.
    bool takesBackRelease(const QKeyEvent& press);
    // The release waiting for its pair goes to the shortcuts now.
    void settleRelease();
    // Whether `event` is of a key held down whose press ran a command, or whose press went to the
    // shortcuts and that was held when a command ran on another key's release.
    bool isSpent(const QKeyEvent& event) const;
    void letGo(const QKeyEvent& event);
    void routePress(QObject* watched);
    void openDialog(QWidget* body, QWidget* context);
    void _onChangeTabViewListener();
    // The design tab's session: the output session while the output page is open, else select.
    static std::shared_ptr<UserInterfaceSession> designTabSession();

    EventSubscription subscription;
    // Connections and disconnections of machines (the Equipment menu shows whether one is connected).
    EventSubscription _deviceSubscription;
    // A language switch translates the window again.
    EventSubscription _localeSubscription;
    // The keys held down, as the route saw them go down; the repeats of a spent one reach nobody.
    struct HeldKey {
        int key;
        quint32 scanCode;  // 0 when the platform gave none
        bool toShortcuts;  // its press went to the shortcuts, not to a control
        bool spent;
    };
    QList<HeldKey> _heldKeys;
    // The last release, held back from the shortcuts until no press completes a repeat with it.
    struct Release {
        std::unique_ptr<QKeyEvent> event;  // null when there is none
        bool toShortcuts = false;
        ShortcutReach reach = ShortcutReach::all;
        HeldKey held{};        // the key as it was held when it came up
        bool settled = false;  // it went through: a press of its pair must hold the key again
        // The tool that the keyboard reset run on this release ended (the hand tool), and the one
        // it put in its place: a press of its pair brings the first back while the second lasts.
        std::shared_ptr<UserInterfaceSession> endedTool;
        std::weak_ptr<UserInterfaceSession> resetTool;
        int serial = 0;
    };
    // The record of the key of `event`, or one of a key that went down unseen.
    HeldKey heldAs(const QKeyEvent& event) const;
    Release _release;
    int _releaseSerial = 0;
    bool _filterInstalled = false;
    int _sessionListenerId = 0;
    QMetaObject::Connection _tabConnection;
};

class MainWindowBinding {
public:
    static ScreenController* dependencies() { return new MainWindowController(); }
};
