#pragma once
// The controller of the save dialog: the folders of one kind of the user's cloud space, the files
// of the selected folder page by page, a new folder and its name, and saving the current design
// (document and cover) or generated AI images into the selected folder. One per dialog; the view
// rebuilds on the refresh id whenever the state changes.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "foundation/extensions/text_editing_controller.h"
#include "foundation/manager/ai_info_manager.h"
#include "platform/screen_controller.h"

class PaintingBoard;
#include <QScrollBar>
class UserInterfaceEvent;
struct HttpResult;

// One folder of the folder list answer.
struct FoldersList {
    nlohmann::ordered_json id;  // any JSON value; a text in practice
    std::optional<QString> fileFolderName;
    std::optional<QString> spaceName;
    std::optional<QString> spaceType;
    nlohmann::ordered_json isRoot;

    static FoldersList fromJson(const nlohmann::ordered_json& j);
    // "id", "spaceName", "fileFolderName", "spaceType", "isRoot".
    nlohmann::ordered_json toJson() const;
    // The id as the controller keeps and sends it (a text id as it is, anything else as JSON).
    QString idText() const;
};

// One file card.
struct productionModel {
    std::optional<QString> coverPicPath;
    std::optional<QString> fileNameSave;

    static productionModel fromJson(const nlohmann::ordered_json& j);  // a non-object gives an empty card
    // "coverPicPath", "fileNameSave".
    nlohmann::ordered_json toJson() const;
};

// A focus target the controller asks for and the view reports on (the field it is attached to).
class FocusNode : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool hasFocus() const { return _hasFocus; }
    void requestFocus() { emit focusRequested(); }
    // The view reports the field's focus.
    void setHasFocus(bool focus) {
        if (focus == _hasFocus) return;
        _hasFocus = focus;
        emit focusChanged();
    }
signals:
    void focusRequested();
    void focusChanged();

private:
    bool _hasFocus = false;
};

class SaveProductionController : public ScreenController {
    Q_OBJECT
public:
    static constexpr const char* kRefreshId = "SaveProductionView";
    static constexpr int kPageSize = 30;
    static constexpr int kMaxFolders = 20;
    static constexpr qsizetype kMaxDocumentBytes = 6291456;  // 6 MiB of UTF-8
    static constexpr int kUploadTimeoutMs = 30000;
    static constexpr const char* kCoverName = "norvel_save_create_png";

    SaveProductionController(std::optional<QList<ImageFileInfo>> fileInfo, std::optional<int> mode, int fileType,
                             QObject* parent = nullptr);
    ~SaveProductionController() override;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // ---- state ----
    const int fileType;
    const std::optional<QList<ImageFileInfo>> fileInfo;
    bool isNewFolder = false;
    bool isSaving = false;
    bool isLoadingMore = false;
    bool canAddFolder = true;
    bool isCreatingFolder = false;
    const std::optional<int> mode;
    QString renameFolderId;
    QString spaceId;
    QString renameInitialName;
    int total = 0;
    int current = 1;
    int size = kPageSize;
    TextEditingController renameController;
    // Starts with the default name in the language of the moment (the dialog is made anew each time).
    TextEditingController fileNameController{keyText("UNTITLED_DOCUMENT")};
    QList<FoldersList> folders;
    QList<productionModel> files;
    FocusNode renameFocus;
    FocusNode fileNameFocus;
    // Grows by one each time `files` is emptied, so a view knows to drop its cards.
    int filesGeneration = 0;

    // The file grid's vertical scroll bar (the view hands it over); paging follows it.
    void attachFileScroll(QScrollBar* bar);
    QScrollBar* fileScrollController() const { return _fileScroll; }

    // ---- actions of the dialog ----
    void onAction(const FoldersList& folder);
    void addFolder();
    void changeErrorStatus();
    void handleSaveMaterial();
    void closeDialog();

    // ---- steps (public for the view and tests) ----
    void getFolderList();
    void reNameFolder(const QString& id, const QString& spaceName);
    void handleClickFoldersOutside();
    void getFolderFileList(const QString& folderId);
    void _handleScroll();

    // ---- seams ----
    std::function<void(const QString&)> toast;                // error toast
    std::function<void(const UserInterfaceEvent&)> dispatchCommand;
    std::function<void()> popDialog;                          // closes the dialog
    // Usage records; default PublicUtil::deviceRecording.
    std::function<void(nlohmann::ordered_json)> usageRecord;
    // Where the cover file goes (default: the support folder + "/norvel_save_create_png.png").
    QString coverPath() const;

    // Measurements of the last design save, for the benchmark: when the press started the save
    // and when the upload request left (ms of a monotonic clock), and the longest main-thread step
    // the save itself took.
    struct SaveTimes {
        qint64 pressedMs = -1, uploadSentMs = -1;
    };
    const SaveTimes& saveTimes() const { return _times; }

private:
    void rebuild() { update({QString::fromLatin1(kRefreshId)}); }
    void handleFileList(const nlohmann::ordered_json& data);
    void handleMaterialList(const nlohmann::ordered_json& data);
    void _handleFocusChange();
    void requestPage(const QString& folderId, int page);
    void saveSvgToFolderSpace();
    void uploadDesign(const QString& document, const QByteArray& cover);
    void handleSaveMaterialToFolder(const QString& fileLink);
    void saveImgToFolderSpace();
    void endSave();
    void showToast(const QString& text) const;
    void record(const char* code, bool success) const;
    static QString keyText(const char* key);

    QPointer<QScrollBar> _fileScroll;
    QMetaObject::Connection _scrollConnection;
    int _pageGeneration = 0;  // answers of an older generation belong to a folder no longer shown
    bool _renamePending = false;
    QString _saveSpaceId;  // the folder selected at the save press
    QString _saveName;     // the name typed at the save press
    SaveTimes _times;
    bool _closed = false;
};
