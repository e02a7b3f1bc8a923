/*
 * Drives a firmware update in steps, from choosing a machine through download and flashing to the
 * result. Discovery replies fill the machine list, and the chosen machine supplies the serial,
 * port, controller type and current version that the later steps use. The type selects which
 * versions are requested from the cloud; the serial and the chosen version together name the image
 * file. An image is checked on disk before the button offers the next step and again before
 * flashing. Task events from the device bus then end the installation, and state changes reach the
 * view through rebuild.
 */
#include "pages/device/firmware/firmware_update_controller.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "core/device/device_manager.h"
#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/device/connect/device_search_controller.h"
#include "pages/device/firmware/firmware_image.h"
#include "widgets/easy_loading/easy_loading.h"

using Json = nlohmann::ordered_json;

namespace {

// Gives the same text whether the server sends the code as the string "200" or the number 200, so
// callers compare against one form. A reply that is not an object, or has no code, gives an empty
// text.
QString fwCodeText(const Json& j) {
    if (!j.is_object()) return {};
    const auto it = j.find("code");
    if (it == j.end()) return {};
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

// A firmware version as text: a JSON text as it is, a number in its JSON form, else "".
QString fwVersionText(const Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number()) return QString::fromStdString(v.dump());
    return {};
}

// At most 18 digits are accepted, which always fits a qint64, so the conversion cannot overflow.
// "42" gives 42, while "", "-1", "4.2" and "12a" give nothing.
std::optional<qint64> fwDecimalId(const std::optional<QString>& id) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!id || !digits.match(*id).hasMatch()) return std::nullopt;
    return id->toLongLong();
}

SelectValue fwDevicePlaceholder() {
    SelectValue v;
    v.deviceId = QString();
    v.value = QStringLiteral("-");
    v.versionType = QString();
    v.fileVersion = "";
    v.productSn = QString();
    v.connKey = QString();
    return v;
}

// The row shown while no versions are loaded. Its value "-" is what changedFirmwareVersion tests
// to ignore a click on it.
SelectValue fwVersionPlaceholder() {
    SelectValue v;
    v.deviceId = QStringLiteral("0");
    v.value = QStringLiteral("-");
    v.fileType = "";
    v.versionType = QString();
    v.fileVersion = "";
    return v;
}

}  // namespace

QString firmwareStepName(firmware_update::ConnectType step) {
    switch (step) {
    case firmware_update::ConnectType::selectDeviceType: return QStringLiteral("selectDeviceType");
    case firmware_update::ConnectType::firmwareDown: return QStringLiteral("firmwareDown");
    case firmware_update::ConnectType::ready: return QStringLiteral("ready");
    case firmware_update::ConnectType::updateSuccess: return QStringLiteral("updateSuccess");
    }
    // Reached only by a value outside the enumerators, which gives an empty name.
    return {};
}

FirmwareUpdateController::FirmwareUpdateController(QObject* parent) : ScreenController(parent) {
    searchController = new DeviceSearchController(this);
    _download = new FirmwareImageDownload(this);
    // These function members hold the outside effects (posting a record, opening a page, delaying
    // a call) and can be replaced after construction; the places that use them test for an empty
    // one first.
    recordPoster = [](const Json& record) {
        Json copy = record;
        PublicUtil::userRecording(copy);
    };
    urlLauncher = [](const QString& url) { return PublicUtil::launchURL(url); };
    // The timer is tied to the context object, so a pending call is dropped when that object is
    // destroyed.
    timerSource = [](int ms, QObject* context, std::function<void()> fn) { QTimer::singleShot(ms, context, std::move(fn)); };
}

FirmwareUpdateController::~FirmwareUpdateController() = default;

// An HTTP client set on the controller takes precedence over the shared instance.
HttpClient& FirmwareUpdateController::client() const { return http ? *http : HttpClient::instance(); }

void FirmwareUpdateController::onInit() {
    // The subscription's handler holds a guarded pointer, so a message delivered after the
    // controller is gone does nothing.
    QPointer<FirmwareUpdateController> self(this);
    busSubscription = DeviceManager::instance().initSubscription<DeviceEvent>(
        [self](const QString& text, const std::optional<ActiveDevice>&) {
            if (self) self->firmwareInstallSubscription(text);
        });
    initSubscription();
    initFirmwareData();
}

// Both subscriptions end before the state is reset, so no bus message works on a half-closed
// controller. The closed flag stops the delayed close that a successful installation schedules
// from calling closer again.
void FirmwareUpdateController::onClose() {
    DeviceManager::cancelSubscription(&discoverSubscription);
    DeviceManager::cancelSubscription(&busSubscription);
    if (searchController) searchController->onClose();
    isCurrentVersion = false;
    downloadFailed = false;
    installFailed = false;
    deviceItems.clear();
    closed = true;
}

void FirmwareUpdateController::initSubscription() {
    // Cancelling the earlier subscription first keeps a second call from handling each discovery
    // reply twice.
    DeviceManager::cancelSubscription(&discoverSubscription);
    QPointer<FirmwareUpdateController> self(this);
    discoverSubscription = DeviceManager::instance().initSubscription<DeviceDiscoverEvent>(
        [self](const QString& text, const std::optional<ActiveDevice>&) {
            if (self) self->onDiscoverReply(text);
        });
}

void FirmwareUpdateController::initFirmwareData() {
    deviceItems.append(fwDevicePlaceholder());
    initFirmwareVerListDefData();
    // No machine is known yet, so the newest version is asked for type "G", the same type
    // versionTypeOf gives for an empty controller name.
    getNewFirmwareVersion(QStringLiteral("G"));
}

void FirmwareUpdateController::initFirmwareVerListDefData() { versionItems.append(fwVersionPlaceholder()); }

void FirmwareUpdateController::updateDeviceType() {
    step = ConnectType::firmwareDown;
    if (searchController) searchController->initSubscription();
    rebuild();
}

// --- the cloud's versions ------------------------------------------------------------------------------

void FirmwareUpdateController::getNewFirmwareVersion(const QString& type) {
    // Each request takes the next number and its reply counts only while that number is the
    // latest. If a request for one type is number 1 and a change of machine sends number 2, a late
    // reply to number 1 is dropped and cannot overwrite the newer result.
    const int generation = ++_latestGeneration;
    HttpRequestOptions o;
    o.url = HttpApi::latest_firmware_url();
    o.queryParameters = {{QStringLiteral("fileType"), QStringLiteral("BIN")}, {QStringLiteral("versionType"), type}};
    client().request(std::move(o), this, [this, generation](HttpResult r) {
        if (generation != _latestGeneration) return;
        if (r.ok && fwCodeText(r.data) == QStringLiteral("200")) {
            // A reply without a data object leaves the last known version in place; a data object
            // whose version is neither text nor number clears it to an empty text.
            const Json data = r.data.contains("data") && r.data["data"].is_object() ? r.data["data"] : Json::object();
            if (!data.empty()) latestVersion = fwVersionText(data.value("fileVersion", Json()));
        }
        rebuild();
    });
    rebuild();
}

void FirmwareUpdateController::getFirmwareList(const QString& type) {
    const int generation = ++_listGeneration;
    // The old records go at once, so recordOf finds nothing of the former type while the reply is
    // under way. The separate generation counter drops replies to earlier list requests.
    versionRecords.clear();
    HttpRequestOptions o;
    o.url = HttpApi::firmware_url();
    o.queryParameters = {{QStringLiteral("fileType"), QStringLiteral("BIN")}, {QStringLiteral("versionType"), type}};
    client().request(std::move(o), this, [this, generation](HttpResult r) {
        if (generation != _listGeneration) return;
        if (!r.ok) {
            Log::e(this, QStringLiteral("firmware list: ") + r.message);
            rebuild();
            return;
        }
        if (fwCodeText(r.data) != QStringLiteral("200")) {
            EasyLoading::showError(StringExt::localString(QStringLiteral("FAIL_TO_DOWNLOAD")));
            versionsReady = false;
            rebuild();
            return;
        }
        versionsReady = true;
        const Json data = r.data.contains("data") && r.data["data"].is_array() ? r.data["data"] : Json::array();
        if (data.empty()) {
            versionsReady = false;
            rebuild();
            return;
        }
        versionRecords.clear();
        for (const Json& e : data) {
            SelectVerValue v = SelectVerValue::fromJson(e);
            // Only a whole decimal id can be asked for; another would download the wrong image.
            if (!fwDecimalId(v.id)) {
                Log::e(this, QStringLiteral("firmware record left out, its id is not a decimal integer: ") +
                                 QString::fromStdString(e.dump()));
                continue;
            }
            versionRecords.append(v);
        }
        // All records may have been left out by the id check; then there is nothing to download,
        // and resetFirmwareVerData returns without touching the rows.
        if (versionRecords.isEmpty()) versionsReady = false;
        resetFirmwareVerData();
        rebuild();
    });
    rebuild();
}

// Makes the first record the chosen version, rebuilds the rows from the records, and looks whether
// that version's image is already on disk. With no records the placeholder row stays.
void FirmwareUpdateController::resetFirmwareVerData() {
    if (versionRecords.isEmpty()) return;
    versionItems.clear();
    upgradeFirmwareVersion = versionRecords.first().value.value_or(QString());
    // The list keeps only records with a decimal id, so the fallback 0 is not reached for records
    // that came through getFirmwareList.
    firmwareId = fwDecimalId(versionRecords.first().id).value_or(0);
    for (const SelectVerValue& v : versionRecords) versionItems.append(v.toSelectValue());
    isFirmwareDownSuccess();
    rebuild();
}

// Compares ids as numbers, so a record with id "007" is found by 7. The pointer leads into
// versionRecords and is valid only until that list is cleared or refilled.
const SelectVerValue* FirmwareUpdateController::recordOf(qint64 id) const {
    for (const SelectVerValue& v : versionRecords)
        if (fwDecimalId(v.id) == id) return &v;
    return nullptr;
}

// --- machines --------------------------------------------------------------------------------------------

QString FirmwareUpdateController::portOf(const QString& connKey) {
    if (!connKey.contains(QLatin1Char('_'))) return connKey;
    return connKey.section(QLatin1Char('_'), 1, 1);
}

// A missing controller name and an empty one differ: missing gives an empty type, empty gives "G",
// and any other name is used as it is.
QString FirmwareUpdateController::versionTypeOf(const std::optional<QString>& mainctrl) {
    if (!mainctrl) return QString();
    return mainctrl->isEmpty() ? QStringLiteral("G") : *mainctrl;
}

// Starts a new search: the earlier choices and version rows are dropped, then the scan is sent.
// Its answers arrive separately through onDiscoverReply.
void FirmwareUpdateController::usbSearchDevice() {
    searchStatus = SearchStatus::searching;
    selectedDevice.reset();
    selectedVersion.reset();
    versionItems.clear();
    initFirmwareVerListDefData();
    DeviceManager::instance().scanDevDispDiscoverAllComm();
    rebuild();
    QPointer<FirmwareUpdateController> self(this);
    if (timerSource) {
        // The timer ends the searching state after kSearchMs whether or not a machine has
        // answered, so the view does not stay in it.
        timerSource(kSearchMs, this, [self] {
            if (!self) return;
            self->searchStatus = SearchStatus::normal;
            self->rebuild();
        });
    }
}

// Malformed JSON is caught and logged and leaves the model empty, so it takes the same path as a
// reply without devices: the search counts as failed and the stored model is kept. A reply with
// devices replaces the stored model, which handleUsbDeviceListModel then reads.
void FirmwareUpdateController::onDiscoverReply(const QString& text) {
    Log::d(this, QStringLiteral("initUsbDeviceDiscoverSubscription: RCV: ") + text);
    std::optional<DeviceModel> model;
    try {
        model = DeviceModel::fromJson(Json::parse(text.toStdString()));
    } catch (const std::exception& e) {
        Log::e(this, QStringLiteral("discover reply: ") + QString::fromUtf8(e.what()));
    }
    if (!model || !model->content || !model->content->data || !model->content->data->devices ||
        model->content->data->devices->isEmpty()) {
        searchStatus = SearchStatus::searchFail;
        return;
    }
    DeviceManager::instance().lastDiscoverModel = std::move(model);
    handleUsbDeviceListModel();
}

void FirmwareUpdateController::handleUsbDeviceListModel() {
    deviceItems.clear();
    const auto& last = DeviceManager::instance().lastDiscoverModel;
    if (!last || !last->content || !last->content->data || !last->content->data->devices) return;
    for (const ActiveDevice& a : *last->content->data->devices) {
        SelectValue item;
        item.deviceId = a.deviceId;
        // A product name that is present but empty shows the connection key instead; otherwise the
        // row is built from name and serial with "(USB)" after it.
        if (a.productName && a.productName->isEmpty())
            item.value = a.connKey.value_or(QString());
        else
            item.value = PublicUtil::usbDeviceName(a.productName.value_or(QString()), a.productSn) + QStringLiteral("(USB)");
        if (a.deviceType && a.deviceType->cuttingMachine) item.versionType = a.deviceType->cuttingMachine->mainctrl;
        // A missing version becomes a JSON null, which fwVersionText later turns into an empty
        // text.
        item.fileVersion = a.productFv ? Json(a.productFv->toStdString()) : Json();
        item.productSn = a.productSn;
        item.connKey = a.connKey;
        deviceItems.append(item);
    }
    if (deviceItems.isEmpty()) return;
    // The first machine found supplies the serial, port and type right away, and both cloud
    // requests below depend on the type set here.
    applyDevice(deviceItems.first());
    upgradeFirmwareVersion = firmwareVersion;
    searchStatus = SearchStatus::normal;
    getNewFirmwareVersion(versionType);
    getFirmwareList(versionType);
    rebuild();
}

// Sets the four values that must come from the same machine: the type for the cloud requests, the
// version to compare with, the serial for the file name and the port for flashing.
void FirmwareUpdateController::applyDevice(const SelectValue& item) {
    versionType = versionTypeOf(item.versionType);
    firmwareVersion = fwVersionText(item.fileVersion);
    deviceSn = item.productSn.value_or(QString());
    ports = portOf(item.connKey.value_or(QString()));
}

void FirmwareUpdateController::changedDevice(const SelectValue& item) {
    selectedDevice = item;
    isCurrentVersion = false;
    // A machine brings its own port, controller type and current version: the image is flashed
    // through the chosen machine's port only.
    const QString oldType = versionType;
    applyDevice(item);
    // Versions belong to a controller type, so the list is fetched again only when the type
    // changes. Until the new list arrives the target version equals the current one and downloaded
    // is false, so no image of the old type can be carried on to flashing.
    if (versionType != oldType) {
        selectedVersion.reset();
        versionItems.clear();
        initFirmwareVerListDefData();
        versionsReady = false;
        downloaded = false;
        upgradeFirmwareVersion = firmwareVersion;
        getNewFirmwareVersion(versionType);
        getFirmwareList(versionType);
    }
    // Needed even when the type is the same, because the serial is part of the file name and the
    // new machine may have no image yet.
    isFirmwareDownSuccess();
    rebuild();
}

// Takes the record's id from the row's deviceId and refuses the placeholder and ids that are not
// decimal, so firmwareId and the target version change together or not at all.
void FirmwareUpdateController::changedFirmwareVersion(const SelectValue& item) {
    if (item.value == QStringLiteral("-")) return;
    const auto id = fwDecimalId(item.deviceId);
    if (!id) return;
    firmwareId = *id;
    upgradeFirmwareVersion = fwVersionText(item.fileVersion);
    selectedVersion = item;
    // The chosen machine stays chosen: its serial names the file and its port takes the flash.
    versionsReady = true;
    isCurrentVersion = false;
    isFirmwareDownSuccess();
    rebuild();
}

// --- the image ---------------------------------------------------------------------------------------------

std::optional<QString> FirmwareUpdateController::imagePath() const {
    return FirmwareImage::filePath(deviceSn, upgradeFirmwareVersion);
}

// With a digest in the record the whole file is read and hashed on each call. Without one, the
// file must have been fetched by this controller and still have the size noted then, so an image
// left from an earlier session is fetched again.
bool FirmwareUpdateController::imageVerified() const {
    const auto path = imagePath();
    if (!path || !QFileInfo(*path).isFile()) return false;
    const SelectVerValue* record = recordOf(firmwareId);
    if (record && record->sha256 && !record->sha256->isEmpty()) {
        const auto digest = FirmwareImage::sha256Of(*path);
        return digest && digest->compare(*record->sha256, Qt::CaseInsensitive) == 0;
    }
    // Without a digest only an image this dialog fetched whole counts, while it is unchanged.
    const auto it = _completeImages.constFind(*path);
    return it != _completeImages.constEnd() && QFileInfo(*path).size() == *it;
}

void FirmwareUpdateController::isFirmwareDownSuccess() {
    try {
        if (imageVerified()) {
            // A verified image of the version the machine already runs does not count as
            // downloaded. The button then still reads DOWNLOAD, and pressing it sets
            // isCurrentVersion instead of leading to flashing.
            downloaded = upgradeFirmwareVersion != firmwareVersion;
            versionsReady = true;
        } else {
            downloaded = false;
        }
    } catch (const std::exception& e) {
        EasyLoading::showError(QStringLiteral("error: ") + QString::fromUtf8(e.what()));
        Log::e(this, QString::fromUtf8(e.what()));
    }
    rebuild();
}

// The download takes two requests: this one asks the server for the image's address, and
// firmwareDownFile then fetches the image from it. The downloading flag stays set across both, so
// another press of the button starts nothing.
void FirmwareUpdateController::getFirmwareURLDown(qint64 id) {
    downloading = true;
    downloadFailed = false;
    if (upgradeFirmwareVersion == firmwareVersion) {
        isCurrentVersion = true;
        downloading = false;
        rebuild();
        return;
    }
    isCurrentVersion = false;
    HttpRequestOptions o;
    o.url = HttpApi::firmware_down_url();
    o.queryParameters = {{QStringLiteral("firmwareId"), QString::number(id)}};
    client().request(std::move(o), this, [this](HttpResult r) {
        if (r.ok && fwCodeText(r.data) == QStringLiteral("200")) {
            // A code of "200" can only be read from a JSON object, so looking up a member by name
            // is valid here.
            const Json data = r.data.value("data", Json());
            downloadUrl = data.is_string() ? QString::fromStdString(data.get<std::string>()) : QString();
            downloadFailed = false;
            firmwareDownFile(downloadUrl);
            return;
        }
        if (!r.ok) Log::e(this, QStringLiteral("firmware address: ") + r.message);
        downloaded = false;
        downloadFailed = true;
        downloading = false;
        rebuild();
    });
    rebuild();
}

void FirmwareUpdateController::firmwareDownFile(const QString& url) {
    auto fail = [this](const QString& why) {
        Log::e(this, QStringLiteral("firmware download: ") + why);
        downloaded = false;
        downloadFailed = true;
        downloading = false;
        EasyLoading::showError(QStringLiteral("error: ") + why);
        rebuild();
    };
    const auto path = imagePath();
    if (!path) return fail(QStringLiteral("the serial number or version cannot name a file"));
    const SelectVerValue* record = recordOf(firmwareId);
    std::optional<QString> digest;
    if (record && record->sha256 && !record->sha256->isEmpty()) digest = record->sha256;
    QPointer<FirmwareUpdateController> self(this);
    // Target and digest are fixed at the start and captured, so the callback works on the file
    // that was requested even if the selection changes meanwhile.
    const QString target = *path;
    _download->start(url, target, digest, [self, target, digest, fail](bool ok, const QString& why) {
        // The guard is tested before fail is called, because fail uses the plain object pointer.
        if (!self) return;
        if (!ok) return fail(why);
        // The size must be noted before isFirmwareDownSuccess runs, as imageVerified looks it up
        // there. Images with a digest need no entry, since they are hashed again.
        if (!digest) self->_completeImages.insert(target, QFileInfo(target).size());
        self->downloading = false;
        self->versionsReady = true;
        self->downloadFailed = false;
        self->isFirmwareDownSuccess();
    });
    rebuild();
}

// --- flashing ------------------------------------------------------------------------------------------------

void FirmwareUpdateController::firmwareInstall() {
    const auto path = imagePath();
    // The image is checked again right before it goes to the machine.
    if (!path || !imageVerified()) {
        Log::e(this, QStringLiteral("firmware image missing or changed before flashing: ") + path.value_or(QString()));
        // A missing or altered image sends the user back to the download step, where the button
        // offers DOWNLOAD again.
        downloaded = false;
        downloadFailed = true;
        step = ConnectType::firmwareDown;
        rebuild();
        return;
    }
    // Set before the command goes out, because firmwareInstallSubscription ignores task events
    // while installing is false.
    installing = true;
    installFailed = false;
    DeviceManager::instance().firmwareUpdate(*path, upgradeFirmwareVersion, versionType, ports);
    rebuild();
}

// Finds the outcome by searching the raw message text: the task name and an event name must both
// occur while an installation runs. Clearing installing first means a repeated event does not send
// a second record. Other messages only refresh the view.
void FirmwareUpdateController::firmwareInstallSubscription(const QString& text) {
    const bool firmwareTask = text.contains(QLatin1String("firmware_tasks"));
    if (installing && firmwareTask && text.contains(QLatin1String("Event.Task.Completed"))) {
        installing = false;
        step = ConnectType::updateSuccess;
        sendRecords(1);
        rebuild();
        QPointer<FirmwareUpdateController> self(this);
        if (timerSource) {
            timerSource(kCloseMs, this, [self] {
                // The view may have been closed by hand during the delay, so closed is tested
                // before closer is called.
                if (self && !self->closed && self->closer) self->closer();
            });
        }
    } else if (installing && firmwareTask && text.contains(QLatin1String("Event.Task.RunError"))) {
        installing = false;
        // The step stays at ready and installing is false again, so the button is enabled and the
        // user can retry.
        installFailed = true;
        sendRecords(0);
        rebuild();
    } else {
        rebuild();
    }
}

// Reports the outcome with the old and new version and the machine's serial; the callers pass 1
// after a completed task and 0 after a failed one.
void FirmwareUpdateController::sendRecords(int status) {
    Json record = Json::object();
    record["businessCode"] = "FIRMWARE_UPDATE";
    record["connectType"] = "0";
    record["status"] = status;
    record["firmwareVersion"] = firmwareVersion.toStdString();
    record["upgradeFirmwareVersion"] = upgradeFirmwareVersion.toStdString();
    record["deviceSn"] = deviceSn.toStdString();
    if (recordPoster) recordPoster(record);
}

// --- the step button and the instructions ---------------------------------------------------------------------

QString FirmwareUpdateController::buttonTitle() const {
    switch (step) {
    case ConnectType::selectDeviceType: return QStringLiteral("NEXT");
    // NEXT appears only when the image is verified and no download is running; during a download
    // the title stays DOWNLOAD.
    case ConnectType::firmwareDown: return downloading || !downloaded ? QStringLiteral("DOWNLOAD") : QStringLiteral("NEXT");
    case ConnectType::ready: return QStringLiteral("UPDATE");
    case ConnectType::updateSuccess: return QStringLiteral("CLOSE");
    }
    return {};
}

// The download step depends on a usable version list and the ready step on no flash being under
// way; the other steps are always enabled.
bool FirmwareUpdateController::buttonEnabled() const {
    switch (step) {
    case ConnectType::firmwareDown: return versionsReady;
    case ConnectType::ready: return !installing;
    default: return true;
    }
}

// Repeats the conditions of buttonEnabled, so a press that arrives while the button should be
// disabled does nothing. In the download step the same button first fetches the image and, once it
// is verified, moves on.
void FirmwareUpdateController::bottomButtonOnPressed() {
    switch (step) {
    case ConnectType::selectDeviceType: updateDeviceType(); break;
    case ConnectType::firmwareDown:
        if (!versionsReady) break;
        if (downloaded && !downloading) {
            step = ConnectType::ready;
            rebuild();
        } else if (!downloading && !downloaded) {
            getFirmwareURLDown(firmwareId);
        }
        break;
    case ConnectType::ready:
        if (!installing) firmwareInstall();
        break;
    case ConnectType::updateSuccess:
        // Set before closer runs, so the delayed close from the finished installation does not
        // close a second time.
        closed = true;
        if (closer) closer();
        break;
    }
}

void FirmwareUpdateController::swipeRight() {
    // With three images the pages are 0 to 2: at page 2 the test is 3 >= 3 and the page stays. An
    // empty list also returns here.
    if (guidePage + 1 >= guideImages.size()) return;
    ++guidePage;
    if (carouselTo) carouselTo(guidePage);
    // Only the part of the view registered under the guide id is refreshed, not the whole dialog.
    update({kGuideId});
}

void FirmwareUpdateController::swipeLeft() {
    if (guidePage <= 0) return;
    --guidePage;
    if (carouselTo) carouselTo(guidePage);
    update({kGuideId});
}

void FirmwareUpdateController::openHelp() {
    if (urlLauncher) urlLauncher(HttpApi::publicSiteAddress() + kHelpPath);
}
