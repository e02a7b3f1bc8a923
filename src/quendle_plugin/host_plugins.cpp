/*
 * Loads the plug-in library at start-up and returns the handle that keeps it registered. A failed
 * load is logged and yields an empty list, so start-up carries on without it.
 */
#include "quendle_plugin/host_plugins.h"

#include <QCoreApplication>

#include "foundation/log/log.h"

HostPlugins registerHostPlugins(const QString& quendlePluginPath,
                                embedding::BinaryMessenger& messenger) {
    HostPlugins plugins;
    // applicationDirPath() needs the application object, so with an empty path this runs after
    // that object is built.
    const QString path = quendlePluginPath.isEmpty()
                             ? QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                   QLatin1String(kQuendlePluginLibrary)
                             : quendlePluginPath;
    QString error;
    if (auto library = embedding::PluginLibrary::load(path, kQuendlePluginRegisterFunction,
                                                      messenger, &error)) {
        plugins.push_back(std::move(library));
    } else {
        Log::e(QStringLiteral("registerHostPlugins"),
               QStringLiteral("cannot load %1: %2").arg(path, error));
    }
    return plugins;
}
