#pragma once
// The cut task queue (the device link fills this in).
class CutTaskProvider {
public:
    virtual ~CutTaskProvider() = default;
    // Empties the task lists and maps and the running flags.
    virtual void resetData() { ++resetCount; }
    // resetData(), then cancels its event-bus subscription.
    virtual void dispose() { resetData(); }

    int resetCount = 0;
};
