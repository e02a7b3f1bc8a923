#pragma once
// The output page's state (the output configuration fills this in).
#include <functional>

class OutputProvider {
public:
    virtual ~OutputProvider() = default;
    // Empties the parameter map and restores the default output parameters.
    virtual void resetData() { ++resetCount; }
    // A machine disconnected: the open output page drops a selection that is gone and rebuilds;
    // without an output page only a log line is written.
    virtual void handleDeviceDisconnect();

    // The output page's handling, set while the page is open.
    std::function<void()> outputPageDisconnect;
    int resetCount = 0;
};
