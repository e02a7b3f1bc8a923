/*
 * Sends usage records to the server and opens web and mail addresses through the desktop. The
 * three recording calls share one helper, which writes the platform and version into the caller's
 * own record and then posts it. An address is parsed and checked before it reaches the launcher, a
 * replaceable function kept in a single static.
 */
#include "foundation/utils/public_util.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/utils/app_utils.h"

namespace {

PublicUtil::Launcher& launcher() {
    static PublicUtil::Launcher l = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    return l;
}

// The HTTP result is dropped, so `done` learns only that the request ended; an empty `done` is
// allowed. `sourceKey` is a parameter because the records name the platform field differently.
void post(const QString& url, PublicUtil::Record& record, const char* sourceKey, std::function<void()> done) {
    record[sourceKey] = "windows";
    record["terminalVersion"] = PublicUtil::terminalVersion().toStdString();
    HttpClient::instance().post(url, record, nullptr, [done = std::move(done)](const HttpResult&) {
        if (done) done();
    });
}

}  // namespace

QString PublicUtil::terminalVersion() { return QStringLiteral("v") + AppUtils::getAppVersion(); }

void PublicUtil::deviceRecording(Record& record, std::function<void()> done) {
    post(HttpApi::device_recording(), record, "terminalSource", std::move(done));
}

void PublicUtil::userRecording(Record& record, std::function<void()> done) {
    post(HttpApi::user_recording(), record, "operatingSystem", std::move(done));
}

void PublicUtil::deviceConnect(Record& record, std::function<void()> done) {
    post(HttpApi::device_connect_init(), record, "terminalSource", std::move(done));
}

// An empty function restores the desktop handler, so launcher() always holds something callable.
void PublicUtil::setLauncher(Launcher l) {
    launcher() = l ? std::move(l) : [](const QUrl& u) { return QDesktopServices::openUrl(u); };
}

bool PublicUtil::launchURL(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !u.path().isEmpty();
    // The launcher is tested last, so an address that failed the checks is never opened.
    if (!u.isValid() || !(web || mail) || !launcher()(u)) {
        Log::e(QStringLiteral("PublicUtil"), QStringLiteral("Could not launch ") + url);
        return false;
    }
    return true;
}

// A serial of four characters or fewer is used whole: M1 with AB gives "M1_AB".
QString PublicUtil::usbDeviceName(const QString& name, const std::optional<QString>& serial) {
    if (!serial) return name + QLatin1Char('_');
    return name + QLatin1Char('_') + (serial->size() <= 4 ? *serial : serial->right(4));
}
