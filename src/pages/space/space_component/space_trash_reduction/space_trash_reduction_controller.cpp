/*
 * Drives the restore dialog: two folder lists, the paged files of the chosen folder, the folder
 * edits and the restore itself. Requests go out through sendReduction, and their replies update
 * the observable fields. A successful folder edit fetches the folder list again instead of
 * patching it locally. The file list follows the selection: cleanFilesReqData resets the paging,
 * fecthFilesSourceList loads a page for the selected row, and scrolling to the bottom asks for the
 * next one.
 */
#include "pages/space/space_component/space_trash_reduction/space_trash_reduction_controller.h"

#include <QScrollBar>

#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "localization/string_ext.h"
#include "pages/material/model/material_models.h"
#include "widgets/easy_loading/easy_loading.h"

using SpaceJson::Json;

namespace {
using ReductionQuery = QList<QPair<QString, QString>>;

// Passing nullopt as the body leaves the request without data, as the GET and DELETE calls below
// do.
void sendReduction(const QString& method, const QString& url, const ReductionQuery& query, std::optional<Json> body,
                   const QObject* context, std::function<void(HttpResult)> reply) {
    HttpRequestOptions o;
    o.method = method;
    o.url = url;
    o.queryParameters = query;
    o.data = std::move(body);
    HttpClient::instance().request(std::move(o), context, std::move(reply));
}
}  // namespace

SpaceTrashReductionController::SpaceTrashReductionController(QObject* parent) : ScreenController(parent) {}

void SpaceTrashReductionController::logFailure(const HttpResult& r) {
    QString code = QString::number(r.code), message = r.message;
    // When the exchange itself worked, the reason for the refusal is in the reply body; otherwise
    // the code and message of the HTTP result are all there is.
    if (r.ok) {
        code = MaterialJson::codeText(r.data);
        message = SpaceJson::message(r.data);
    }
    Log::e(this, QStringLiteral("code=") + code + QStringLiteral("==msg=") + message);
}

// Sorts a reply into three cases: a failed exchange is only logged, a refusal shows the server's
// message, and success runs onSuccess. The callback does not run in the first two cases, so
// cleanup needed after a failure belongs to the caller.
void SpaceTrashReductionController::actionOutcome(const HttpResult& r, const std::function<void()>& onSuccess) {
    if (!r.ok) {
        Log::d(this, r.message);
        return;
    }
    if (SpaceJson::isSuccess(r.data)) {
        if (onSuccess) onSuccess();
        return;
    }
    EasyLoading::showError(SpaceJson::message(r.data));
}

void SpaceTrashReductionController::fetchData() {
    selectedType.set(isWorks() ? SpaceSelectedType::worksLibrary : SpaceSelectedType::pngLibrary);
    cleanFilesReqData();
    // Folders come first because the file request takes its spaceId from the selected folder row.
    // The files are requested even if the folder fetch fails.
    fecthSpaceFolders(spaceType, [this] { fecthFilesSourceList(); });
}

void SpaceTrashReductionController::cleanFilesReqData() {
    // Replies to requests sent before this point carry the older epoch and are dropped, so files
    // of the previous folder cannot land in the emptied list.
    ++_filesEpoch;
    files.update([](QList<UserSpaceFileSourceModel>& l) { l.clear(); });
    current = 1;
    total = 0;
}

void SpaceTrashReductionController::fecthSpaceFolders(const QString& type, std::function<void()> done) {
    const bool works = type == QLatin1String("0");
    sendReduction(QStringLiteral("GET"), HttpApi::userspace_folders(), {{QStringLiteral("spaceType"), type}}, std::nullopt, this,
                  [this, works, done](HttpResult r) {
                      if (r.ok) {
                          QList<UserSpaceFoldersModel> read;
                          // A refused reply leaves `read` empty and so empties the folder list,
                          // while a failed exchange keeps the old folders.
                          if (SpaceJson::isSuccess(r.data)) read = spaceFoldersOf(SpaceJson::data(r.data));
                          (works ? worksFolders : aiFolders).update([&](QList<UserSpaceFoldersModel>& l) { l = std::move(read); });
                      } else {
                          logFailure(r);
                      }
                      // Runs after failures too; the rename path depends on this to leave its
                      // editing state.
                      if (done) done();
                  });
}

QString SpaceTrashReductionController::folderIdAt(SpaceSelectedType list, int row) const {
    const QList<UserSpaceFoldersModel>& folders =
        list == SpaceSelectedType::pngLibrary ? aiFolders.value() : worksFolders.value();
    // An out-of-range row and a folder without an id both give an empty string, which callers take
    // as "no folder".
    if (row < 0 || row >= folders.size()) return QString();
    return folders[row].id.value_or(QString());
}

void SpaceTrashReductionController::fecthFilesSourceList(std::function<void()> done) {
    const bool png = selectedType.value() == SpaceSelectedType::pngLibrary;
    const QString spaceId = png ? folderIdAt(SpaceSelectedType::pngLibrary, aiIndex.value())
                                : folderIdAt(SpaceSelectedType::worksLibrary, worksIndex.value());
    ReductionQuery query{{QStringLiteral("fileType"), png ? QStringLiteral("1") : spaceType},
                         {QStringLiteral("current"), QString::number(current)},
                         {QStringLiteral("size"), QString::number(size)}};
    // With no folder selected the parameter is left out instead of being sent empty.
    if (!spaceId.isEmpty()) query.append({QStringLiteral("spaceId"), spaceId});
    isFilesLoading.set(true);
    // Noted at sending time and compared in the reply, to tell whether the list was reset in
    // between.
    const int epoch = _filesEpoch;
    sendReduction(QStringLiteral("GET"), HttpApi::userspace_folders_source_file(), query, std::nullopt, this,
                  [this, epoch, done](HttpResult r) {
                      isFilesLoading.set(false);
                      if (!r.ok) {
                          logFailure(r);
                      } else if (SpaceJson::isSuccess(r.data) && epoch == _filesEpoch) {
                          const Json data = SpaceJson::data(r.data);
                          // A reply without a total counts as 0, which makes scrollListener stop
                          // asking for pages.
                          total = MaterialJson::integer(data, "total").value_or(0);
                          // Missing and null records are both read as an empty page.
                          Json records = data.is_object() && data.contains("records") && !data["records"].is_null()
                                             ? data["records"]
                                             : Json::array();
                          const QList<UserSpaceFileSourceModel> read = spaceFilesOf(records);
                          // Pages are appended, so the list grows as the user scrolls;
                          // cleanFilesReqData is what empties it.
                          files.update([&](QList<UserSpaceFileSourceModel>& l) { l.append(read); });
                      }
                      if (done) done();
                  });
}

void SpaceTrashReductionController::attachScroll(QScrollBar* bar) {
    // Cuts just the links from the old bar to this controller; other listeners of that bar keep
    // theirs.
    if (scrollController) disconnect(scrollController, nullptr, this, nullptr);
    scrollController = bar;
    if (bar) connect(bar, &QScrollBar::valueChanged, this, [this] { scrollListener(); });
}

void SpaceTrashReductionController::scrollListener() {
    if (!scrollController || scrollController->value() != scrollController->maximum()) return;
    // One page at a time: a scroll event while a page loads asks for nothing, so no page comes
    // twice or out of order.
    if (isFilesLoading.value()) return;
    // With 20 of 45 files loaded another page is requested; with all 45 loaded nothing is.
    if (files.value().size() >= total) return;
    ++current;
    fecthFilesSourceList();
}

void SpaceTrashReductionController::selectRow(SpaceSelectedType list, int row) {
    Rx<int>& index = list == SpaceSelectedType::pngLibrary ? aiIndex : worksIndex;
    // Choosing the current row again changes nothing, so its loaded files and an open rename stay.
    if (selectedType.value() == list && index.value() == row) return;
    selectedType.set(list);
    index.set(row);
    (list == SpaceSelectedType::pngLibrary ? isAiFolderEditing : isWorksFolderEditing).set(false);
    // The type and row must be set before this point, because the fetch reads them to find the
    // folder. The reset must come before the fetch, so that the request starts at page 1 under the
    // new epoch.
    cleanFilesReqData();
    fecthFilesSourceList();
}

// Remembers which row the menu was opened on, apart from the selected row. Rename and delete read
// this target later, when an entry is chosen.
void SpaceTrashReductionController::menuAt(SpaceSelectedType list, int row, QPoint globalPosition) {
    menuType = list;
    menuIndex.set(row);
    menuPosition = globalPosition;
}

void SpaceTrashReductionController::startRename() {
    const bool png = menuType == SpaceSelectedType::pngLibrary;
    (png ? aiIndex : worksIndex).set(menuIndex.value());
    // Starting from an empty name means that ending the edit without typing is treated by
    // endEditing as a cancel.
    newFolderName.set(QString());
    (png ? isAiFolderEditing : isWorksFolderEditing).set(true);
}

// Creates a folder, reads the list again, then selects row 0 and opens it for renaming, so it
// counts on the new folder being listed first. selectedType has to be set beforehand because
// createNewFolder derives the space type from it, and menuType because the rename that follows
// uses it to pick the list.
void SpaceTrashReductionController::newFolder() {
    const SpaceSelectedType list = isWorks() ? SpaceSelectedType::worksLibrary : SpaceSelectedType::pngLibrary;
    selectedType.set(list);
    menuType = list;
    createNewFolder([this, list] {
        const bool png = list == SpaceSelectedType::pngLibrary;
        fecthSpaceFolders(png ? QStringLiteral("1") : QStringLiteral("0"), [this, png] {
            (png ? aiIndex : worksIndex).set(0);
            newFolderName.set(QString());
            menuIndex.set(0);
            (png ? isAiFolderEditing : isWorksFolderEditing).set(true);
        });
    });
}

void SpaceTrashReductionController::createNewFolder(std::function<void()> onCreated) {
    const Json body{{"spaceType", selectedType.value() == SpaceSelectedType::pngLibrary ? "1" : "0"}};
    sendReduction(QStringLiteral("POST"), HttpApi::add_folders(), {}, body, this,
                  [this, onCreated](HttpResult r) { actionOutcome(r, onCreated); });
}

void SpaceTrashReductionController::renamedFileName() {
    isWorksFolderEditing.set(true);
    worksIndex.set(menuIndex.value());
    const QString id = folderIdAt(SpaceSelectedType::worksLibrary, menuIndex.value()), name = newFolderName.value();
    // The name has been copied already. Clearing it here also means that a second endEditing
    // during the request finds no name and sends no second rename.
    newFolderName.set(QString());
    // On success the callback runs after the folder list has been fetched again, so the edit field
    // stays until the new name can be shown.
    renamedFolder(id, name, [this] {
        isWorksFolderEditing.set(false);
        menuIndex.set(kNoRow);
    });
}

// Same sequence as renamedFileName, on aiFolders and its own index and editing flag.
void SpaceTrashReductionController::renamedFilePngName() {
    isAiFolderEditing.set(true);
    aiIndex.set(menuIndex.value());
    const QString id = folderIdAt(SpaceSelectedType::pngLibrary, menuIndex.value()), name = newFolderName.value();
    newFolderName.set(QString());
    renamedFolder(id, name, [this] {
        isAiFolderEditing.set(false);
        menuIndex.set(kNoRow);
    });
}

void SpaceTrashReductionController::emptyName() {
    isWorksFolderEditing.set(false);
    if (selectedType.value() == SpaceSelectedType::pngLibrary) isAiFolderEditing.set(false);
    menuIndex.set(kNoRow);
}

// Does nothing unless the list in menuType is being renamed, so a call after the edit has finished
// has no effect. An empty name cancels; any other is sent as typed.
void SpaceTrashReductionController::endEditing() {
    const bool png = menuType == SpaceSelectedType::pngLibrary;
    if (!(png ? isAiFolderEditing : isWorksFolderEditing).value()) return;
    if (newFolderName.value().isEmpty()) emptyName();
    else if (png) renamedFilePngName();
    else renamedFileName();
}

void SpaceTrashReductionController::renamedFolder(const QString& id, const QString& name, std::function<void()> onDone) {
    // Fixed before sending, since the menu may be opened on the other list before the reply
    // arrives.
    const QString type = menuType == SpaceSelectedType::pngLibrary ? QStringLiteral("1") : QStringLiteral("0");
    const Json body{{"id", id.toStdString()}, {"spaceName", name.toStdString()}};
    sendReduction(QStringLiteral("PUT"), HttpApi::add_folders(), {}, body, this, [this, type, onDone](HttpResult r) {
        if (r.ok && SpaceJson::isSuccess(r.data)) {
            fecthSpaceFolders(type, onDone);
            return;
        }
        // Only failures get here, so no success handler is needed; the call just logs or shows the
        // reason.
        actionOutcome(r, {});
        // A refused or failed rename still ends the editing.
        if (onDone) onDone();
    });
}

void SpaceTrashReductionController::deleteFile() {
    QString id;
    // Any other menuType leaves the id empty, and deletedFolder then sends nothing.
    if (menuType == SpaceSelectedType::pngLibrary || menuType == SpaceSelectedType::worksLibrary)
        id = folderIdAt(menuType, menuIndex.value());
    deletedFolder(id);
}

void SpaceTrashReductionController::deletedFolder(const QString& id, std::function<void()> onDone) {
    if (id.isEmpty()) return;
    const QString type = menuType == SpaceSelectedType::pngLibrary ? QStringLiteral("1") : QStringLiteral("0");
    sendReduction(QStringLiteral("DELETE"), HttpApi::add_folders(), {{QStringLiteral("id"), id}}, std::nullopt, this,
                  [this, type, onDone](HttpResult r) {
                      // Delete, folder fetch and file fetch run strictly one after another. The
                      // selected row number is kept: if row 2 is selected and deleted, the files
                      // loaded next belong to whichever folder now stands at row 2. Unlike in
                      // renamedFolder, onDone is not run when the deletion fails.
                      actionOutcome(r, [this, type, onDone] {
                          fecthSpaceFolders(type, [this, onDone] {
                              cleanFilesReqData();
                              fecthFilesSourceList(onDone);
                          });
                      });
                  });
}

// Restores the trashed item into the folder selected in the current list. Without a folder it
// shows a message and sends nothing. The dialog closes and onDone runs only after the server
// reports success; after a failure the dialog stays open for another try.
void SpaceTrashReductionController::reduction(const QString& trashId, std::function<void()> onDone) {
    const bool png = selectedType.value() == SpaceSelectedType::pngLibrary;
    const QString folderId = png ? folderIdAt(SpaceSelectedType::pngLibrary, aiIndex.value())
                                 : folderIdAt(SpaceSelectedType::worksLibrary, worksIndex.value());
    if (folderId.isEmpty()) {
        EasyLoading::showError(StringExt::localString(QStringLiteral("PLEASE_CREATE_A_FOLDER_FIRST")));
        return;
    }
    isRestoring.set(true);
    const Json body{{"id", trashId.toStdString()}, {"folderId", folderId.toStdString()}};
    sendReduction(QStringLiteral("PUT"), HttpApi::userspace_deleted_trash_source_file(), {}, body, this,
                  [this, onDone](HttpResult r) {
                      // Reset before the outcome is examined, so that each path ends the busy
                      // state and nothing touches this object after closeDialog.
                      isRestoring.set(false);
                      if (!r.ok) {
                          Log::d(this, r.message);
                          return;
                      }
                      if (SpaceJson::isSuccess(r.data)) {
                          closeDialog(onDone);
                          return;
                      }
                      EasyLoading::showError(SpaceJson::message(r.data));
                  });
}

// The callback is copied to a local because running it may destroy this object together with its
// popDialog member. onDone is a by-value parameter and outlives the object for the same reason.
void SpaceTrashReductionController::closeDialog(std::function<void()> onDone) {
    // The dialog (and this controller with it) goes first; `onDone` must not need either.
    auto pop = popDialog;
    if (pop) pop();
    if (onDone) onDone();
}
