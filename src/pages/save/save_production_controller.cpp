/*
 * Drives a save dialog: it lists folders and their files, edits folder names and stores the
 * current work in the chosen folder. Loading the folders selects the first one, which starts its
 * file pages; scrolling to the end asks for more. A save takes one of two paths by fileType: type
 * 0 builds a document and cover, uploads them and then records the returned link, while other
 * types send their image list in one request. Answers come back later through callbacks, so flags,
 * a page generation and copies of the folder and name keep late answers from mixing with newer
 * choices.
 */
#include "pages/save/save_production_controller.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QScrollBar>
#include <QtConcurrent/QtConcurrentRun>

#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "core/event/event_dispatcher.h"
#include "core/event/user_interface_event.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/save/design_cover.h"
#include "widgets/easy_loading/easy_loading.h"

using Json = nlohmann::ordered_json;

namespace {

// Gives nothing when the key is missing or holds something other than text; a number is not
// converted.
std::optional<QString> textOf(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A missing text becomes JSON null, so the key is still written.
Json jsonText(const std::optional<QString>& s) { return s ? Json(s->toStdString()) : Json(); }

// The envelope's code as text is "200" (the number 200 counts too).
bool isOk(const Json& answer) {
    if (!answer.is_object()) return false;
    auto it = answer.find("code");
    if (it == answer.end()) return false;
    if (it->is_string()) return it->get<std::string>() == "200";
    if (it->is_number_integer()) return it->get<long long>() == 200;
    if (it->is_number()) return it->dump() == "200";
    return false;
}

QString msgOf(const Json& answer) {
    if (!answer.is_object()) return {};
    // "msg" wins over "message", even when it is an empty string. Without either, the result is
    // empty.
    for (const char* key : {"msg", "message"}) {
        if (auto t = textOf(answer, key)) return *t;
    }
    return {};
}

const Json& dataOf(const Json& answer) {
    // The function returns a reference, so the null value must outlive the call. Otherwise the
    // result points into the answer and is valid only as long as that answer.
    static const Json none;
    if (!answer.is_object()) return none;
    auto it = answer.find("data");
    return it == answer.end() ? none : *it;
}

// An empty string counts as blank, because the loop then finds nothing to object to.
bool isBlank(const QString& s) {
    for (QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

qint64 monotonicMs() {
    // The clock starts at the first call, so a value means something only as a difference from
    // another one.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

}  // namespace

// ---- records ----

FoldersList FoldersList::fromJson(const Json& j) {
    FoldersList f;
    // The id and isRoot keep their JSON type, so toJson writes back the number or text that came
    // in. The argument must be an object, because value() throws on other types; handleFileList
    // checks this first.
    f.id = j.value("id", Json());
    f.fileFolderName = textOf(j, "fileFolderName");
    f.spaceName = textOf(j, "spaceName");
    f.spaceType = textOf(j, "spaceType");
    f.isRoot = j.value("isRoot", Json());
    return f;
}

Json FoldersList::toJson() const {
    Json j;
    j["id"] = id;
    j["spaceName"] = jsonText(spaceName);
    j["fileFolderName"] = jsonText(fileFolderName);
    j["spaceType"] = jsonText(spaceType);
    j["isRoot"] = isRoot;
    return j;
}

QString FoldersList::idText() const {
    // Text is taken directly since dump() would put quotes around it. The number 12 and the text
    // "12" both give "12", and null gives an empty string.
    if (id.is_string()) return QString::fromStdString(id.get<std::string>());
    if (id.is_null()) return {};
    return QString::fromStdString(id.dump());
}

productionModel productionModel::fromJson(const Json& j) {
    productionModel m;
    // An entry that is not an object still yields a model, with both texts unset.
    if (!j.is_object()) return m;
    m.coverPicPath = textOf(j, "coverPicPath");
    m.fileNameSave = textOf(j, "fileNameSave");
    return m;
}

Json productionModel::toJson() const {
    Json j;
    j["coverPicPath"] = jsonText(coverPicPath);
    j["fileNameSave"] = jsonText(fileNameSave);
    return j;
}

// ---- controller ----

SaveProductionController::SaveProductionController(std::optional<QList<ImageFileInfo>> info, std::optional<int> m,
                                                   int type, QObject* parent)
    : ScreenController(parent), fileType(type), fileInfo(std::move(info)), mode(m) {
    // These are default hooks that can be replaced or emptied; the places that call them test for
    // an empty function first.
    toast = [](const QString& text) { EasyLoading::showError(text); };
    dispatchCommand = [](const UserInterfaceEvent& e) { EventDispatcher::dispatch(e); };
    usageRecord = [](Json r) { PublicUtil::deviceRecording(r); };
}

SaveProductionController::~SaveProductionController() = default;

QString SaveProductionController::keyText(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

void SaveProductionController::showToast(const QString& text) const {
    if (toast) toast(text);
}

void SaveProductionController::record(const char* code, bool success) const {
    if (!usageRecord) return;
    Json r;
    r["behaviorCode"] = code;
    r["behaviorType"] = 1;
    r["status"] = success ? 1 : 0;
    usageRecord(std::move(r));
}

// The path is the same for every save, so a new cover replaces the last one. uploadDesign also
// takes the uploaded file's name from it.
QString SaveProductionController::coverPath() const {
    return GlobalInstance::instance().paths.supportDir + QStringLiteral("/") + QString::fromLatin1(kCoverName) +
           QStringLiteral(".png");
}

void SaveProductionController::onInit() {
    connect(&renameFocus, &FocusNode::focusChanged, this, &SaveProductionController::_handleFocusChange);
    getFolderList();
}

void SaveProductionController::onReady() {
    Application* app = Application::instance();
    // During an AI drawing session the board's session is left alone; closeDialog makes the same
    // test, so the two stay paired.
    if (app && app->currentSessionType<AiDrawingSession>()) return;
    if (dispatchCommand) dispatchCommand(UserSessionEvent(std::make_shared<LayerSaveSession>()));
}

void SaveProductionController::onClose() {
    // A second call does nothing.
    if (_closed) return;
    _closed = true;
    disconnect(&renameFocus, nullptr, this, nullptr);
    if (_scrollConnection) disconnect(_scrollConnection);
    _fileScroll.clear();
}

void SaveProductionController::attachFileScroll(QScrollBar* bar) {
    // The old bar is disconnected first, so that two bars never both trigger paging. Passing null
    // just detaches.
    if (_scrollConnection) disconnect(_scrollConnection);
    _fileScroll = bar;
    if (bar) _scrollConnection = connect(bar, &QScrollBar::valueChanged, this, [this] { _handleScroll(); });
}

// ---- folders ----

void SaveProductionController::getFolderList() {
    // Adding is allowed again until the new list shows that the limit is reached; handleFileList
    // then withdraws it.
    canAddFolder = true;
    HttpRequestOptions o;
    o.method = QStringLiteral("GET");
    o.url = HttpApi::add_folders();
    o.queryParameters = {{QStringLiteral("spaceType"), QString::number(fileType)}};
    HttpClient::instance().request(o, this, [this](HttpResult r) {
        if (!r.ok) {
            Log::d(this, QStringLiteral("folder list failed: ") + r.message);
            return;
        }
        if (!isOk(r.data)) return;
        // The old list and the name editor are cleared only after a good answer, so a failed
        // reload leaves the folders on screen.
        renameFolderId.clear();
        renameController.clear();
        folders.clear();
        handleFileList(dataOf(r.data));
    });
    rebuild();
}

void SaveProductionController::handleFileList(const Json& data) {
    if (data.is_array()) {
        for (const Json& e : data) {
            // Keeps entries whose isRoot is the number 0. A missing isRoot reads as null and is
            // skipped, as is the text "0".
            if (!e.is_object() || e.value("isRoot", Json()) != Json(0)) continue;
            folders.append(FoldersList::fromJson(e));
            // Selects the first folder. Later rounds of the loop find it already selected and
            // return at once, and so does a reload whose first folder is the current one, which
            // keeps its loaded pages.
            onAction(folders.first());
        }
    }
    if (!folders.isEmpty()) {
        if (folders.size() >= kMaxFolders) canAddFolder = false;
        // After a folder was added, the first entry of the reloaded list is opened for naming.
        if (isNewFolder) {
            const FoldersList& first = folders.first();
            reNameFolder(first.idText(), first.spaceName.value_or(QString()));
        }
    }
    rebuild();
}

void SaveProductionController::onAction(const FoldersList& folder) {
    const QString id = folder.idText();
    // Choosing the selected folder again keeps its files and page position.
    if (spaceId == id) return;
    spaceId = id;
    files.clear();
    // The resets and the new generation must come before the request below, because requestPage is
    // given the current page and copies the generation when it is sent.
    ++filesGeneration;
    current = 1;
    total = 0;
    // A page still in flight belongs to the folder left behind; its answer is dropped.
    isLoadingMore = false;
    ++_pageGeneration;
    // A save under way keeps going: its record goes into the folder chosen at the press.
    getFolderFileList(id);
    rebuild();
}

void SaveProductionController::addFolder() {
    // A second press while the POST is under way is ignored; the flag is dropped in the callback
    // before the answer is examined, so a failure does not block the button.
    if (folders.size() > kMaxFolders || isCreatingFolder || !canAddFolder) return;
    isCreatingFolder = true;
    HttpRequestOptions o;
    o.method = QStringLiteral("POST");
    o.url = HttpApi::add_folders();
    Json body;
    body["spaceType"] = fileType;
    o.data = body;
    HttpClient::instance().request(o, this, [this](HttpResult r) {
        isCreatingFolder = false;
        if (!r.ok) {
            Log::d(this, QStringLiteral("new folder failed: ") + r.message);
            rebuild();
            return;
        }
        if (isOk(r.data)) {
            // Must be set before the reload, since handleFileList reads it to decide whether to
            // open the name editor.
            isNewFolder = true;
            getFolderList();
        } else {
            showToast(msgOf(r.data));
            rebuild();
        }
    });
    rebuild();
}

void SaveProductionController::changeErrorStatus() { rebuild(); }

void SaveProductionController::reNameFolder(const QString& id, const QString& spaceName) {
    // The id, text and starting name are in place before the focus moves, because a focus change
    // runs _handleFocusChange, which relies on them when the focus is lost.
    renameFolderId = id;
    renameController.setText(spaceName);
    renameInitialName = spaceName;
    renameFocus.requestFocus();
    rebuild();
}

void SaveProductionController::_handleFocusChange() {
    if (!renameFocus.hasFocus()) handleClickFoldersOutside();
    rebuild();
}

void SaveProductionController::handleClickFoldersOutside() {
    // Nothing to do without an open editor. While a rename is under way, another loss of focus
    // must not send it twice.
    if (renameFolderId.isEmpty() || _renamePending) return;
    const QString text = renameController.text();
    // Only a changed, non-blank name is sent. Blank or unchanged text falls through to the end,
    // where the editor closes and the list is reloaded.
    if (!isBlank(text) && text != renameInitialName) {
        _renamePending = true;
        HttpRequestOptions o;
        o.method = QStringLiteral("PUT");
        o.url = HttpApi::add_folders();
        Json body;
        // The id goes out as text, even when the service gave it as a number.
        body["id"] = renameFolderId.toStdString();
        body["spaceName"] = text.toStdString();
        o.data = body;
        HttpClient::instance().request(o, this, [this](HttpResult r) {
            // Released before the result is looked at, so after a transport failure the still-open
            // editor can send the name again at the next loss of focus.
            _renamePending = false;
            if (!r.ok) {
                Log::d(this, QStringLiteral("folder rename failed: ") + r.message);
                return;
            }
            if (isOk(r.data)) {
                isNewFolder = false;
                getFolderList();
            } else {
                showToast(msgOf(r.data));
                // The editor stays open for another try.
                renameFocus.requestFocus();
                rebuild();
            }
        });
        return;
    }
    isNewFolder = false;
    renameController.clear();
    // Cleared here rather than left to the reload, so that the editor closes even when that
    // request fails.
    renameFolderId.clear();
    getFolderList();
}

// ---- files ----

void SaveProductionController::getFolderFileList(const QString& folderId) {
    spaceId = folderId;
    requestPage(folderId, current);
    rebuild();
}

void SaveProductionController::requestPage(const QString& folderId, int page) {
    HttpRequestOptions o;
    o.method = QStringLiteral("GET");
    o.url = HttpApi::folder_file_list();
    o.queryParameters = {{QStringLiteral("fileType"), QString::number(fileType)},
                         {QStringLiteral("spaceId"), folderId},
                         {QStringLiteral("current"), QString::number(page)},
                         {QStringLiteral("size"), QString::number(size)}};
    // Copied at sending time. If folder A's page is asked for under generation 3 and the user
    // picks B, the counter becomes 4 and A's answer no longer matches.
    const int generation = _pageGeneration;
    HttpClient::instance().request(o, this, [this, generation](HttpResult r) {
        if (generation != _pageGeneration) return;  // a folder no longer selected
        if (!r.ok) {
            isLoadingMore = false;  // a later scroll to the end asks for the page again
            Log::d(this, QStringLiteral("file page failed: ") + r.message);
            return;
        }
        if (!isOk(r.data)) {
            isLoadingMore = false;
            showToast(keyText("NO_DATA"));
            return;
        }
        handleMaterialList(dataOf(r.data));
    });
}

void SaveProductionController::handleMaterialList(const Json& data) {
    // A null payload leaves the page number and total as they were, so the same page can be asked
    // for again.
    if (data.is_null()) {
        isLoadingMore = false;
        return;
    }
    const Json records = data.is_object() ? data.value("records", Json::array()) : Json::array();
    const Json t = data.is_object() ? data.value("total", Json(0)) : Json(0);
    // A total that is missing or not an integer becomes 0, which stops further paging.
    total = t.is_number_integer() ? int(t.get<long long>()) : 0;
    // current is the next page to ask for, not the last one shown: after page 1 arrives it is 2.
    ++current;
    isLoadingMore = false;
    if (records.is_array() && !records.empty()) {
        for (const Json& rec : records) files.append(productionModel::fromJson(rec));
        rebuild();
    }
}

void SaveProductionController::_handleScroll() {
    QScrollBar* bar = _fileScroll;
    if (!bar || bar->value() < bar->maximum()) return;
    // With 20 files of 45 another page is fetched; with 45 of 45 it is not. Because onAction sets
    // the total to 0, scrolling also asks for nothing until the first page of a new folder has
    // arrived.
    if (isLoadingMore || files.size() >= total || spaceId.isEmpty()) return;
    // Set before sending, so that further scroll signals at the end do not request the same page
    // twice.
    isLoadingMore = true;
    requestPage(spaceId, current);
}

// ---- saving ----

void SaveProductionController::handleSaveMaterial() {
    if (folders.isEmpty()) {
        showToast(keyText("PLEASE_CREATE_A_FOLDER_FIRST"));
        return;
    }
    // Mode 2 may go without a name. An unset mode compares as different from 2, so a name is then
    // required.
    if (isBlank(fileNameController.text()) && mode != 2) {
        fileNameFocus.requestFocus();
        showToast(keyText("THE_FILE_NAME_CANNOT_BE_EMPTY"));
        return;
    }
    if (isSaving) return;
    // From here each way out must clear this flag, or later presses would be ignored: failures
    // before the final request go through endSave, and the callbacks of the recording requests
    // clear it themselves.
    isSaving = true;
    // The folder and name are copied at the press, so choosing another folder or typing during the
    // upload does not alter this save.
    _saveSpaceId = spaceId;
    _saveName = fileNameController.text();
    rebuild();
    if (fileType != 0) saveImgToFolderSpace();
    else saveSvgToFolderSpace();
}

void SaveProductionController::endSave() {
    isSaving = false;
    rebuild();
}

void SaveProductionController::saveSvgToFolderSpace() {
    _times = {};
    _times.pressedMs = monotonicMs();
    PaintingBoard* board = Application::currentBoard();
    // The board is read here, on the calling thread; the worker receives just the document text,
    // the bounds and the path. No board and a design without bounds are reported alike.
    std::optional<DesignCover::Design> design = board ? DesignCover::fromBoard(*board) : std::nullopt;
    if (!design) {
        showToast(keyText("LAYER_CONVERSION_EXCEPTION"));
        endSave();
        return;
    }
    // The size is known before any picture is made: a document that cannot go is refused at once.
    if (design->document.toUtf8().size() > kMaxDocumentBytes) {
        showToast(keyText("FILE_MAX_RESTRICTIONS"));
        endSave();
        return;
    }
    // As a child of the controller, the watcher goes away with it, and the finished handler then
    // does not run.
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    const QString document = design->document;
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, document] {
        watcher->deleteLater();
        const QByteArray cover = watcher->result();
        // Empty bytes stand for a failure in rendering, encoding or writing, so no upload starts
        // without a cover.
        if (cover.isEmpty()) {
            Log::e(this, QStringLiteral("the cover could not be made: ") + coverPath());
            showToast(keyText("LAYER_CONVERSION_EXCEPTION"));
            endSave();
            return;
        }
        uploadDesign(document, cover);
    });
    // The future is set after connecting, so that the finished signal cannot be missed.
    watcher->setFuture(QtConcurrent::run(&DesignCover::renderAndWrite, document, design->bounds, coverPath()));
}

void SaveProductionController::uploadDesign(const QString& document, const QByteArray& cover) {
    HttpRequestOptions o;
    o.method = QStringLiteral("POST");
    o.url = HttpApi::save_production_file();
    o.contentType = QStringLiteral("multipart/form-data");
    // The upload gets its own time limit, because the document and cover travel in one request.
    o.receiveTimeoutMs = kUploadTimeoutMs;
    // Takes what follows the last "/", so "a/b/c.png" gives "c.png" and no local folder is sent.
    const QString coverFile = coverPath().section(QLatin1Char('/'), -1);
    o.form = QList<HttpFormPart>{
        HttpFormPart{QStringLiteral("file"), document.toUtf8(), _saveName + QStringLiteral(".svg"),
                     QStringLiteral("image/svg+xml")},
        HttpFormPart{QStringLiteral("coverFile"), cover, coverFile, QStringLiteral("image/png")},
    };
    _times.uploadSentMs = monotonicMs();
    HttpClient::instance().request(o, this, [this](HttpResult r) {
        if (!r.ok) {
            showToast(keyText("NETWORK_ERROR_PLEASE_TRY_IT_LATER"));
            endSave();
            Log::e(this, QStringLiteral("upload failed: ") + r.message);
            return;
        }
        if (!isOk(r.data)) {
            showToast(msgOf(r.data));
            endSave();
            return;
        }
        // The reference points into r, which lives until this callback returns; the link is copied
        // out before the next request is made.
        const Json& data = dataOf(r.data);
        const std::optional<QString> link = data.is_object() ? textOf(data, "fileLink") : std::nullopt;
        handleSaveMaterialToFolder(link.value_or(QString()));
    });
}

// The second half of a design save: the uploaded file becomes an entry of the folder copied at the
// press. The result of this request, not of the upload, decides the usage record.
void SaveProductionController::handleSaveMaterialToFolder(const QString& fileLink) {
    HttpRequestOptions o;
    o.method = QStringLiteral("POST");
    o.url = HttpApi::folder_file_list();
    Json body;
    body["fileNameSave"] = _saveName.toStdString();
    body["filePath"] = fileLink.toStdString();
    body["fileType"] = fileType;
    body["spaceId"] = _saveSpaceId.toStdString();
    o.data = body;
    HttpClient::instance().request(o, this, [this](HttpResult r) {
        isSaving = false;
        if (!r.ok) {
            Log::e(this, QStringLiteral("file record failed: ") + r.message);
            record("SAVE_DESIGN_WORKS", false);
            rebuild();
            return;
        }
        const bool ok = isOk(r.data);
        record("SAVE_DESIGN_WORKS", ok);
        // On success the dialog closes without a rebuild; a refusal shows the service's message
        // and leaves the dialog open for another press.
        if (ok) {
            closeDialog();
        } else {
            showToast(msgOf(r.data));
            rebuild();
        }
    });
    rebuild();
}

void SaveProductionController::saveImgToFolderSpace() {
    HttpRequestOptions o;
    o.method = QStringLiteral("POST");
    o.url = HttpApi::save_AI_Img();
    Json body;
    // In mode 2 the name is sent empty, whatever the field holds, matching the skipped name check.
    body["fileNameSave"] = mode == 2 ? std::string() : _saveName.toStdString();
    if (fileInfo) {
        Json list = Json::array();
        for (const ImageFileInfo& i : *fileInfo) list.push_back(i.toJson());
        body["fileInfo"] = std::move(list);
    } else {
        // Without a list the key is still sent, as null, which differs from the empty array that
        // an empty list gives.
        body["fileInfo"] = nullptr;
    }
    body["fileType"] = fileType;
    body["spaceId"] = _saveSpaceId.toStdString();
    o.data = body;
    HttpClient::instance().request(o, this, [this](HttpResult r) {
        // Cleared for every outcome, so the dialog can be used again after a failure.
        isSaving = false;
        if (!r.ok) {
            showToast(keyText("SAVE_FAILED"));
            record("AI_IMAGE_SAVING", false);
            Log::e(this, QStringLiteral("AI image save failed: ") + r.message);
            rebuild();
            return;
        }
        if (isOk(r.data)) {
            record("AI_IMAGE_SAVING", true);
            closeDialog();
        } else {
            showToast(msgOf(r.data));
            record("AI_IMAGE_SAVING", false);
            rebuild();
        }
    });
    rebuild();
}

void SaveProductionController::closeDialog() {
    Application* app = Application::instance();
    // Outside an AI drawing session the save session set in onReady is replaced by the selection
    // tool, aimed at folders. During one, the dialog is just popped.
    if (!(app && app->currentSessionType<AiDrawingSession>()) && dispatchCommand)
        dispatchCommand(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    if (popDialog) popDialog();
}
