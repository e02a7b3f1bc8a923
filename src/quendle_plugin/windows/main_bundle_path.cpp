/*
 * Finds the folder of the running executable as UTF-8. GetMainBundlePath asks the operating system
 * for the executable's path, and a pure function for that path style then cuts off the file name:
 * backslash paths in UTF-16, or slash paths in bytes. Each failure along the way ends in an empty
 * string, which callers must treat as "not found". The helpers exist twice, on the Win32 API or in
 * portable code, so the Windows path rules also run elsewhere.
 */
#include "quendle_plugin/windows/main_bundle_path.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shlwapi.h>
#else
#include <unistd.h>
#endif

namespace quendle_plugin {
namespace {

// Without a terminator find() gives npos, and substr() then takes the whole view.
std::u16string UpToTerminator(std::u16string_view s) {
    return std::u16string(s.substr(0, s.find(u'\0')));
}

#if defined(_WIN32)

std::u16string RemoveFileSpec(std::u16string_view path) {
    std::wstring w(path.begin(), path.end());
    // Shortens the text in place by writing a terminator; the size of `w` does not change, so the
    // copy below stops at the first null instead.
    PathRemoveFileSpecW(w.data());
    std::u16string out;
    for (const wchar_t* p = w.c_str(); *p; ++p) out.push_back(static_cast<char16_t>(*p));
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    const std::wstring w(text.begin(), text.end());
    const int length = static_cast<int>(w.size());
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // or written.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

#else

// Stand-in of PathRemoveFileSpecW: drops the last backslash and what follows it; a drive ("C:")
// keeps the backslash after it, and a leading "\" or "\\" (a UNC prefix) is never removed.
std::u16string RemoveFileSpec(std::u16string_view in) {
    std::u16string path = UpToTerminator(in);
    const std::size_t n = path.size();
    std::size_t p = 0;
    // `spec` is the length to keep. "C:\app\a.exe" ends with 6 and gives "C:\app"; "C:\a.exe" ends
    // with 3 and gives "C:\"; a bare "a.exe" leaves 0 and gives an empty path.
    std::size_t spec = 0;
    if (p < n && path[p] == u'\\') spec = ++p;
    if (p < n && path[p] == u'\\') spec = ++p;
    while (p < n) {
        if (path[p] == u'\\') {
            spec = p;
        } else if (path[p] == u':') {
            spec = ++p;
            // Keeps the root's backslash. `p` still points at it, and the increment at the end of
            // the loop steps over it, so it is not taken for a separator that would cut "C:\" to
            // "C:".
            if (p < n && path[p] == u'\\') ++spec;
            if (p >= n) break;
        }
        ++p;
    }
    if (spec < n) path.resize(spec);
    return path;
}

// Expects a code point, not half of a surrogate pair. U+00E9 becomes C3 A9: 0xc0 | 3, then 0x80 |
// 0x29.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
}

// Stand-in of WideCharToMultiByte(CP_UTF8, 0, ...): a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
            text[i + 1] < 0xe000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // extra increment skips the second half.
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xd800) << 10) + (text[i + 1] - 0xdc00));
            ++i;
        } else if (c >= 0xd800 && c < 0xe000) {
            AppendUtf8(out, 0xfffd);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

#endif

}  // namespace

std::string MainBundlePathFromModuleFileName(std::u16string_view name, std::size_t capacity) {
    // With a capacity of 260 the longest accepted name has 259 units, because GetModuleFileNameW
    // returns the full buffer size for a name it had to cut.
    if (name.empty() || name.size() >= capacity) return std::string();
    const std::u16string folder = UpToTerminator(RemoveFileSpec(UpToTerminator(name)));
    if (folder.empty()) return std::string();
    return ToUtf8(folder);
}

std::string FolderOfExecutablePath(std::string_view path) {
    // "/opt/app/run" gives "/opt/app", "/run" gives "/" and "run" gives "".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string GetMainBundlePath() {
#if defined(_WIN32)
    // A null name means the executable of the process, not the library this code is linked into.
    HMODULE module = GetModuleHandleW(nullptr);
    if (!module) return std::string();
    wchar_t buffer[kModuleFileNameCapacity];
    const DWORD read = GetModuleFileNameW(module, buffer, static_cast<DWORD>(kModuleFileNameCapacity));
    return MainBundlePathFromModuleFileName(std::u16string(buffer, buffer + read));
#elif defined(__linux__)
    char buffer[4096];
    // readlink() writes no terminator, so the length comes from its result, which is -1 on
    // failure.
    const ssize_t read = readlink("/proc/self/exe", buffer, sizeof buffer);
    // A link that fills the buffer may have been cut.
    if (read <= 0 || static_cast<std::size_t>(read) >= sizeof buffer) return std::string();
    return FolderOfExecutablePath(std::string_view(buffer, static_cast<std::size_t>(read)));
#else
    return std::string();
#endif
}

}  // namespace quendle_plugin
