#pragma once
// Process-wide holder of the preferences store and the application's folders.
#include <memory>

#include "platform/app_paths.h"
#include "platform/preferences.h"

class GlobalInstance {
public:
    static GlobalInstance& instance();

    // A new random version-4 UUID as 36 lower-case characters (identifiers of layers and records).
    static QString uuid();

    // Set once by start-up (tests set their own before use).
    AppPaths paths;

    // The store when start-up has opened it, else nullptr.
    Preferences* preferences() const { return _preferences.get(); }
    // The store, opened from `paths` when nobody has opened it yet.
    Preferences& ensurePreferences();
    // Replaces the store (start-up, and tests that need a fresh one).
    void setPreferences(std::unique_ptr<Preferences> p) { _preferences = std::move(p); }

private:
    GlobalInstance() = default;
    std::unique_ptr<Preferences> _preferences;
};
