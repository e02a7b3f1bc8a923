#pragma once
// State of the restore dialog: the folders of the trashed file's kind, the selected folder's saved
// files page after page, folder creation, rename and delete, and the restore itself. Its own calls
// to the cloud, independent of the page's controller; lives while the dialog is open.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

#include "pages/space/model/space_models.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class QScrollBar;
struct HttpResult;

class SpaceTrashReductionController : public ScreenController {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kNoRow = 100;

    explicit SpaceTrashReductionController(QObject* parent = nullptr);

    void fetchData();
    void fecthSpaceFolders(const QString& spaceType, std::function<void()> done = {});
    void fecthFilesSourceList(std::function<void()> done = {});
    void cleanFilesReqData();

    // The grid's scroll bar: its exact end asks for the next page, unless one is loading.
    void attachScroll(QScrollBar* bar);
    void scrollListener();

    // Folder rows.
    void selectRow(SpaceSelectedType list, int row);
    void menuAt(SpaceSelectedType list, int row, QPoint globalPosition);
    void startRename();
    void newFolder();
    void createNewFolder(std::function<void()> onCreated);
    void renamedFileName();
    void renamedFilePngName();
    void emptyName();
    void renamedFolder(const QString& id, const QString& name, std::function<void()> onDone);
    void deleteFile();
    void deletedFolder(const QString& id, std::function<void()> onDone = {});
    // Enter or a press outside the edited row.
    void endEditing();

    // The restore button; `onDone` runs after the dialog has closed.
    void reduction(const QString& trashId, std::function<void()> onDone);
    void closeDialog(std::function<void()> onDone);

    // The list the dialog shows ("0" designs, else AI images).
    bool isWorks() const { return spaceType == QLatin1String("0"); }
    Rx<QList<UserSpaceFoldersModel>>& shownFolders() { return isWorks() ? worksFolders : aiFolders; }
    Rx<bool>& shownEditing() { return isWorks() ? isWorksFolderEditing : isAiFolderEditing; }
    Rx<int>& shownIndex() { return isWorks() ? worksIndex : aiIndex; }

    QString spaceType = QStringLiteral("0");
    Rx<QList<UserSpaceFoldersModel>> worksFolders;
    Rx<QList<UserSpaceFoldersModel>> aiFolders;
    Rx<SpaceSelectedType> selectedType{SpaceSelectedType::none};
    Rx<int> worksIndex{0};
    Rx<int> aiIndex{0};
    SpaceSelectedType menuType = SpaceSelectedType::none;
    Rx<int> menuIndex{0};
    QPoint menuPosition;
    Rx<bool> isWorksFolderEditing{false};
    Rx<bool> isAiFolderEditing{false};
    Rx<QString> newFolderName;
    Rx<QList<UserSpaceFileSourceModel>> files;
    int size = kPageSize;
    int current = 1;
    int total = 0;
    Rx<bool> isFilesLoading{false};
    Rx<bool> isRestoring{false};
    QPointer<QScrollBar> scrollController;
    // Closes the dialog (set by the view).
    std::function<void()> popDialog;

private:
    void logFailure(const HttpResult& r);
    void actionOutcome(const HttpResult& r, const std::function<void()>& onSuccess);
    QString folderIdAt(SpaceSelectedType list, int row) const;
    int _filesEpoch = 0;
};
