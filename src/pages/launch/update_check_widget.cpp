/*
 * Runs the launch sequence and paints its progress. The controller chains callbacks for the query,
 * download, unpacking and installer start; each answers a bool, and a false at any step goes to
 * finishSequence, which opens the next page, while true at the end exits the process. The digest
 * check and unpacking run on a worker thread and report back on the main thread. The widget reads
 * updateState, downloadProgress and the marquee's offset: it shows a scrolling strip while
 * updateState is 0 and a percentage bar after that.
 */
#include "pages/launch/update_check_widget.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "foundation/config/global_instance.h"
#include "foundation/config/page_routes.h"
#include "foundation/log/log.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/utils/app_utils.h"
#include "localization/string_ext.h"
#include "platform/page_navigator.h"
#include "platform/ticker.h"
#include "platform/window_manager.h"
#include "quendle_plugin/quendle_plugin.h"

namespace {

const QString kUpdateCheckTag = QStringLiteral("UpdateCheckController");
void logUpdate(const QString& text) { Log::e(kUpdateCheckTag, text); }

// Runs `job` on a worker thread and hands its result to `done` on the main thread, unless
// `context` is gone by then.
template <class T>
void runUpdateJob(QObject* context, std::function<T()> job, std::function<void(T)> done) {
    // The watcher is a child of `context`, so it goes when the context goes and `done` is then not
    // called. The job itself still runs to its end, so it must capture values and not the context.
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, context, [watcher, done] {
        // Deleted later and not at once, because this runs inside the watcher's own signal and the
        // next line still reads its result.
        watcher->deleteLater();
        done(watcher->result());
    });
    // The future is set after the connection is made, so a job that ends at once cannot finish
    // unheard.
    watcher->setFuture(QtConcurrent::run(std::move(job)));
}

}  // namespace

UpdateCheckSeams UpdateCheckSeams::platform() {
    UpdateCheckSeams s;
    s.verifier = InstallerVerifier::platform();
    s.launcher = ProcessLauncher::platform();
    s.mainBundlePath = [] { return QuendlePlugin().getMainBundlePath(); };
    s.exit = [](int code) {
        // std::_Exit runs no destructors or atexit handlers and does not flush C streams, so
        // whatever must reach the disk is flushed by hand first.
        if (Preferences* p = GlobalInstance::instance().preferences()) p->flush();
        LoggerManager::instance().flush();
        std::fflush(nullptr);
        std::_Exit(code);
    };
    s.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return s;
}

// One shared set, built on first use. The reference lets it be changed in place, but a controller
// copies it in its constructor, so a change reaches only controllers made afterwards.
UpdateCheckSeams& UpdateCheckSeams::current() {
    static UpdateCheckSeams seams = platform();
    return seams;
}

UpdateCheckController::UpdateCheckController() : _seams(UpdateCheckSeams::current()) {}

// Gives the ticker back even when onClose has not run; after onClose this does nothing more.
UpdateCheckController::~UpdateCheckController() { stopMarquee(); }

void UpdateCheckController::onInit() {
    logUpdate(QStringLiteral("onInit"));
    _scrollOffset = kMarqueeStart;
    // The marquee starts on the next turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        // A second start would retain the ticker twice and connect the frame slot twice, while
        // stopMarquee undoes only one of each.
        if (_marqueeRunning) return;
        _marqueeRunning = true;
        _holdsTicker = true;
        Ticker::instance().retain();
        _frames = connect(&Ticker::instance(), &Ticker::frame, this, &UpdateCheckController::marqueeFrame);
    });
}

void UpdateCheckController::marqueeFrame() {
    // The offset runs 500, 497 and so on down to 2; the next step would be -1, so it wraps to 500
    // after 167 frames.
    const double next = _scrollOffset - kMarqueeStep;
    _scrollOffset = (next > 0) ? next : kMarqueeStart;  // NaN compares false too
    emit scrolled();
}

// May be called repeatedly, as the version answer, onClose and the destructor all do. _holdsTicker
// pairs each retain with exactly one release.
void UpdateCheckController::stopMarquee() {
    _marqueeRunning = false;
    disconnect(_frames);
    if (_holdsTicker) {
        _holdsTicker = false;
        Ticker::instance().release();
    }
}

void UpdateCheckController::onClose() {
    logUpdate(QStringLiteral("onClose"));
    stopMarquee();
}

QString UpdateCheckController::updateFolderPath() const {
    return GlobalInstance::instance().paths.cacheDir + QStringLiteral("/update");
}

// Each step starts the next from its own callback, and each branch ends in finishSequence. A new
// step has to keep to that, or the launch page stays open with nothing to move it on.
void UpdateCheckController::onReady() {
    logUpdate(QStringLiteral("onready"));
    setWindowSize();
    checkVersion([this](bool offered) {
        stopMarquee();
        const QString folder = updateFolderPath();
        // The folder of an earlier run is removed whether or not an update is offered, and before
        // the new one is made, so old files do not mix with the new package.
        if (QFileInfo::exists(folder)) QDir(folder).removeRecursively();
        if (!offered) return finishSequence(false);

        // Leaving 0 switches the widget from the marquee to the percentage bar.
        updateState.set(updateState() + 1);
        QDir().mkpath(folder);
        updateFolder = folder;
        // checkVersion answers true only when `data`, its package address and its package name are
        // set, so this has a value. The reference points into `model`, which must not be
        // reassigned while it is in use.
        const VersionModel& data = *model.data;
        const QString name = data.incPkgDownloadName.value_or(QString());
        // The path is fixed before anything is downloaded, so unpacking has to leave the installer
        // directly in this folder under exactly this name.
        installerPath = QDir::toNativeSeparators(folder + QLatin1Char('/') + kInstallerName);
        // The name comes from the server and is joined to the folder path below, so it is checked
        // before the download can write to that path.
        if (!UpdatePackage::isContainedName(name)) {
            logUpdate(QStringLiteral("_downloadFile() failed: the package name leaves the update folder: ") + name);
            return finishSequence(false);
        }
        const QString package = folder + QLatin1Char('/') + name;
        downloadUpdate(data.incPkgDownloadUrl.value_or(QString()), package, [this, package, folder](bool ok) {
            if (!ok) return finishSequence(false);
            unzip(package, folder, [this](bool ok) {
                if (!ok) return finishSequence(false);
                startExternalApp(installerPath, [this](bool ok) { finishSequence(ok); });
            });
        });
    });
}

// Ends the sequence either way. With true it does not navigate, even if the exit seam is empty or
// returns, as a replaced one may.
void UpdateCheckController::finishSequence(bool updated) {
    if (updated) {
        logUpdate(QStringLiteral("update suc"));
        if (_seams.exit) _seams.exit(0);
        return;
    }
    logUpdate(QStringLiteral("no update or update failed"));
    const QString next = getNextRoute();
    if (PageNavigator* nav = PageNavigator::current()) nav->offNamed(next);
    // User info is fetched only when the main window opens, which getNextRoute allows only with a
    // sign-in that has not run out.
    if (next == PageRoutes::mainWindow) UserInfoManager::instance().getUserInfo({}, UserInfoUpadteType::all);
}

void UpdateCheckController::setWindowSize() {
    auto& wm = WindowManager::instance();
    wm.setMinimumSize(QSize(640, 430));
    // The rest waits for the next turn of the event loop and is dropped if the controller is
    // destroyed before then.
    QTimer::singleShot(0, this, [] {
        auto& wm = WindowManager::instance();
        QWidget* w = wm.window();
        if (!w) return;
        wm.setHiddenTitleBar();
        wm.setSize(QSize(640, 430));
        wm.show();
        wm.focus();
        wm.setResizable(false);
        // A maximized window is brought back to normal first, so that the geometry centred below
        // is that of the small window.
        if (w->isMaximized()) w->showNormal();
        // The window goes to the screen under the cursor, or to the primary one when the cursor is
        // on none. Centring uses the outer frame and the area free of task bars: a 640 x 430 frame
        // in a free area of 1920 x 1040 at 0,0 lands at 640,305.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect r = w->frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            w->move(r.topLeft());
        }
    });
}

void UpdateCheckController::checkVersion(std::function<void(bool)> done) {
    logUpdate(QStringLiteral("checkVersion()"));
    const QString version = AppUtils::getAppVersion();
    const QList<QPair<QString, QString>> query{{QStringLiteral("softwareType"), QStringLiteral("Windows")},
                                               {QStringLiteral("applicableAreas"), QStringLiteral("OTHER")},
                                               {QStringLiteral("clientType"), QStringLiteral("PC")},
                                               {QStringLiteral("versionNumber"), QStringLiteral("v") + version}};
    QStringList shown;
    for (const auto& [k, v] : query) shown << k + QStringLiteral(": ") + v;
    logUpdate(QStringLiteral("checkVersion() url=") + HttpApi::appUpdateCheck() + QStringLiteral(", queryParameters={") +
         shown.join(QStringLiteral(", ")) + QLatin1Char('}'));
    HttpRequestOptions o;
    o.method = QStringLiteral("GET");
    o.url = HttpApi::appUpdateCheck();
    o.queryParameters = query;
    // The launch page waits for this answer before it moves on, so the wait for data is kept to 6
    // seconds.
    o.receiveTimeoutMs = 6000;
    HttpClient::instance().request(std::move(o), this, [this, done](HttpResult r) {
        ReleaseApiModel answer;
        // Decoding fills a local model, and `r.ok` is read only afterwards, so a failed query
        // leaves the member `model` as it was.
        r.decode([&](const nlohmann::ordered_json& j) { answer = ReleaseApiModel::fromJson(j); });
        if (!r.ok) {
            logUpdate(QStringLiteral("checkVersion() failure\uFF1Amsg=") + r.message + QStringLiteral("/code=") +
                 QString::number(r.code));
            return done(false);
        }
        model = answer;
        // Code 200 alone is not enough: with "data" null, or without the package address or name,
        // the answer counts as no update. An empty address still passes here and is turned down by
        // downloadUpdate.
        const bool offered = model.code && QString::number(*model.code) == QLatin1String("200") && model.data &&
                             model.data->incPkgDownloadUrl && model.data->incPkgDownloadName;
        if (!offered) logUpdate(QStringLiteral("checkVersion() success:") + model.toJsonText());
        done(offered);
    });
}

void UpdateCheckController::downloadUpdate(const QString& url, const QString& file, std::function<void(bool)> done) {
    // An empty address is answered at once, so `done` may run before this method returns.
    if (url.isEmpty()) return done(false);
    _downloadFile(url, file, std::move(done));
}

void UpdateCheckController::_downloadFile(const QString& url, const QString& file, std::function<void(bool)> done) {
    // Packages come over https only (redirects cannot leave it either).
    const QUrl address(url);
    if (address.scheme().toLower() != QLatin1String("https") || address.host().isEmpty()) {
        logUpdate(QStringLiteral("_downloadFile() failed: not an https address: ") + url);
        return done(false);
    }
    HttpClient::instance().download(
        url, file, this,
        [this](qint64 received, qint64 total) {
            // A total of -1 means the size is not known, so no share can be worked out and the bar
            // keeps its last value. Otherwise 3 of 12 bytes gives 0.25, shown as 25%.
            if (total == -1) return;
            downloadProgress.set(double(received) / double(total));
            logUpdate(QStringLiteral("progress:") + QString::number(downloadProgress()));
        },
        [this, done](HttpResult r) {
            if (!r.ok) {
                logUpdate(QStringLiteral("_downloadFile() failed: ") + r.message);
                return done(false);
            }
            // Set by hand because progress reports without a known total leave the share
            // untouched, and the bar should still end full.
            downloadProgress.set(1.0);
            // The byte count stands for the data: the package itself never goes to the log.
            logUpdate(QStringLiteral("_downloadFile() statusCode:") + QString::number(r.code) + QStringLiteral(" data:") +
                 QString::fromStdString(r.data.dump()));
            done(true);
        },
        _seams.limits.packageBytes);
}

void UpdateCheckController::unzip(const QString& archive, const QString& folder, std::function<void(bool)> done) {
    logUpdate(QStringLiteral("fromPath=") + archive + QLatin1Char('\n') + QStringLiteral("destPath=") + folder);
    // The digest is checked when the answer carries one; without it the installer's signature
    // check stays the gate.
    const std::optional<QString> expected = model.data ? model.data->incPkgSha256 : std::nullopt;
    // Copied, like the digest above, so that the job on the worker thread does not touch members
    // of a controller that the main thread may change or destroy.
    const UpdatePackage::Limits limits = _seams.limits;
    struct Outcome {
        bool ok = false;
        QString error;
        qint64 size = 0;
    };
    runUpdateJob<Outcome>(
        this,
        [archive, folder, expected, limits] {
            Outcome o;
            // The size is read before the result callback deletes the archive.
            o.size = QFileInfo(archive).size();
            if (expected) {
                static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
                // Only a missing digest skips the check. One that is present but is not 64 hex
                // digits, the text form of 32 bytes, fails the step, and so does an empty one.
                if (!hex.match(*expected).hasMatch()) {
                    o.error = QStringLiteral("the package has no valid SHA-256 digest");
                    return o;
                }
                const QString actual = UpdatePackage::sha256Hex(archive);
                // An empty result counts as a mismatch. Case is ignored because hex digits may
                // come in either form.
                if (actual.isEmpty() || actual.compare(*expected, Qt::CaseInsensitive) != 0) {
                    o.error = QStringLiteral("the package does not match its SHA-256 digest");
                    return o;
                }
            }
            const auto r = UpdatePackage::unzip(archive, folder, limits);
            o.ok = r.ok;
            o.error = r.error;
            return o;
        },
        [this, archive, done](Outcome o) {
            logUpdate(QStringLiteral("file size:") + QString::number(o.size));
            if (o.ok) logUpdate(QStringLiteral("unzip suc"));
            else logUpdate(QStringLiteral("unzip failed: ") + o.error);
            // The archive is deleted whether or not unpacking worked, and before `done`, since
            // `done` may go on to start the installer and end the process.
            _clearSources(archive);
            done(o.ok);
        });
}

void UpdateCheckController::_clearSources(const QString& file) {
    if (QFileInfo::exists(file)) QFile::remove(file);
}

// Finds the application folder, reads the publisher, verifies the installer and then starts it.
// The first of these that fails goes through `failed`, which logs the reason and answers false, so
// later ones are not tried.
void UpdateCheckController::startExternalApp(const QString& installer, std::function<void(bool)> done) {
    logUpdate(QStringLiteral("startExternalApp() exePath:") + installer);
    // Holds its own copy of `done`, because it is called from the watcher's callback after this
    // method has returned.
    auto failed = [done](const QString& error) {
        logUpdate(QStringLiteral("startExternalApp() failed: ") + error);
        done(false);
    };
    if (!_seams.mainBundlePath) return failed(QStringLiteral("no host plug-in"));
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcher<std::optional<QString>>::finished, this, [this, watcher, installer, done, failed] {
        watcher->deleteLater();
        QString folder;
        // result() rethrows an exception stored in the future; caught here, it becomes an ordinary
        // failed step. A result without a value becomes an empty folder and is refused below.
        try {
            folder = watcher->result().value_or(QString());
        } catch (const std::exception& e) {
            return failed(QString::fromUtf8(e.what()));
        }
        logUpdate(QStringLiteral("startExternalApp() mainBundlePath:") + folder);
        // The installer never runs without its destination.
        if (folder.isEmpty()) return failed(QStringLiteral("the application folder is unknown"));
        // A missing store, a missing key and a read that throws all come out as an empty
        // publisher, which the check below refuses.
        const QString publisher = [] {
            Preferences* p = GlobalInstance::instance().preferences();
            try {
                return p ? p->getString(kPublisherKey).value_or(QString()) : QString();
            } catch (const std::exception&) {
                return QString();
            }
        }();
        QString error;
        // The order matters: the verifier is asked only when it exists and a publisher is known.
        // If no reason was written to `error`, the text about the publisher is used instead.
        if (!_seams.verifier || publisher.isEmpty() || !_seams.verifier->verify(installer, publisher, error))
            return failed(error.isEmpty() ? QStringLiteral("the installer's publisher is not configured") : error);
        // The folder is joined to its switch as one list entry, so a path with spaces stays a
        // single argument.
        const QStringList args{QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                               QStringLiteral("/FORCECLOSEAPPLICATIONS"), QStringLiteral("/Dest=") + folder};
        if (!_seams.launcher || !_seams.launcher->startDetached(installer, args, error)) return failed(error);
        logUpdate(QStringLiteral("startExternalApp() suc"));
        // In the launch sequence this reaches finishSequence(true), which ends the process.
        done(true);
    });
    watcher->setFuture(_seams.mainBundlePath());
}

QString UpdateCheckController::nextRoute(const Preferences* prefs, qint64 nowMs) {
    if (!prefs) return PageRoutes::login;  // the store is not open yet: not signed in
    try {
        const auto token = prefs->getString(QStringLiteral("user_token"));
        const auto loginTime = prefs->getString(QStringLiteral("login-time"));
        if (!token || !loginTime) return PageRoutes::login;
        bool ok = false;
        const qint64 until = loginTime->toLongLong(&ok);  // anything but decimal text: not signed in
        // The stored time must be strictly later than now: "1000" opens the main window at 999 but
        // the sign-in page at 1000. Text that is not a number leaves `ok` false and also gives the
        // sign-in page.
        return ok && until > nowMs ? PageRoutes::mainWindow : PageRoutes::login;
    } catch (const std::exception&) {
        return PageRoutes::login;  // a key of another kind is no valid sign-in
    }
}

bool UpdateCheckController::_enableAll() const {
    // `nowMs` is called without a check for an empty function, so replaced seams must set it.
    return nextRoute(GlobalInstance::instance().preferences(), _seams.nowMs()) == PageRoutes::mainWindow;
}

QString UpdateCheckController::getNextRoute() const {
    return _enableAll() ? PageRoutes::mainWindow : PageRoutes::login;
}

// ---- the page ----

namespace {
// Equals kMarqueeStart, so the wrap shifts the strip by one whole copy and the picture seems to
// run on. Change the two together.
constexpr int kLaunchBarWidth = 500;
constexpr int kLaunchBarHeight = 10;
}  // namespace

UpdateCheckWidget::UpdateCheckWidget(UpdateCheckController* controller, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _track(QStringLiteral(":/assets/images/launch/bg_progress.png")),
      _strip(QStringLiteral(":/assets/images/launch/progress.png")) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* banner = new QLabel(this);
    banner->setFixedHeight(318);
    banner->setObjectName(QStringLiteral("launchBanner"));
    // The rule is tied to the object name; without it the picture would also be applied to the
    // logo and title labels inside the banner.
    banner->setStyleSheet(QStringLiteral("#launchBanner { border-image: url(:/assets/images/launch/bg_top.png); }"));
    auto* bannerColumn = new QVBoxLayout(banner);
    bannerColumn->setContentsMargins(0, 60, 0, 0);
    bannerColumn->setSpacing(20);
    auto* logo = new QLabel(banner);
    logo->setFixedSize(90, 90);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/launch/logo.png")).scaled(90, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    bannerColumn->addWidget(logo, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Norvel Penwick"), banner);
    QFont f = title->font();
    f.setPointSize(24);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #1D2129; background: transparent;"));
    bannerColumn->addWidget(title, 0, Qt::AlignHCenter);
    bannerColumn->addStretch(1);
    column->addWidget(banner);
    column->addSpacing(28);
    _status = new QLabel(this);
    _status->setAlignment(Qt::AlignCenter);
    _status->setStyleSheet(QStringLiteral("color: #4E5969; font-size: 14px;"));
    column->addWidget(_status);  // full width: the text changes length as the share grows
    column->addSpacing(10);
    // Draws nothing itself: it only holds the bar's place in the layout. paintEvent draws on this
    // widget at that place, and the empty child leaves the drawing visible.
    _bar = new QWidget(this);
    _bar->setFixedSize(kLaunchBarWidth, kLaunchBarHeight);
    _bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_bar, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Without a controller the page still works, showing the loading text and a strip that stands
    // still.
    if (_controller) {
        connect(&_controller->updateState, &RxBase::changed, this, [this] { rebuild(); });
        connect(&_controller->downloadProgress, &RxBase::changed, this, [this] { rebuild(); });
        // A marquee frame changes no text, so only the bar's area is repainted, not the whole
        // page.
        connect(_controller, &UpdateCheckController::scrolled, this, [this] { update(barRect()); });
    }
    // The signals tell only of later changes, so the first text has to be set here.
    rebuild();
}

QRect UpdateCheckWidget::barRect() const { return _bar ? _bar->geometry() : QRect(); }

void UpdateCheckWidget::rebuild() {
    // `_controller` is a QPointer and turns null when the controller is destroyed, which brings
    // back the loading state instead of a dangling read.
    if (!_controller || _controller->updateState() == 0) {
        _status->setText(StringExt::localString(QStringLiteral("SOFT_LOADING")));
    } else {
        // The share is rounded to whole percent: 0.256 shows as 26%.
        _status->setText(StringExt::localString(QStringLiteral("UPDATING")) + QStringLiteral("\uFF1A") +
                         QString::number(qRound64(_controller->downloadProgress() * 100)) + QLatin1Char('%'));
    }
    update();
}

void UpdateCheckWidget::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    const QRect bar = barRect();
    if (bar.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!_controller || _controller->updateState() == 0) {
        // The two copies together are twice as wide as the bar, so what lies outside it has to be
        // cut off.
        p.setClipRect(bar);
        p.drawPixmap(bar, _track);
        // Two strip copies side by side, scrolled by the marquee's offset.
        const int offset = _controller ? int(_controller->scrollOffset()) : UpdateCheckController::kMarqueeStart;
        // At offset 500 the copies start at -500 and 0 from the bar's left edge, and at 497 at
        // -497 and 3. As the offset falls they move right, and together they cover the whole bar.
        for (int i = 0; i < 2; ++i)
            p.drawPixmap(QRect(bar.left() + i * kLaunchBarWidth - offset, bar.top(), kLaunchBarWidth, kLaunchBarHeight), _strip);
        return;
    }
    QPainterPath track;
    track.addRoundedRect(QRectF(bar), 5, 5);
    p.fillPath(track, QColor(0xE5, 0xE6, 0xEB));
    // Clamped so that a share outside 0 to 1 cannot draw past the track.
    const double share = std::clamp(_controller->downloadProgress(), 0.0, 1.0);
    // A share of 0.256 fills 128 of the 500 pixels.
    const int filled = int(std::lround(kLaunchBarWidth * share));
    if (filled > 0) {
        // The same rounded track is filled again under a narrower clip, so the left end stays
        // round and the moving edge is straight until the bar is full.
        p.setClipRect(QRect(bar.left(), bar.top(), filled, kLaunchBarHeight));
        p.fillPath(track, QColor(0x16, 0x5D, 0xFF));
    }
}
