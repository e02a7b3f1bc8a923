#pragma once
// The connection screens' bench: a registered Application, the local cloud stand-in behind the
// shared HTTP client (its request log holds the records), every text sent to the driver captured
// through the binding's sender seam, and "machine" messages injected through the first-level router.
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "support/driver_capture_fixture.h"
#include "widgets/modal_route/modal_route.h"

class ConnectFixture : public DriverCaptureTest {
public:
    static Json machine(const std::string& id, const std::string& sn, const std::string& ble, bool overBle) {
        Json info = {{"device_id", id}, {"product_name", "SimCutter"}, {"product_sn", sn}, {"ble_name", ble},
                     {"device_type", {{"CuttingMachine", {{"mainctrl", "S"}, {"ver", "V2"}}}}}};
        if (overBle) info["conn_type"] = {{"BleSSP", Json::array({0, {{"blename", ble}}})}};
        else info["conn_type"] = {{"UsbSP", Json::array({0, {{"port", "usb-1"}}})}};
        return info;
    }
    // Lists a machine as connected, as an earlier connection would have.
    static void listMachine(const Json& info) {
        DeviceManager::instance().cutDeviceListUpdate(DeviceInfoModel::fromActiveDevice(ActiveDevice::fromJson(info)));
    }

    void scanReply(const Json& names) {
        inject({{"mid", "s"}, {"reply_mid", "q"}, {"reply_subject", "Dev.BleScan"},
                {"content", {{"code", 0}, {"data", {{"active_device", names}}}}}});
    }
    void discoverReply(const Json& devices) {
        inject({{"mid", "d"}, {"reply_mid", "q"}, {"reply_subject", "Dev.Discover"},
                {"content", {{"code", 0}, {"data", {{"active_device", devices}}}}}});
    }
    void connected(const Json& info) {
        inject({{"mid", "c"}, {"subject", "Event.Dev.ConnectStatus"},
                {"content", {{"connect_status", "Connection"}, {"device_id", info["device_id"]}, {"connect_info", info}}}});
    }
    void disconnected(const Json& info) {
        inject({{"mid", "x"}, {"subject", "Event.Dev.ConnectStatus"},
                {"content", {{"connect_status", "DisConnection"}, {"device_id", info["device_id"]}, {"connect_info", info}}}});
    }

    // With PENWICK_CONNECT_SHOTS set to a folder, saves a picture of `w` there as <name>.png.
    static void shot(QWidget* w, const QString& name) {
        testutil::drainEvents();
        const QString dir = qEnvironmentVariable("PENWICK_CONNECT_SHOTS");
        if (dir.isEmpty() || !w) return;
        // Dialogs and menus fade in: take the picture once they have.
        testutil::waitUntil([] {
            for (ModalRoute* r : ModalRoute::openRoutes())
                if (r->animationValue() < 1.0) return false;
            return true;
        });
        testutil::drainEvents();
        // A window is taken from the screen, with the dialogs and menus over it.
        const QPixmap picture = w->isWindow() && w->screen()
                                    ? w->screen()->grabWindow(0, w->x(), w->y(), w->width(), w->height())
                                    : w->grab();
        picture.save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
    }

    // The bodies posted to a record endpoint, in order.
    std::vector<Json> bodiesTo(const std::string& path) {
        std::vector<Json> out;
        for (const auto& r : server.requestsTo(path)) out.push_back(Json::parse(r.body));
        return out;
    }
};
