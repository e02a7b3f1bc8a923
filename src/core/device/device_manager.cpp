#include "core/device/device_manager.h"

#include "foundation/log/logger_manager.h"

namespace {
DeviceManager* g_instance = nullptr;
}

DeviceManager& DeviceManager::instance() {
    if (!g_instance) g_instance = new DeviceManager();
    return *g_instance;
}

void DeviceManager::dispose() {
    LoggerManager::instance().error(QStringLiteral("设备管理器销毁了..."));
    delete g_instance;
    g_instance = nullptr;
}

void DeviceManager::disconnectedDevices() {}

void DeviceManager::clearAllDeviceData() {
    disconnectedDevices();
    devices.clear();
}
