/*
 * Loads and edits the cloud space: folders, files, favourites, recycle bin and capacity, held in
 * observable values that the views follow. Entering the tab loads folders and capacity first and
 * then the files of the first folder; later choices set the section and folder before they load,
 * because the loaders read both from the shared state. Answers arrive asynchronously, so lists
 * carry an epoch that rises when they are emptied, and some loads a sequence number, and an
 * outdated answer is not applied. The page number, the total and the canRequest gate are shared by
 * files and favourites. Opening a file on the board fetches a vector design or a picture and ends
 * in joinDrawCallbak.
 */
#include "pages/space/space_new_controller.h"

#include <QScrollBar>
#include <QTimer>
#include <memory>

#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "localization/i18n_event.h"
#include "localization/string_ext.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_view.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/material/model/material_service.h"
#include "platform/image_codec.h"
#include "widgets/easy_loading/easy_loading.h"

using SpaceJson::Json;

SpaceTimerSource defaultSpaceTimer() {
    // The context object ties the call to its lifetime: if it is destroyed before the time is up,
    // Qt drops the call.
    return [](int ms, QObject* context, std::function<void()> fn) { QTimer::singleShot(ms, context, std::move(fn)); };
}

SpaceImageOpener standInImageOpener() {
    // Only writes to the log; the second argument, the callback for after an import, is not run.
    return [](const QByteArray& picture, std::function<void()>) {
        Log::d(QStringLiteral("SpaceNewController"),
               QStringLiteral("image conversion dialog not available; picture of %1 bytes not opened").arg(picture.size()));
    };
}

SpaceImageOpener& registeredImageOpener() {
    // Returned by reference to one static, so assigning to the result replaces the opener for
    // later readers.
    static SpaceImageOpener opener = [](const QByteArray& picture, std::function<void()> afterImport) {
        auto* window = ControllerRegistry::instance().find<MainWindowController>();
        QWidget* context = window ? window->context.data() : nullptr;
        // Falls back to the logging opener in two cases: there is no window to attach the dialog
        // to, or open returns false.
        if (!context || !MainImageConversionView::open(context, picture, {}, std::move(afterImport)))
            standInImageOpener()(picture, {});
    };
    return opener;
}

namespace {

using Query = QList<QPair<QString, QString>>;

void sendSpace(const QString& method, const QString& url, const Query& query, std::optional<Json> body,
               const QObject* context, std::function<void(HttpResult)> reply) {
    HttpRequestOptions o;
    o.method = method;
    o.url = url;
    o.queryParameters = query;
    o.data = std::move(body);
    HttpClient::instance().request(std::move(o), context, std::move(reply));
}

QString text(const std::optional<QString>& v) { return v.value_or(QString()); }

// The search text as sent: an empty text still travels as "key=".
QString searchText(const TextEditingController& c) {
    const QString t = c.text();
    return t.isNull() ? QStringLiteral("") : t;
}

QString localized(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

QString firstFolderId(const QList<UserSpaceFoldersModel>& folders) {
    return folders.isEmpty() ? QString() : text(folders.first().id);
}

// `data.total` as an integer, 0 when absent or of another kind.
int totalOf(const Json& data) {
    auto t = MaterialJson::integer(data, "total");
    return t.value_or(0);
}

Json recordsOf(const Json& data) {
    // Data of another kind, a missing field and a null all become an empty array, so the parsers
    // are not handed a null.
    if (!data.is_object()) return Json::array();
    auto it = data.find("records");
    return it == data.end() || it->is_null() ? Json::array() : *it;
}

}  // namespace

SpaceNewController::SpaceNewController(QObject* parent) : ScreenController(parent) {
    // May be null; the methods that use it test for that.
    mainWindowController = ControllerRegistry::instance().find<MainWindowController>();
}

SpaceNewController::~SpaceNewController() { dispose(); }

// --- lifecycle ----------------------------------------------------------------------------------

void SpaceNewController::onInit() {
    if (mainWindowController) {
        _tabConnection = connect(&mainWindowController->tabIndex, &RxBase::changed, this, [this] { tabListener(); });
        // Made while the tab already shows: that is the entry.
        tabListener();
    }
    subscription = eventBus().on<LocaleChangeEvent>([this](const std::shared_ptr<const LocaleChangeEvent>&) { refreshWhenSetting(); });
}

void SpaceNewController::dispose() {
    disconnect(_tabConnection);
    subscription.cancel();
}

void SpaceNewController::tabListener() {
    if (!mainWindowController) return;
    const int index = mainWindowController->tabIndex.value();
    // The last index is kept for other tabs as well, so leaving the space tab and coming back
    // counts as a new entry and loads again.
    if (index == lastTabIndex) return;
    lastTabIndex = index;
    if (index != kCloudSpaceTab) return;
    // Loaded rows are appended, so without this a second entry would show the files twice.
    emptyFiles();
    fetchData();
}

void SpaceNewController::loadFoldersAndCapacity(std::function<void()> then) {
    // Three requests share one counter on the heap, which outlives this call. It goes 3, 2, 1, 0
    // in whatever order the answers come, and the last one ends the skeleton and runs `then`. Each
    // loader must therefore call its callback on failure too, or the skeleton would stay.
    auto pending = std::make_shared<int>(3);
    auto finished = [this, pending, then] {
        if (--*pending != 0) return;
        timer(kSkeletonMs, this, [this] { isSkeleton.set(false); });
        if (then) then();
    };
    fecthSpaceFolders(QStringLiteral("0"), finished);
    fecthSpaceFolders(QStringLiteral("1"), finished);
    fecthSpaceCapacity(finished);
}

void SpaceNewController::fetchData() {
    // The file query needs a folder id, so it waits until the folders are there.
    loadFoldersAndCapacity([this] {
        if (!worksFolders.value().isEmpty()) {
            const UserSpaceFoldersModel& first = worksFolders.value().first();
            worksFolderId.set(text(first.id));
            title.set(text(first.spaceName));
        }
        fecthFilesSourceList();
    });
}

void SpaceNewController::refreshWhenSetting() {
    loadFoldersAndCapacity([this] {
        // Keeps the chosen section and folder. With no works folder after the reload, the lists
        // stay as they are.
        if (worksFolders.value().isEmpty()) return;
        // The list is emptied and read anew, so paging has to start again at the first page.
        current = 1;
        total = 0;
        switch (selectedType.value()) {
        case SpaceSelectedType::worksLibrary:
        case SpaceSelectedType::pngLibrary:
            emptyFiles();
            fecthFilesSourceList();
            break;
        case SpaceSelectedType::collect:
            emptyCollect();
            fecthCollectSourceList();
            break;
        default:
            emptyTrash();
            fecthTrashSourceAndFilesList();
            break;
        }
    });
}

// --- loads --------------------------------------------------------------------------------------

void SpaceNewController::logLoadFailure(const HttpResult& r) {
    QString code = QString::number(r.code), message = r.message;
    // r.ok only says that the request got through. A refusal by the service then has its code and
    // text in the body, which replace those of the transport.
    if (r.ok) {
        code = MaterialJson::codeText(r.data);
        message = SpaceJson::message(r.data);
    }
    Log::e(this, QStringLiteral("code=") + code + QStringLiteral("==msg=") + message);
}

void SpaceNewController::emptyFiles() {
    // Raised with every emptying: a request sent at epoch 4 whose answer comes at epoch 5 finds
    // the numbers different and does not add its rows to the new list.
    ++_filesEpoch;
    files.update([](QList<UserSpaceFileSourceModel>& l) { l.clear(); });
}

void SpaceNewController::emptyCollect() {
    ++_collectEpoch;
    collectList.update([](QList<MaterialListRecords>& l) { l.clear(); });
}

void SpaceNewController::emptyTrash() {
    ++_trashEpoch;
    trashList.update([](QList<UserSpaceTrashListModel>& l) { l.clear(); });
}

void SpaceNewController::emptyTrashChildren() {
    ++_trashChildEpoch;
    trashChildList.update([](QList<UserSpaceTrashChildModel>& l) { l.clear(); });
}

void SpaceNewController::cleanFilesReqData() {
    // All three lists go, whichever section is shown, so late answers for the section just left
    // are dropped as well. The children of an opened trashed folder are not touched.
    emptyFiles();
    emptyCollect();
    emptyTrash();
    current = 1;
    total = 0;
}

void SpaceNewController::fecthSpaceCapacity(std::function<void()> done) {
    const int seq = ++_capacitySeq;
    sendSpace(QStringLiteral("GET"), HttpApi::userspace_capacity(), {}, std::nullopt, this, [this, done, seq](HttpResult r) {
        // While a later request is out, this answer may predate what that one reflects.
        if (seq == _capacitySeq) {
            if (r.ok && SpaceJson::isSuccess(r.data)) {
                const Json data = SpaceJson::data(r.data);
                capacity.set(UserSpaceCapacity::fromJson(data.is_object() ? data : Json::object()));
            } else {
                logLoadFailure(r);
            }
        }
        // Runs for an outdated answer too, because loadFoldersAndCapacity counts callbacks and not
        // applied results.
        if (done) done();
    });
}

void SpaceNewController::fecthSpaceFolders(const QString& spaceType, std::function<void()> done) {
    // Type "0" fills the works folders; another value, here "1", fills the AI folders.
    const bool works = spaceType == QLatin1String("0");
    sendSpace(QStringLiteral("GET"), HttpApi::userspace_folders(), {{QStringLiteral("spaceType"), spaceType}}, std::nullopt,
              this, [this, works, done](HttpResult r) {
                  Rx<QList<UserSpaceFoldersModel>>& list = works ? worksFolders : aiFolders;
                  if (r.ok) {
                      // Any answer empties the list it is for, whatever it says.
                      QList<UserSpaceFoldersModel> read;
                      if (SpaceJson::isSuccess(r.data)) read = spaceFoldersOf(SpaceJson::data(r.data));
                      else logLoadFailure(r);
                      list.update([&](QList<UserSpaceFoldersModel>& l) { l = std::move(read); });
                  } else {
                      // A request that failed on the way says nothing about the folders, so the
                      // old list stays.
                      logLoadFailure(r);
                  }
                  if (done) done();
              });
}

void SpaceNewController::fecthFilesSourceList(std::function<void()> done) {
    // Type and folder are read now, at sending, so callers must set them first.
    const bool png = selectedType.value() == SpaceSelectedType::pngLibrary;
    const QString spaceId = png ? aiFolderId.value() : worksFolderId.value();
    Query query{{QStringLiteral("fileType"), png ? QStringLiteral("1") : QStringLiteral("0")},
                {QStringLiteral("current"), QString::number(current)},
                {QStringLiteral("size"), QString::number(size)},
                {QStringLiteral("fileNameSave"), searchText(searchController)}};
    // Without a folder the parameter is left out altogether and not sent empty.
    if (!spaceId.isEmpty()) query.append({QStringLiteral("spaceId"), spaceId});
    // The two numbers guard different things: the sequence tells whether this is the newest
    // request, the epoch whether the list is still the one the request was made for.
    const int seq = ++_filesSeq, epoch = _filesEpoch;
    isFilesLoading.set(true);
    // Closes the gate for the next page, so scrolling at the bottom cannot ask for the same page
    // twice.
    canRequest = false;
    sendSpace(QStringLiteral("GET"), HttpApi::userspace_folders_source_file(), query, std::nullopt, this,
              [this, seq, epoch, done](HttpResult r) {
                  // Only the newest request may end the loading state; an older answer would
                  // otherwise hide the animation while the newer one is still out.
                  if (seq == _filesSeq) {
                      isFilesLoading.set(false);
                      canRequest = true;
                  }
                  if (!r.ok || !SpaceJson::isSuccess(r.data)) {
                      logLoadFailure(r);
                  } else if (epoch == _filesEpoch && seq == _filesSeq) {
                      const Json data = SpaceJson::data(r.data);
                      total = totalOf(data);
                      const QList<UserSpaceFileSourceModel> read = spaceFilesOf(recordsOf(data));
                      // Appends, as this may be a later page. For a fresh list the caller has to
                      // empty it beforehand.
                      files.update([&](QList<UserSpaceFileSourceModel>& l) { l.append(read); });
                  }
                  if (done) done();
              });
}

void SpaceNewController::fecthCollectSourceList(std::function<void()> done) {
    const Query query{{QStringLiteral("current"), QString::number(current)},
                      {QStringLiteral("size"), QString::number(size)},
                      {QStringLiteral("mateName"), searchText(searchController)}};
    const int seq = ++_collectSeq, epoch = _collectEpoch;
    isCollectLoading.set(true);
    canRequest = false;
    sendSpace(QStringLiteral("GET"), HttpApi::userspace_collect_source_file(), query, std::nullopt, this,
              [this, seq, epoch, done](HttpResult r) {
                  if (seq == _collectSeq) {
                      isCollectLoading.set(false);
                      canRequest = true;
                  }
                  if (!r.ok || !SpaceJson::isSuccess(r.data)) {
                      logLoadFailure(r);
                  } else if (epoch == _collectEpoch && seq == _collectSeq) {
                      const Json data = SpaceJson::data(r.data);
                      // If the records cannot be read, both the list and the total keep their
                      // values.
                      if (auto read = spaceCollectOf(recordsOf(data))) {
                          total = totalOf(data);
                          collectList.update([&](QList<MaterialListRecords>& l) { l.append(*read); });
                      }
                  }
                  if (done) done();
              });
}

void SpaceNewController::fecthTrashSourceAndFilesList(std::function<void()> done) {
    // The bin is not paged and has no sequence number. The callers here empty the list before
    // loading, which raises the epoch, so of two overlapping loads only the later one adds rows.
    const int epoch = _trashEpoch;
    ++_trashInFlight;
    isTrashLoading.set(true);
    sendSpace(QStringLiteral("GET"), HttpApi::userspace_trash_source_file(),
              {{QStringLiteral("fileName"), searchText(searchController)}}, std::nullopt, this, [this, epoch, done](HttpResult r) {
                  // Top level and opened folder share this flag, so requests are counted: with two
                  // out, the first answer leaves 1 and the animation goes on until the second.
                  isTrashLoading.set(--_trashInFlight > 0);
                  if (!r.ok || !SpaceJson::isSuccess(r.data)) {
                      logLoadFailure(r);
                  } else if (epoch == _trashEpoch) {
                      const QList<UserSpaceTrashListModel> read = spaceTrashOf(SpaceJson::data(r.data));
                      trashList.update([&](QList<UserSpaceTrashListModel>& l) { l.append(read); });
                  }
                  if (done) done();
              });
}

void SpaceNewController::fecthTrashSourceChildList(std::function<void()> done) {
    // An epoch of its own, so opening another trashed folder outdates the answer for the previous
    // one without touching the top level.
    const int epoch = _trashChildEpoch;
    ++_trashInFlight;
    isTrashLoading.set(true);
    sendSpace(QStringLiteral("GET"), HttpApi::userspace_deleted_trash_source_file(),
              {{QStringLiteral("fileNameSave"), searchText(searchController)}, {QStringLiteral("spaceId"), trashFolderId.value()}},
              std::nullopt, this, [this, epoch, done](HttpResult r) {
                  isTrashLoading.set(--_trashInFlight > 0);
                  if (!r.ok || !SpaceJson::isSuccess(r.data)) {
                      logLoadFailure(r);
                  } else if (epoch == _trashChildEpoch) {
                      const Json data = SpaceJson::data(r.data);
                      // An empty array or data of another kind leaves the list as it was, which is
                      // empty after openTrashFolder.
                      if (data.is_array() && !data.empty()) {
                          if (auto read = spaceTrashChildrenOf(data))
                              trashChildList.update([&](QList<UserSpaceTrashChildModel>& l) { l.append(*read); });
                      }
                  }
                  if (done) done();
              });
}

// --- paging and search --------------------------------------------------------------------------

void SpaceNewController::attachScroll(QScrollBar* bar) {
    // The old bar is let go first, so it can no longer start page loads here. A null bar just
    // detaches.
    if (scrollController) disconnect(scrollController, nullptr, this, nullptr);
    scrollController = bar;
    if (bar) connect(bar, &QScrollBar::valueChanged, this, [this] { scrollListener(); });
}

void SpaceNewController::scrollListener() {
    // Acts only when the bar stands exactly at its end.
    if (!scrollController || scrollController->value() != scrollController->maximum()) return;
    switch (selectedType.value()) {
    case SpaceSelectedType::collect:
        // With 40 of 45 entries loaded, the next page is fetched; at 45 of 45, or while a request
        // is out, nothing happens.
        if (collectList.value().size() < total && canRequest) {
            ++current;
            fecthCollectSourceList();
        }
        break;
    case SpaceSelectedType::trash: break;
    default:
        if (files.value().size() < total && canRequest) {
            ++current;
            fecthFilesSourceList();
        }
        break;
    }
}

void SpaceNewController::search() {
    isSearchActive.set(true);
    // Must precede the load: it sets the page back to 1 and drops rows that belong to the previous
    // search text.
    cleanFilesReqData();
    switch (selectedType.value()) {
    case SpaceSelectedType::collect: fecthCollectSourceList(); break;
    // In an opened trashed folder too: the top level is what is searched.
    case SpaceSelectedType::trash: fecthTrashSourceAndFilesList(); break;
    default: fecthFilesSourceList(); break;
    }
}

// --- sections -----------------------------------------------------------------------------------

void SpaceNewController::selectWorksFolder(const UserSpaceFoldersModel& folder) {
    const QString id = text(folder.id);
    // While files are loading, a choice of folder is ignored and not queued.
    if (isFilesLoading.value()) return;
    if (selectedType.value() == SpaceSelectedType::worksLibrary && worksFolderId.value() == id) return;
    selectedType.set(SpaceSelectedType::worksLibrary);
    // Only one of the two folder ids is set at a time, so the sidebar has a single open folder.
    aiFolderId.set(QString());
    worksFolderId.set(id);
    isWorksFolderEditing.set(false);
    // Type and folder id are in place by now; emptying, then loading, is the order the appending
    // loader relies on.
    cleanFilesReqData();
    fecthFilesSourceList();
    title.set(text(folder.spaceName));
    renameFolderId.set(QString());
}

void SpaceNewController::selectAiFolder(const UserSpaceFoldersModel& folder) {
    const QString id = text(folder.id);
    // The mirror of selectWorksFolder: the same guards and order, with the roles of the two folder
    // ids exchanged.
    if (isFilesLoading.value()) return;
    if (selectedType.value() == SpaceSelectedType::pngLibrary && aiFolderId.value() == id) return;
    selectedType.set(SpaceSelectedType::pngLibrary);
    worksFolderId.set(QString());
    aiFolderId.set(id);
    isAiFolderEditing.set(false);
    cleanFilesReqData();
    fecthFilesSourceList();
    title.set(text(folder.spaceName));
    renameFolderId.set(QString());
}

void SpaceNewController::selectCollect() {
    if (selectedType.value() == SpaceSelectedType::collect) return;
    selectedType.set(SpaceSelectedType::collect);
    worksFolderId.set(QString());
    aiFolderId.set(QString());
    // Also raises the files' epoch, so a file list still on its way is not added after the switch.
    cleanFilesReqData();
    fecthCollectSourceList();
    title.set(localized("FAVORITE"));
}

void SpaceNewController::selectTrash() {
    if (selectedType.value() == SpaceSelectedType::trash) return;
    worksFolderId.set(QString());
    aiFolderId.set(QString());
    selectedType.set(SpaceSelectedType::trash);
    // The bin opens at its top level, even if a folder inside it was open when it was last left.
    isTrashChildShown.set(false);
    cleanFilesReqData();
    fecthTrashSourceAndFilesList();
    title.set(localized("TRASH_BIN"));
}

void SpaceNewController::openTrashFolder(const UserSpaceTrashListModel& entry) {
    // Only folders can be opened; a value other than 1 counts as a folder.
    if (entry.isFile == 1) return;
    trashFolderId.set(text(entry.id));
    isTrashChildShown.set(true);
    title.set(text(entry.spaceName));
    // The new rows are appended, so those of the folder opened before have to go first.
    emptyTrashChildren();
    fecthTrashSourceChildList();
}

void SpaceNewController::backToTrash() {
    title.set(localized("TRASH_BIN"));
    // Nothing is loaded here: the top level list was kept while the folder was open.
    isTrashChildShown.set(false);
}

// --- folders ------------------------------------------------------------------------------------

void SpaceNewController::actionOutcome(const HttpResult& r, const std::function<void()>& onSuccess,
                                       const std::function<void()>& onRefused) {
    // One of three outcomes. A request that did not get through is only logged and runs neither
    // callback; success runs onSuccess; a refusal by the service runs onRefused and then shows the
    // service's message.
    if (!r.ok) {
        Log::d(this, r.message);
        return;
    }
    if (SpaceJson::isSuccess(r.data)) {
        if (onSuccess) onSuccess();
        return;
    }
    if (onRefused) onRefused();
    // The service's own words, shown as they are.
    EasyLoading::showError(SpaceJson::message(r.data));
}

void SpaceNewController::newFolder(SpaceSelectedType kind) {
    const bool png = kind == SpaceSelectedType::pngLibrary;
    if ((png ? aiFolders : worksFolders).value().size() >= kMaxFolders) return;
    // Set before the request, because createNewFolder takes the folder type from selectedType.
    selectedType.set(kind);
    // Later renames and deletions read menuType to know which folder list to load again.
    menuType = kind;
    (png ? isAiFolderEditing : isWorksFolderEditing).set(true);
    // The steps follow one another: create, load the folder list again, then open the rename on
    // its first entry, whose id is only known after the reload.
    createNewFolder([this, png] {
        fecthSpaceFolders(png ? QStringLiteral("1") : QStringLiteral("0"), [this, png] {
            (png ? isAiExpanded : isWorksExpanded).set(true);
            // The service lists the new folder first.
            renameFolderId.set(firstFolderId((png ? aiFolders : worksFolders).value()));
            (png ? isAiFolderEditing : isWorksFolderEditing).set(false);
        });
    });
}

void SpaceNewController::createNewFolder(std::function<void()> onCreated) {
    if (!canRequest) return;
    canRequest = false;
    // The gate opens again after a fixed time and not with the answer, which keeps quick repeated
    // clicks from making several folders. Paging uses the same gate.
    timer(kNewFolderGapMs, this, [this] { canRequest = true; });
    const Json body{{"spaceType", spaceTypeOf(selectedType.value()).toStdString()}};
    sendSpace(QStringLiteral("POST"), HttpApi::add_folders(), {}, body, this,
              [this, onCreated](HttpResult r) { actionOutcome(r, onCreated); });
}

void SpaceNewController::startRename(const QString& folderId) {
    renameFolderId.set(folderId);
    // The focus is asked for after a delay, and the id is captured so that the signal names the
    // folder this call was made for.
    timer(kRenameFocusMs, this, [this, folderId] { emit renameFocusRequested(folderId); });
}

void SpaceNewController::endRename(SpaceSelectedType kind) {
    // An empty name counts as giving up: no request is sent and the old name remains.
    if (newFolderName.value().isEmpty()) emptyName();
    else if (kind == SpaceSelectedType::pngLibrary) renamedFilePngName();
    else renamedFileName();
}

void SpaceNewController::renamedFileName() {
    // Both values are copied now, since the observables may have changed by the time the answer is
    // in.
    const QString id = renameFolderId.value(), name = newFolderName.value();
    // Runs only after the folder list has been loaded again, so the edit field closes onto the new
    // name.
    renamedFolder(id, name, [this, id, name] {
        newFolderName.set(QString());
        isWorksFolderEditing.set(false);
        renameFolderId.set(QString());
        // The heading follows the rename only if the renamed folder is the one that is open.
        if (id == worksFolderId.value()) title.set(name);
    });
}

void SpaceNewController::renamedFilePngName() {
    const QString id = renameFolderId.value(), name = newFolderName.value();
    // As in renamedFileName, but it closes the AI editing flag and compares with the open AI
    // folder.
    renamedFolder(id, name, [this, id, name] {
        newFolderName.set(QString());
        isAiFolderEditing.set(false);
        renameFolderId.set(QString());
        if (id == aiFolderId.value()) title.set(name);
    });
}

void SpaceNewController::emptyName() {
    isWorksFolderEditing.set(false);
    if (selectedType.value() == SpaceSelectedType::pngLibrary) isAiFolderEditing.set(false);
    renameFolderId.set(QString());
}

void SpaceNewController::renamedFolder(const QString& id, const QString& name, std::function<void()> onDone) {
    // Worked out at sending, so a menu opened on the other kind in the meantime does not change
    // which list is loaded again.
    const QString spaceType = spaceTypeOf(menuType);
    const Json body{{"id", id.toStdString()}, {"spaceName", name.toStdString()}};
    sendSpace(QStringLiteral("PUT"), HttpApi::add_folders(), {}, body, this, [this, spaceType, onDone](HttpResult r) {
        if (r.ok && SpaceJson::isSuccess(r.data)) {
            fecthSpaceFolders(spaceType, onDone);
            return;
        }
        // The rename stays open with the typed name gone.
        newFolderName.set(QString());
        // Success has returned above, so there is no success callback to pass; this only logs the
        // failure or shows the refusal.
        actionOutcome(r, {});
    });
}

void SpaceNewController::deletedFolder(const QString& id, std::function<void()> onDone) {
    if (id.isEmpty()) return;
    // Captured for the whole chain of answers below, as menuType may change meanwhile.
    const bool png = menuType == SpaceSelectedType::pngLibrary;
    sendSpace(QStringLiteral("DELETE"), HttpApi::add_folders(), {{QStringLiteral("id"), id}}, std::nullopt, this,
              [this, png, onDone](HttpResult r) {
                  actionOutcome(r, [this, png, onDone] {
                      // The folders are loaded before a new one is chosen, so the deleted folder
                      // is no longer a candidate.
                      fecthSpaceFolders(png ? QStringLiteral("1") : QStringLiteral("0"), [this, png, onDone] {
                          if (onDone) onDone();
                          emptyFiles();
                          title.set(QString());
                          if (png) {
                              // Falls back to the first remaining folder. With none left the id is
                              // empty, and the file query then goes out without a spaceId.
                              aiFolderId.set(firstFolderId(aiFolders.value()));
                              selectedType.set(SpaceSelectedType::pngLibrary);
                          } else {
                              worksFolderId.set(firstFolderId(worksFolders.value()));
                              selectedType.set(SpaceSelectedType::worksLibrary);
                          }
                          current = 1;
                          total = 0;
                          // Capacity is asked for once the file load has ended, whether it
                          // succeeded or not.
                          fecthFilesSourceList([this] { fecthSpaceCapacity(); });
                      });
                  });
              });
}

// --- files, favourites, recycle bin -------------------------------------------------------------

void SpaceNewController::renameSource(const QString& id, const QString& newName, std::function<void()> onFail) {
    const Json body{{"id", id.toStdString()}, {"newName", newName.toStdString()}};
    sendSpace(QStringLiteral("PUT"), HttpApi::userspace_folders_source_file(), {}, body, this, [this, onFail](HttpResult r) {
        // On success the list is read again from page 1, not patched in place, which also puts the
        // view back to the first page. onFail runs for a refusal by the service, where the card
        // restores the old name.
        actionOutcome(
            r,
            [this] {
                cleanFilesReqData();
                fecthFilesSourceList();
            },
            onFail);
    });
}

void SpaceNewController::deleteFilesSource(const QString& id) {
    if (id.isEmpty()) return;
    sendSpace(QStringLiteral("DELETE"), HttpApi::userspace_folders_source_file(), {{QStringLiteral("id"), id}}, std::nullopt,
              this, [this, id](HttpResult r) {
                  actionOutcome(r, [this, id] {
                      files.update([&](QList<UserSpaceFileSourceModel>& l) {
                          // The id is optional in the model; an entry without one is never equal
                          // to a given id and so stays.
                          l.removeIf([&](const UserSpaceFileSourceModel& f) { return f.id == id; });
                      });
                      fecthSpaceCapacity();
                  });
              });
}

void SpaceNewController::deletedCollect(const QString& materialId) {
    // The same gate as for paging, so a removal is ignored while a page is loading and no page is
    // loaded during a removal.
    if (materialId.isEmpty() || !canRequest) return;
    canRequest = false;
    sendSpace(QStringLiteral("DELETE"), MaterialService::withId(HttpApi::collectCancelMaterial(), materialId), {},
              std::nullopt, this, [this, materialId](HttpResult r) {
                  if (r.ok && SpaceJson::isSuccess(r.data)) {
                      collectList.update([&](QList<MaterialListRecords>& l) {
                          l.removeIf([&](const MaterialListRecords& m) { return m.id == materialId; });
                      });
                      // After a success the gate opens with a delay, which spaces out quick
                      // removals; after a failure it opens at once so the user can try again.
                      timer(kCollectGapMs, this, [this] { canRequest = true; });
                      return;
                  }
                  canRequest = true;
                  actionOutcome(r, {});
              });
}

void SpaceNewController::reducteFolder(const QString& id) {
    if (id.isEmpty()) return;
    sendSpace(QStringLiteral("PUT"), HttpApi::userspace_deleted_trash_source_folder(), {}, Json{{"id", id.toStdString()}},
              this, [this, id](HttpResult r) {
                  actionOutcome(r, [this, id] {
                      trashList.update([&](QList<UserSpaceTrashListModel>& l) {
                          l.removeIf([&](const UserSpaceTrashListModel& t) { return t.id == id; });
                      });
                      // The id does not tell which kind of folder takes the entry back, so both
                      // lists are loaded again, and the capacity with them.
                      fecthSpaceFolders(QStringLiteral("0"));
                      fecthSpaceFolders(QStringLiteral("1"));
                      fecthSpaceCapacity();
                  });
              });
}

void SpaceNewController::deletedTrashFolder(int isFile, const QString& id, std::function<void()> onDone) {
    if (id.isEmpty()) return;
    // One flag picks both the address and the parameter name: 1 gives the file address with
    // fileId, another value the folder address with folderId. The lists are not changed here; that
    // is left to onDone.
    const bool file = isFile == 1;
    sendSpace(QStringLiteral("DELETE"),
              file ? HttpApi::userspace_deleted_trash_source_file() : HttpApi::userspace_deleted_trash_source_folder(),
              {{file ? QStringLiteral("fileId") : QStringLiteral("folderId"), id}}, std::nullopt, this,
              [this, onDone](HttpResult r) { actionOutcome(r, onDone); });
}

void SpaceNewController::trashEmpty() {
    // Emptying through emptyTrash also raises the epoch, so a load still under way cannot fill the
    // bin again.
    sendSpace(QStringLiteral("DELETE"), HttpApi::userspace_trash_empty(), {}, std::nullopt, this,
              [this](HttpResult r) { actionOutcome(r, [this] { emptyTrash(); }); });
}

// --- opening on the board -----------------------------------------------------------------------

void SpaceNewController::requestSelectedSvg1(const QString& fileId, OnResult onResult) {
    if (fileId.isEmpty()) return;
    // Pictures take a road of their own, which calls joinDrawCallbak itself; onResult is used for
    // vector designs only.
    if (selectedType.value() == SpaceSelectedType::pngLibrary) selectedAIImg(fileId);
    else selectedSVG(fileId, std::move(onResult));
}

void SpaceNewController::selectedSVG(const QString& fileId, OnResult onResult) {
    if (fileId.isEmpty()) return;
    // Drives the spinners on the cards: the flag is set before the address is asked for.
    isOpening.set(true);
    try {
        HttpRequestOptions o;
        o.method = QStringLiteral("GET");
        o.url = MaterialService::withId(HttpApi::getSoftwareFileResources_url(), fileId);
        o.data = Json::object();
        HttpClient::instance().request(std::move(o), this, [this, onResult](HttpResult r) {
            if (!r.ok) {
                // The code "1" stands for a failure before there is a design; joinDrawCallbak
                // answers it with the general error text.
                onResult(QStringLiteral("1"));
                isOpening.set(false);
                return;
            }
            // Once the address request is answered, the flag ends after a fixed time, independent
            // of how long the download itself takes.
            timer(kOpeningEndMs, this, [this] { isOpening.set(false); });
            const QString address = SpaceJson::isAddressSuccess(r.data)
                                        ? MaterialJson::text(r.data, "data").value_or(QString())
                                        : QString();
            if (address.isEmpty()) {
                onResult(QStringLiteral("1"));
                return;
            }
            // The second stage: the answer held only an address. The numeric outcome of the
            // download is turned into the text code that joinDrawCallbak understands.
            downLoadSvg(address, [onResult](int outcome) { onResult(SvgJoinRoad::resultCode(outcome)); });
        });
    } catch (...) {
        Log::e(this, QStringLiteral("下载svg报错！"));
        onResult(QStringLiteral("1"));
    }
}

void SpaceNewController::requestSelectedSvg(const QString& materialId, OnResult onResult) {
    if (materialId.isEmpty()) return;
    isOpening.set(true);
    try {
        HttpRequestOptions o;
        o.method = QStringLiteral("GET");
        o.url = MaterialService::withId(HttpApi::getFileResources_url(), materialId);
        o.data = Json::object();
        HttpClient::instance().request(std::move(o), this, [this, onResult](HttpResult r) {
            // Unlike in selectedSVG, the busy flag ends as soon as the address request is
            // answered, before the download starts.
            isOpening.set(false);
            const QString address = r.ok && SpaceJson::isAddressSuccess(r.data)
                                        ? MaterialJson::text(r.data, "data").value_or(QString())
                                        : QString();
            if (address.isEmpty()) {
                onResult(QStringLiteral("1"));
                return;
            }
            downLoadSvg(address, [onResult](int outcome) { onResult(SvgJoinRoad::resultCode(outcome)); });
        });
    } catch (...) {
        isOpening.set(false);
        Log::e(this, QStringLiteral("下载svg报错！"));
        onResult(QStringLiteral("1"));
    }
}

void SpaceNewController::downLoadSvg(const QString& url, std::function<void(int)> done) {
    SvgJoinRoad::downLoadSvg(url, this, fetchLimits, render, std::move(done));
}

void SpaceNewController::joinDrawCallbak(const QString& code, std::function<void()> callback) {
    if (code == QLatin1String("200")) {
        // For pictures the banner has to wait: the callback first opens a dialog, and showJoined
        // runs after the import there. Designs are on the board already, so the banner shows at
        // once.
        if (selectedType.value() != SpaceSelectedType::pngLibrary) showJoined();
        if (callback) callback();
    } else if (code == QLatin1String("100")) {
        // "100" has a message of its own for a design that could not be read; the remaining codes,
        // such as "1", share the general one below.
        EasyLoading::showError(localized("THE_DESIGN_COULD_NOT_BE_READ"));
    } else {
        EasyLoading::showError(localized("FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER"));
    }
}

void SpaceNewController::showJoined() {
    isJoined.set(true);
    // Each placement has its own timer: the first to fire ends the banner.
    timer(kJoinedMs, this, [this] { isJoined.set(false); });
}

void SpaceNewController::selectedAIImg(const QString& fileId) {
    QString address;
    // The address comes from the loaded list, not from a request; an id that is not in it leaves
    // the address empty.
    for (const UserSpaceFileSourceModel& f : files.value())
        if (f.id == fileId) address = text(f.filePath);
    isOpening.set(true);
    SvgJoinRoad::fetchBytes(address, this, fetchLimits, [this, address](int status, const QByteArray& body, const QString& error) {
        // A status of -1 means that there was no HTTP answer at all.
        const bool answered = status != -1;
        // Only a picture that decodes within the codec's limits reaches the dialog: a page of
        // text or a picture that claims billions of pixels is refused here.
        if (error.isEmpty() && status == 200 && ImageCodec::decode(body)) {
            // The dialog may report back after this controller is gone, so its callbacks hold a
            // guarded pointer.
            QPointer<SpaceNewController> self(this);
            // A copy of its own, because the callback parameter is only a reference. QByteArray
            // shares its data, so this costs little.
            const QByteArray picture = body;
            joinDrawCallbak(QStringLiteral("200"), [self, picture] {
                if (!self) return;
                self->imageOpener(picture, [self] {
                    if (self) self->showJoined();
                });
            });
            isOpening.set(false);
            return;
        }
        Log::e(this, QStringLiteral("picture fetch failed (%1, status %2): %3")
                         .arg(error.isEmpty() ? QStringLiteral("not a picture") : error)
                         .arg(status)
                         .arg(address));
        // Status 404 counts as answered and shows the message. Status -1 shows it only for the two
        // errors named here, which concern the address or the size; for other errors, such as a
        // lost connection, the failure is only logged.
        const bool transportFailure = !answered && error != QLatin1String("not a web address") &&
                                      error != QLatin1String("too large");
        if (!transportFailure) EasyLoading::showError(localized("REQUEST_EXCEPTION"));
        isOpening.set(false);
    });
}

void SpaceNewController::goToDesign() {
    // Queued: switching the tab destroys this controller with its page.
    QPointer<MainWindowController> window = mainWindowController;
    if (!window) return;
    // The timer's context is the window and the lambda captures no `this`, so the call still runs
    // after this controller has been destroyed.
    QTimer::singleShot(0, window.data(), [window] {
        if (window) window->selectTab(0);
    });
}
