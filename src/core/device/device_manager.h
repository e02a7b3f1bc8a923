#pragma once
// The device manager singleton: device types, connected machines, last scan results.
#include <QList>
#include <QString>

class DeviceManager {
public:
    static DeviceManager& instance();
    // Drops the singleton so the next use creates a new one.
    static void dispose();

    // Sends the disconnect message of every connected machine, in list order.
    void disconnectedDevices();
    // disconnectedDevices(), then forgets the current and the connected machines.
    void clearAllDeviceData();

    // Ids of the connected machines, newest first (the device records replace this).
    QList<QString> devices;

private:
    DeviceManager() = default;
};
