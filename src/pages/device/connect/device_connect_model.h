#pragma once
// One machine row of the connection screens, with its medium, its state and what may be asked of it.
// The search and the connect dialog own the rows and change their states; the views only read them.
#include <QList>
#include <QString>
#include <optional>

enum class ConnectMode { usb, bluetooth };

// normal: not connected; pending: connect sent; success: connected; failure: connection refused.
enum class ConnectStatus { normal, pending, success, failure };

// Dispatched by index: a reconnect is a connect issued from a failed row.
enum class DeviceConnect { connect = 0, disconnect = 1, reconnect = 2 };

struct DeviceConnectModel {
    std::optional<QString> name;     // Bluetooth name (Bluetooth rows)
    std::optional<QString> sn;       // serial number (USB rows)
    std::optional<QString> id;       // device id (USB rows)
    std::optional<QString> product;  // product name (USB rows)
    std::optional<QString> modelCode;  // the machine record's "ver" (the calibration's material cache)
    ConnectMode connectMode = ConnectMode::usb;
    ConnectStatus connectStatus = ConnectStatus::normal;

    // The row's label: the Bluetooth name, or the USB machine's product and serial tail.
    QString label() const;
};

// One machine at a time over Bluetooth: disconnects every connected Bluetooth machine, drops it from
// the device list, and shows every row as not connected.
void dropBluetoothMachines(QList<DeviceConnectModel>& rows);
