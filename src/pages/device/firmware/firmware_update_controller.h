#pragma once
// The firmware update dialog's controller: the machines found on the USB ports, the versions of the
// cloud service, the verified image on disk, the flash through the driver service and its result.
// One per dialog, registered by type while the dialog is open.
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "foundation/manager/user_info.h"
#include "platform/event_bus.h"
#include "platform/screen_controller.h"

class DeviceSearchController;
class FirmwareImageDownload;
class HttpClient;

namespace firmware_update {
enum class ConnectType { selectDeviceType, firmwareDown, ready, updateSuccess };
enum class SearchStatus { normal, searching, searchFail };
}  // namespace firmware_update

class FirmwareUpdateController : public ScreenController {
    Q_OBJECT
public:
    using ConnectType = firmware_update::ConnectType;
    using SearchStatus = firmware_update::SearchStatus;

    static inline const QString kRefreshId = QStringLiteral("FirmwareUpdateView");
    // The instruction page's arrows and tip (the carousel itself slides).
    static inline const QString kGuideId = QStringLiteral("FirmwareGuide");
    static constexpr int kSearchMs = 6000;
    static constexpr int kCloseMs = 2000;
    // The help article on updates that fail, on the public site.
    static inline const QString kHelpPath = QStringLiteral("/app-help/detail?id=1684826518276067329");

    explicit FirmwareUpdateController(QObject* parent = nullptr);
    ~FirmwareUpdateController() override;

    void onInit() override;
    void onClose() override;

    void initSubscription();
    void initFirmwareData();
    void initFirmwareVerListDefData();
    void getNewFirmwareVersion(const QString& versionType);
    void getFirmwareList(const QString& versionType);
    void usbSearchDevice();
    void handleUsbDeviceListModel();
    void resetFirmwareVerData();
    void isFirmwareDownSuccess();
    void changedDevice(const SelectValue& item);
    void changedFirmwareVersion(const SelectValue& item);
    void getFirmwareURLDown(qint64 firmwareId);
    void firmwareDownFile(const QString& url);
    void firmwareInstall();
    void firmwareInstallSubscription(const QString& text);
    void sendRecords(int status);
    void updateDeviceType();
    void bottomButtonOnPressed();
    void swipeLeft();
    void swipeRight();
    void openHelp();

    // The discovery reply's handling (each DeviceDiscoverEvent's text).
    void onDiscoverReply(const QString& text);

    // The port of a connection key: the part between its first and second "_", else the whole key.
    static QString portOf(const QString& connKey);
    // The version type of a machine item: absent stays "", "" counts as "G".
    static QString versionTypeOf(const std::optional<QString>& mainctrl);
    // The image path of the chosen machine and version (absent when a part is not plain).
    std::optional<QString> imagePath() const;
    // The step button's title key and whether it is enabled.
    QString buttonTitle() const;
    bool buttonEnabled() const;
    // Whether the image of the chosen version on disk is the one the chosen record describes.
    bool imageVerified() const;

    ConnectType step = ConnectType::selectDeviceType;
    SearchStatus searchStatus = SearchStatus::normal;
    DeviceSearchController* searchController = nullptr;
    QList<SelectValue> deviceItems;
    std::optional<SelectValue> selectedDevice;
    QList<SelectVerValue> versionRecords;
    QList<SelectValue> versionItems;
    std::optional<SelectValue> selectedVersion;
    QString latestVersion;
    QString firmwareVersion;
    QString upgradeFirmwareVersion;
    qint64 firmwareId = 0;
    QString versionType;
    QString deviceSn;
    QString ports;
    QString downloadUrl;
    bool versionsReady = false;
    bool downloading = false;
    bool downloaded = false;
    bool downloadFailed = false;
    bool isCurrentVersion = false;
    bool installing = false;
    bool installFailed = false;
    bool closed = false;
    QStringList guideImages = {QStringLiteral(":/assets/images/device/firmware_update_0.jpg"),
                               QStringLiteral(":/assets/images/device/firmware_update.jpg")};
    int guidePage = 0;
    EventSubscription busSubscription;
    EventSubscription discoverSubscription;

    // Seams (tests replace them).
    std::function<void(const nlohmann::ordered_json& record)> recordPoster;
    std::function<bool(const QString& url)> urlLauncher;
    // Runs `fn` after `ms` unless `context` is gone (default: a single-shot timer).
    std::function<void(int ms, QObject* context, std::function<void()> fn)> timerSource;
    // Closes the dialog (set by the view).
    std::function<void()> closer;
    // Moves the instruction carousel (set by the view).
    std::function<void(int page)> carouselTo;
    HttpClient* http = nullptr;  // default: the shared client

private:
    HttpClient& client() const;
    void rebuild() { update({kRefreshId}); }
    // Takes a machine item's port, version type, current version and serial.
    void applyDevice(const SelectValue& item);
    const SelectVerValue* recordOf(qint64 id) const;

    FirmwareImageDownload* _download = nullptr;
    // Images this dialog fetched whose record had no digest: path -> size written.
    QHash<QString, qint64> _completeImages;
    // Answers of an earlier version type are stale once the type changes.
    int _latestGeneration = 0;
    int _listGeneration = 0;
};

QString firmwareStepName(firmware_update::ConnectType step);
