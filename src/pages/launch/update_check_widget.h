#pragma once
// The initial route: the launch window asks the cloud for an update package; when one is offered
// it is downloaded, checked, unpacked and its installer started, and the process ends. In every
// other case the app goes on: to the main window when a remembered sign-in is still valid, else to
// the sign-in page.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "pages/launch/installer_launcher.h"
#include "pages/launch/release_api_model.h"
#include "pages/launch/update_package.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class Preferences;
class QLabel;
template <class T>
class QFuture;

// What the update check reaches outside the app; tests replace it before the route opens.
struct UpdateCheckSeams {
    std::shared_ptr<InstallerVerifier> verifier;
    std::shared_ptr<ProcessLauncher> launcher;
    std::function<QFuture<std::optional<QString>>()> mainBundlePath;
    // Ends the process (after flushing preferences and log).
    std::function<void(int code)> exit;
    std::function<qint64()> nowMs;
    UpdatePackage::Limits limits;

    static UpdateCheckSeams platform();
    static UpdateCheckSeams& current();
};

class UpdateCheckController : public ScreenController {
    Q_OBJECT
public:
    static constexpr int kMarqueeStart = 500;
    static constexpr int kMarqueeStep = 3;
    static inline const QString kInstallerName = QStringLiteral("NorvelPenwickSetup.exe");
    static inline const QString kPublisherKey = QStringLiteral("update_installer_publisher");

    UpdateCheckController();
    ~UpdateCheckController() override;
    void onInit() override;
    void onReady() override;
    void onClose() override;

    void setWindowSize();
    void checkVersion(std::function<void(bool)> done);
    void downloadUpdate(const QString& url, const QString& file, std::function<void(bool)> done);
    void _downloadFile(const QString& url, const QString& file, std::function<void(bool)> done);
    void unzip(const QString& archive, const QString& folder, std::function<void(bool)> done);
    void _clearSources(const QString& file);
    void startExternalApp(const QString& installer, std::function<void(bool)> done);
    QString getNextRoute() const;
    bool _enableAll() const;
    // "/pages/main-window" when "user_token" and "login-time" are stored and `nowMs` (ms since the
    // epoch) is below "login-time" (decimal text), else "/pages/login-register/login".
    static QString nextRoute(const Preferences* prefs, qint64 nowMs);

    // The marquee: one frame moves the strip 3 px left, wrapping back to 500.
    void marqueeFrame();
    double scrollOffset() const { return _scrollOffset; }
    bool marqueeRunning() const { return _marqueeRunning; }
    void stopMarquee();

    QString installerPath;
    ReleaseApiModel model;
    Rx<int> updateState{0};
    Rx<double> downloadProgress{0.0};
    QString updateFolder;

signals:
    void scrolled();

private:
    void finishSequence(bool updated);
    QString updateFolderPath() const;

    UpdateCheckSeams _seams;
    double _scrollOffset = kMarqueeStart;
    bool _marqueeRunning = false;
    QMetaObject::Connection _frames;
    bool _holdsTicker = false;
};

class UpdateCheckBindng {
public:
    static ScreenController* dependencies() { return new UpdateCheckController(); }
};

class UpdateCheckWidget : public QWidget {
    Q_OBJECT
public:
    explicit UpdateCheckWidget(UpdateCheckController* controller, QWidget* parent = nullptr);
    UpdateCheckController* controller() const { return _controller; }
    QLabel* statusLabel() const { return _status; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void rebuild();
    QRect barRect() const;

    QPointer<UpdateCheckController> _controller;
    QLabel* _status = nullptr;
    QWidget* _bar = nullptr;
    QPixmap _track, _strip;
};
