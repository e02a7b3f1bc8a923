/*
 * Opens a plug-in library, resolves its registration export and runs it against a registrar made
 * for that library, then keeps both in one object until destruction. A failed step passes its
 * reason through `error` and returns null.
 */
#include "platform/embedding/plugin_library.h"

#include <QLibrary>

#include "platform/embedding/host_plugin_registrar.h"

namespace embedding {

struct PluginLibrary::Library {
    QLibrary library;
};

std::unique_ptr<PluginLibrary> PluginLibrary::load(const QString& path, const char* registerFunction,
                                                   BinaryMessenger& messenger, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return std::unique_ptr<PluginLibrary>();
    };
    std::unique_ptr<PluginLibrary> result(new PluginLibrary);
    result->_library = std::make_unique<Library>();
    QLibrary& lib = result->_library->library;
    lib.setFileName(path);
    if (!lib.load()) return fail(lib.errorString());
    auto registerPlugin = reinterpret_cast<PwPluginRegisterFunction>(lib.resolve(registerFunction));
    if (!registerPlugin) {
        // Copied before unload(), which can replace the text of the last error.
        QString why = lib.errorString();
        lib.unload();
        return fail(why);
    }
    result->_registrar = std::make_unique<HostPluginRegistrar>(messenger);
    registerPlugin(result->_registrar->ref());
    return result;
}

PluginLibrary::~PluginLibrary() {
    // Objects registered by the plug-in may run code that lives in the library, so they go while
    // it is still loaded.
    _registrar.reset();
    if (_library) _library->library.unload();
}

QString PluginLibrary::fileName() const {
    return _library ? _library->library.fileName() : QString();
}

}  // namespace embedding
