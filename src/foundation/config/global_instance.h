#pragma once
// Process-wide holder of the preferences store, the identifier generator and the application's
// folders.
#include <QString>
#include <memory>
#include <optional>

#include "foundation/utils/uuid.h"
#include "platform/app_paths.h"
#include "platform/preferences.h"

class GlobalInstance {
public:
    static GlobalInstance& instance();

    // Set once by start-up (tests set their own before use).
    AppPaths paths;

    // The identifier generator of layers and other records.
    Uuid uuid;

    // The store when start-up has opened it, else nullptr.
    Preferences* preferences() const { return _preferences.get(); }
    // The store, opened from `paths` when nobody has opened it yet.
    Preferences& ensurePreferences();
    // The text setting `key` of ensurePreferences(); nullopt when it is absent or of another kind.
    std::optional<QString> textPreference(const QString& key);
    // Replaces the store (start-up, and tests that need a fresh one).
    void setPreferences(std::unique_ptr<Preferences> p) { _preferences = std::move(p); }

private:
    GlobalInstance() = default;
    std::unique_ptr<Preferences> _preferences;
};
