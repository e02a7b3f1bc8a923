#pragma once
// The folder of the running executable. Standard C++ plus, on Windows, the Win32 API.
#include <cstddef>
#include <string>
#include <string_view>

namespace quendle_plugin {

// The buffer for the executable's file name, in UTF-16 code units, terminator included.
inline constexpr std::size_t kModuleFileNameCapacity = 260;

// The folder of the running executable as UTF-8 without a trailing separator (a drive root keeps
// its backslash), or "" when it cannot be found.
std::string GetMainBundlePath();

// The folder part of a Windows module file name, as UTF-8. `name` holds the code units that were
// read into a buffer of `capacity` units. "" when nothing was read, when the name filled the
// buffer (it may have been cut, and a wrong folder is worse than none), or when no folder is left.
// On Windows the file name is removed with PathRemoveFileSpecW and the text converted with
// WideCharToMultiByte; elsewhere stand-ins that behave the same way do it, so this runs in tests.
std::string MainBundlePathFromModuleFileName(std::u16string_view name,
                                             std::size_t capacity = kModuleFileNameCapacity);

// The folder part of a POSIX executable path ("/" for a file in the root), or "" without a folder.
std::string FolderOfExecutablePath(std::string_view path);

}  // namespace quendle_plugin
