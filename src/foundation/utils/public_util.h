#pragma once
// Usage records (fire-and-forget posts whose failures never reach the user), opening web pages in
// the system browser, and the label of a machine connected by USB.
#include <QString>
#include <QUrl>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class PublicUtil {
public:
    using Record = nlohmann::ordered_json;

    // Each appends its two fields to `record` (in place, after the caller's keys) and posts it;
    // `done` runs when the post has finished, whatever its outcome.
    static void deviceRecording(Record& record, std::function<void()> done = {});
    static void userRecording(Record& record, std::function<void()> done = {});
    static void deviceConnect(Record& record, std::function<void()> done = {});

    // Opens http, https and mailto addresses in the system's default way. Any other address, or
    // one the system cannot open, fails: logged as "Could not launch <address>", answers false.
    static bool launchURL(const QString& url);
    // The seam that opens an address (default: the desktop's URL handler).
    using Launcher = std::function<bool(const QUrl&)>;
    static void setLauncher(Launcher launcher);

    // "M1_5678" for the name M1 and the serial PQRS5678; "M1_" without a serial.
    static QString usbDeviceName(const QString& name, const std::optional<QString>& serial = std::nullopt);

    // "v" followed by the application's version.
    static QString terminalVersion();
};
