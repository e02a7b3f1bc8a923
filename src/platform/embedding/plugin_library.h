#pragma once
// A plug-in library loaded by the host: the library, its registration export called once, and
// the registrar that owns what the plug-in registered. Main thread only.
#include <QString>
#include <memory>

namespace embedding {

class BinaryMessenger;
class HostPluginRegistrar;

class PluginLibrary {
public:
    // Loads the library at `path` (a full file name, or one without prefix and suffix) and calls
    // its export `registerFunction` with a new registrar on `messenger`, which must outlive the
    // result. Null, with `error` set, when the library or the export cannot be found.
    static std::unique_ptr<PluginLibrary> load(const QString& path, const char* registerFunction,
                                               BinaryMessenger& messenger, QString* error = nullptr);
    // Destroys the registrar (and with it the plug-in's objects and handlers), then unloads.
    ~PluginLibrary();

    QString fileName() const;
    HostPluginRegistrar& registrar() { return *_registrar; }

private:
    struct Library;
    PluginLibrary() = default;

    std::unique_ptr<Library> _library;
    std::unique_ptr<HostPluginRegistrar> _registrar;
};

}  // namespace embedding
