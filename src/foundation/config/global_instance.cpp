/*
 * Keeps one process-wide instance and opens its preferences store on first need, taking the
 * platform's default folders when no settings folder was set.
 */
#include "foundation/config/global_instance.h"

GlobalInstance& GlobalInstance::instance() {
    static GlobalInstance* g = new GlobalInstance();  // lives until the process ends
    return *g;
}

Preferences& GlobalInstance::ensurePreferences() {
    if (!_preferences) {
        if (paths.settingsDir.isEmpty()) paths = AppPaths::platformDefaults();
        _preferences = std::make_unique<Preferences>(paths.preferencesFile());
    }
    return *_preferences;
}

std::optional<QString> GlobalInstance::textPreference(const QString& key) {
    try {
        return ensurePreferences().getString(key);
    } catch (const PreferenceKindError&) {
        // Only a value of another kind becomes nullopt; other exceptions reach the caller.
        return std::nullopt;
    }
}
