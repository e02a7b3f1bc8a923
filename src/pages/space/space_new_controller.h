#pragma once
// State of the cloud space tab: the two folder lists and the storage counters, the pages of the
// selected folder, the favourites or the recycle bin, search, folder and file actions, and opening
// a saved design, a favourite or an AI picture on the design board. Made when the tab is entered
// and destroyed when it is left; every timer has the controller as its context.
#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

#include "foundation/extensions/text_editing_controller.h"
#include "pages/material/svg_join_road.h"
#include "pages/space/model/space_models.h"
#include "platform/event_bus.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class MainWindowController;
class QScrollBar;
struct HttpResult;

// Runs `fn` after `ms` unless `context` is gone by then (tests fire them by hand).
using SpaceTimerSource = std::function<void(int ms, QObject* context, std::function<void()> fn)>;
SpaceTimerSource defaultSpaceTimer();

// Opens the image conversion dialog with a picture's bytes; `afterImport` runs once the user has
// placed a result on the canvas.
using SpaceImageOpener = std::function<void(const QByteArray& picture, std::function<void()> afterImport)>;
// Where no dialog can open (no main window): writes one log line and opens nothing.
SpaceImageOpener standInImageOpener();
// The opener new controllers take: the image conversion dialog over the main window; tests
// replace it.
SpaceImageOpener& registeredImageOpener();

class SpaceNewController : public ScreenController {
    Q_OBJECT
public:
    static constexpr int kPageSize = 35;
    static constexpr int kMaxFolders = 20;
    static constexpr int kSkeletonMs = 300;
    static constexpr int kOpeningEndMs = 450;
    static constexpr int kJoinedMs = 5000;
    static constexpr int kNewFolderGapMs = 900;
    static constexpr int kCollectGapMs = 300;
    static constexpr int kRenameFocusMs = 250;
    static constexpr int kCloudSpaceTab = 2;

    explicit SpaceNewController(QObject* parent = nullptr);
    ~SpaceNewController() override;

    void onInit() override;
    void onClose() override { dispose(); }
    // Leaves the main tab controller and the event bus; pending timers die with the controller.
    void dispose();

    void fetchData();
    void refreshWhenSetting();

    // The loads; `done` runs when the answer (or the failure) has been handled.
    void fecthSpaceCapacity(std::function<void()> done = {});
    void fecthSpaceFolders(const QString& spaceType, std::function<void()> done = {});
    void fecthFilesSourceList(std::function<void()> done = {});
    void fecthCollectSourceList(std::function<void()> done = {});
    void fecthTrashSourceAndFilesList(std::function<void()> done = {});
    void fecthTrashSourceChildList(std::function<void()> done = {});
    void cleanFilesReqData();

    // The grid's scroll bar: reaching its very end asks for the next page.
    void attachScroll(QScrollBar* bar);
    void scrollListener();

    void search();
    void searchFocus(bool active) { isSearchActive.set(active); }

    // Choosing a section.
    void selectWorksFolder(const UserSpaceFoldersModel& folder);
    void selectAiFolder(const UserSpaceFoldersModel& folder);
    void selectCollect();
    void selectTrash();
    void openTrashFolder(const UserSpaceTrashListModel& entry);
    void backToTrash();

    // Folders: the new-folder button of a kind (worksLibrary or pngLibrary), the rename road, delete.
    void newFolder(SpaceSelectedType kind);
    void createNewFolder(std::function<void()> onCreated);
    void startRename(const QString& folderId);
    void endRename(SpaceSelectedType kind);
    void renamedFileName();
    void renamedFilePngName();
    void emptyName();
    void renamedFolder(const QString& id, const QString& name, std::function<void()> onDone);
    void deletedFolder(const QString& id, std::function<void()> onDone = {});

    // Files, favourites and the recycle bin.
    void renameSource(const QString& id, const QString& newName, std::function<void()> onFail = {});
    void deleteFilesSource(const QString& id);
    void deletedCollect(const QString& materialId);
    void reducteFolder(const QString& id);
    void deletedTrashFolder(int isFile, const QString& id, std::function<void()> onDone = {});
    void trashEmpty();

    // Opening on the board.
    using OnResult = std::function<void(const QString& code)>;
    void requestSelectedSvg1(const QString& fileId, OnResult onResult);
    void requestSelectedSvg(const QString& materialId, OnResult onResult);
    void selectedSVG(const QString& fileId, OnResult onResult);
    void selectedAIImg(const QString& fileId);
    void downLoadSvg(const QString& url, std::function<void(int outcome)> done);
    void joinDrawCallbak(const QString& code, std::function<void()> callback = {});
    // The banner's link: the design tab.
    void goToDesign();

    // State read by the page.
    TextEditingController searchController;
    QPointer<QScrollBar> scrollController;
    Rx<QString> renameFolderId;
    Rx<QString> newFolderName;
    QPoint menuPosition;
    int columnCount = 7;
    Rx<bool> isSearchActive{false};
    int size = kPageSize;
    int current = 1;
    int total = 0;
    Rx<QList<UserSpaceFoldersModel>> worksFolders;
    Rx<bool> isFilesLoading{true};
    Rx<bool> isWorksFolderEditing{false};
    Rx<bool> isWorksExpanded{true};
    Rx<QList<UserSpaceFoldersModel>> aiFolders;
    Rx<bool> isAiFolderEditing{false};
    Rx<bool> isAiExpanded{true};
    Rx<SpaceSelectedType> selectedType{SpaceSelectedType::worksLibrary};
    SpaceSelectedType menuType = SpaceSelectedType::none;
    Rx<QString> worksFolderId;
    Rx<QString> aiFolderId;
    Rx<UserSpaceCapacity> capacity;
    Rx<QList<UserSpaceFileSourceModel>> files;
    Rx<QList<MaterialListRecords>> collectList;
    Rx<bool> isCollectLoading{false};
    Rx<QList<UserSpaceTrashListModel>> trashList;
    Rx<QList<UserSpaceTrashChildModel>> trashChildList;
    Rx<bool> isTrashLoading{false};
    Rx<bool> isTrashChildShown{false};
    Rx<QString> trashFolderId;
    Rx<QString> title;
    Rx<bool> isSkeleton{true};
    Rx<bool> isOpening{false};
    Rx<bool> isJoined{false};
    bool canRequest = true;
    EventSubscription subscription;
    int lastTabIndex = -1;
    QPointer<MainWindowController> mainWindowController;

    // Seams.
    SpaceTimerSource timer = defaultSpaceTimer();
    SpaceImageOpener imageOpener = registeredImageOpener() ? registeredImageOpener() : standInImageOpener();
    SvgJoinRoad::Limits fetchLimits;
    SvgJoinRoad::Render render = SvgJoinRoad::defaultRender();

signals:
    // The renamed row's name field should take the keyboard focus.
    void renameFocusRequested(const QString& folderId);

private:
    void tabListener();
    // The three loads at once, then the skeleton timer; `then` after all three.
    void loadFoldersAndCapacity(std::function<void()> then);
    void emptyFiles();
    void emptyCollect();
    void emptyTrash();
    void emptyTrashChildren();
    void logLoadFailure(const HttpResult& r);
    // An action's outcome: success runs `onSuccess`; a refusal shows its `msg`, `onRefused` first.
    void actionOutcome(const HttpResult& r, const std::function<void()>& onSuccess,
                       const std::function<void()>& onRefused = {});
    void showJoined();

    QMetaObject::Connection _tabConnection;
    // Answers of a list asked for before the list was last emptied are dropped (epochs); the
    // loading flags follow the latest request only (sequence numbers).
    int _filesEpoch = 0, _filesSeq = 0;
    // Answers of the capacity can arrive out of order: only the latest request's is kept.
    int _capacitySeq = 0;
    int _collectEpoch = 0, _collectSeq = 0;
    int _trashEpoch = 0, _trashChildEpoch = 0, _trashInFlight = 0;
};

class SpaceBinding {
public:
    static ScreenController* dependencies() { return new SpaceNewController(); }
};
