/*
 * Lets a developer drive the device link by hand, from one column of buttons for USB and one for
 * Bluetooth, and prints what comes back. A button calls the controller, which sends a driver
 * message or asks DeviceManager to search or connect. Answers arrive through the subscription
 * opened in onInit and are printed by handleMessage, which also picks the device id and Bluetooth
 * name out of them. The connect, blade, load and cut buttons use those stored values, so a search
 * normally comes first.
 */
#include "pages/device/test/device_test_view.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/device/device_manager.h"
#include "core/device/device_message.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "foundation/log/log.h"
#include "localization/string_ext.h"
#include "platform/page_navigator.h"

using Json = nlohmann::ordered_json;

namespace {

// The first entry of the content's "data" "active_device" list, or null.
Json dtpFirstActive(const Json& json) {
    // The defaults cover just a missing key. A key that is present with another type, such as
    // null, comes back as it is, so content and data are checked before value() is called on them,
    // since it throws on a non-object.
    const Json content = json.value("content", Json::object());
    if (!content.is_object()) return nullptr;
    const Json data = content.value("data", Json::object());
    if (!data.is_object()) return nullptr;
    const Json list = data.value("active_device", Json::array());
    return list.is_array() && !list.empty() ? list.front() : Json(nullptr);
}

}  // namespace

DeviceTestController::DeviceTestController(QObject* parent) : ScreenController(parent) {
    // Writes the UTF-8 bytes by length and flushes at once, so a line shows up without waiting for
    // the output buffer to fill. Setting print to another function redirects the console, and an
    // empty one silences it.
    print = [](const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    };
}

void DeviceTestController::onInit() {
    QPointer<DeviceTestController> self(this);
    // The guard makes an event that comes after the controller's destruction a no-op.
    busSubscription = DeviceManager::instance().initSubscription<DeviceEvent>(
        [self](const QString& text, const std::optional<ActiveDevice>&) {
            if (self) self->handleMessage(text);
        });
}

void DeviceTestController::onClose() { DeviceManager::cancelSubscription(&busSubscription); }

// Subjects are looked for as substrings of the raw text, and the tests are independent, not an
// else chain. One message is therefore printed once as received and again for each label it
// matches.
void DeviceTestController::handleMessage(const QString& text) {
    auto line = [this](const QString& s) {
        if (print) print(s);
    };
    line(QStringLiteral(" RCV:") + text);
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    auto has = [&text](const char* s) { return text.contains(QLatin1String(s)); };
    auto labelled = [&](const char* label) { line(QString::fromUtf8(label) + text); };
    if (has("Event.Dev.WorkStatus")) labelled("设备工作状态：");
    if (has("Event.Dev.DevStatus")) labelled("设备状态：");
    if (has("Event.Dev.ConnectStatus")) labelled("设备连接状态：");
    // The extra reply_subject test limits this label to answers, leaving out a text that merely
    // names the subject.
    if (has("reply_subject") && has("Ctrl.Task.RunSvg")) labelled("执行SVG图形切割：");
    if (has("reply_subject") && has("Task.Stop")) labelled("任务暂停状态：");
    if (has("reply_subject") && has("Dev.Discover")) {
        labelled("发现设备：");
        // Discovery lists devices as objects carrying a device_id, while the Bluetooth scan below
        // lists plain names. Just the first entry is used, and an empty list or a wrong type
        // leaves the stored value untouched.
        const Json first = dtpFirstActive(json);
        if (first.is_object() && first.contains("device_id") && first["device_id"].is_string())
            deviceId = QString::fromStdString(first["device_id"].get<std::string>());
    }
    if (has("Dev.BleScan")) {
        labelled("蓝牙设备扫描结果：");
        const Json first = dtpFirstActive(json);
        if (first.is_string()) bleName = QString::fromStdString(first.get<std::string>());
        // Printed even when the scan found nothing: the line then shows the earlier name, or
        // nothing after the label if there has been none.
        line(QStringLiteral("初始化默认设备名称：") + bleName.value_or(QString()));
    }
    // Gets no label of its own; the raw line above already shows it. The id reported on connecting
    // replaces the one from discovery.
    if (has("Dev.ConnectBleDevice")) {
        const Json first = dtpFirstActive(json);
        if (first.is_object() && first.contains("device_id") && first["device_id"].is_string())
            deviceId = QString::fromStdString(first["device_id"].get<std::string>());
    }
    if (has("Event.Task.Started")) labelled("任务开始状态：");
    if (has("Event.Task.Progress")) labelled("切割任务更新进度状态：");
    if (has("Event.Task.Completed")) labelled("任务切割完成状态：");
    if (has("Event.Task.Suspend")) labelled("任务挂起状态：");
    if (has("Event.Task.Recovered")) labelled("任务恢复状态：");
    if (has("Event.Task.RunError")) labelled("任务执行出错：");
}

void DeviceTestController::usbSearch() { DeviceManager::instance().disCoverDevice(); }
// deviceId is passed on as an optional and stays empty until a discovery or connect answer has
// filled it.
void DeviceTestController::usbConnect() { Cutterlink::sendDriverMessage(DeviceMessage::devConnectByUsb(deviceId)); }
void DeviceTestController::bleSearch() { DeviceManager::instance().findNearbyDevice(); }
void DeviceTestController::bleConnect() { DeviceManager::instance().connectDevice(bleName); }
void DeviceTestController::bladeReset() { Cutterlink::sendDriverMessage(DeviceMessage::devGoHomeString(deviceId)); }
void DeviceTestController::load() { Cutterlink::sendDriverMessage(DeviceMessage::devLoadString(deviceId)); }
void DeviceTestController::unload() { Cutterlink::sendDriverMessage(DeviceMessage::devUnloadString(deviceId)); }

void DeviceTestController::cut(bool usb) {
    QFile f(templatePath);
    if (!f.open(QIODevice::ReadOnly)) {
        Log::e(this, QStringLiteral("task template missing: ") + templatePath);
        return;
    }
    Json j = Json::parse(f.readAll().toStdString(), nullptr, false);
    // Malformed text parses to a discarded value and fails the first test. The contains test must
    // come before the indexing, because operator[] on a non-const object would insert the missing
    // key.
    if (!j.is_object() || !j.contains("content") || !j["content"].is_object()) {
        Log::e(this, QStringLiteral("task template is not a task: ") + templatePath);
        return;
    }
    // Without a known device the field is written as JSON null, not as an empty string.
    const Json id = deviceId ? Json(deviceId->toStdString()) : Json(nullptr);
    j["content"]["device_id"] = id;
    if (usb) j["mid"] = id;
    Cutterlink::sendDriverMessage(QString::fromStdString(j.dump()));
}

// --- the page --------------------------------------------------------------------------------------------

namespace {

// Builds one column. The search and connect buttons depend on the link; the other four are shared,
// with usb passed on to cut. Both columns use the same button object names, so a lookup by name
// has to start from the column.
QWidget* dtpColumn(const QString& heading, bool usb, DeviceTestController* c, QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setObjectName(usb ? QStringLiteral("usbColumn") : QStringLiteral("bluetoothColumn"));
    auto* l = new QVBoxLayout(column);
    l->setSpacing(8);
    auto* title = new QLabel(heading, column);
    QFont f = title->font();
    f.setPointSize(18);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(title);
    QPointer<DeviceTestController> guard(c);
    auto add = [&](const char* key, const char* name, std::function<void(DeviceTestController*)> action) {
        auto* b = new QPushButton(StringExt::localString(QString::fromLatin1(key)), column);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(44);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        // guard and action are captured by value because this function has returned by the time of
        // a click. A click after the controller is gone does nothing.
        QObject::connect(b, &QPushButton::clicked, b, [guard, action] {
            if (guard) action(guard);
        });
        l->addWidget(b);
    };
    if (usb) {
        add("DEVICE_SEARCH", "search", [](DeviceTestController* x) { x->usbSearch(); });
        add("CONNECTING_DEVICES", "connect", [](DeviceTestController* x) { x->usbConnect(); });
    } else {
        add("DEVICE_SEARCH", "search", [](DeviceTestController* x) { x->bleSearch(); });
        add("CONNECTING_DEVICES", "connect", [](DeviceTestController* x) { x->bleConnect(); });
    }
    add("BLADE_RESET", "bladeReset", [](DeviceTestController* x) { x->bladeReset(); });
    add("LOADING", "load", [](DeviceTestController* x) { x->load(); });
    add("UNLOADING", "unload", [](DeviceTestController* x) { x->unload(); });
    add("CUT", "cut", [usb](DeviceTestController* x) { x->cut(usb); });
    l->addStretch();
    return column;
}

}  // namespace

DeviceTestView::DeviceTestView(DeviceTestController* controller, QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("MACHINE_CALIBRATION")), 900, 580,
                                QStringLiteral("close"), [] {
                                    // The navigator is looked up at the moment of closing, and
                                    // without one nothing happens.
                                    if (PageNavigator* n = PageNavigator::current()) n->back();
                                },
                                new QWidget(), false, Qt::AlignCenter, parent),
      _controller(controller) {
    setObjectName(QStringLiteral("DeviceTestView"));
    auto* row = new QHBoxLayout(content());
    row->setContentsMargins(0, 24, 0, 24);
    row->addStretch();
    // Without a controller the row holds just its stretches. Otherwise these keep the two columns
    // centred.
    if (controller) {
        row->addWidget(dtpColumn(QStringLiteral("USB"), true, controller, content()));
        row->addSpacing(88);
        row->addWidget(dtpColumn(StringExt::localString(QStringLiteral("BLUETOOTH")), false, controller, content()));
    }
    row->addStretch();
}
