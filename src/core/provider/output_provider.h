#pragma once
// The output page's state (the output configuration fills this in).
class OutputProvider {
public:
    virtual ~OutputProvider() = default;
    // Empties the parameter map and restores the default output parameters.
    virtual void resetData() { ++resetCount; }

    int resetCount = 0;
};
