/*
 * Checks how the folder of an executable is cut from its full path, once from UTF-16 Windows
 * module file names and once from POSIX paths. The Windows cases also cover conversion to UTF-8
 * and names too long for the buffer. In both forms an empty result means that no folder could be
 * told.
 */
#include <gtest/gtest.h>

#include "quendle_plugin/windows/main_bundle_path.h"

using quendle_plugin::FolderOfExecutablePath;
using quendle_plugin::kModuleFileNameCapacity;
using quendle_plugin::MainBundlePathFromModuleFileName;

TEST(MainBundlePath, FolderOfWindowsModuleFileName) {
    std::u16string loneSurrogate = u"C:\\x?\\a.exe";
    // A string literal cannot spell a surrogate on its own, so the question mark at index 4 holds
    // its place and is overwritten here.
    loneSurrogate[4] = char16_t(0xd800);
    struct Case {
        const char* name;
        std::u16string fileName;
        std::string folder;
    };
    const std::vector<Case> cases = {
        {"two folders below the root", u"C:\\Program Files\\Penwick\\penwick.exe",
         "C:\\Program Files\\Penwick"},
        {"drive root keeps its backslash", u"C:\\penwick.exe", "C:\\"},
        {"one folder below the root", u"D:\\Apps\\penwick.exe", "D:\\Apps"},
        {"network share", u"\\\\server\\share\\penwick.exe", "\\\\server\\share"},
        {"e acute as two bytes", u"C:\\Caf\u00e9\\penwick.exe", "C:\\Caf\xc3\xa9"},
        {"beyond the basic plane", u"C:\\\U0001F600\\a.exe", "C:\\\xf0\x9f\x98\x80"},
        {"lone surrogate becomes U+FFFD", loneSurrogate,
         "C:\\x\xef\xbf\xbd"},
        {"name without a folder", u"penwick.exe", ""},
        {"nothing read", u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainBundlePathFromModuleFileName(c.fileName), c.folder);
    }
}

TEST(MainBundlePath, NameThatFillsTheBufferGivesNoFolder) {
    // 259 code units fit with the terminator; 260 may have been cut.
    const std::u16string folder = u"C:\\" + std::u16string(240, u'd');
    std::u16string fits = folder + u"\\";
    // The folder has 3 + 240 = 243 units and the backslash makes 244, so 260 - 1 - 244 = 15
    // letters bring the name to 259.
    fits += std::u16string(kModuleFileNameCapacity - 1 - fits.size(), u'f');
    ASSERT_EQ(fits.size(), 259u);
    EXPECT_EQ(MainBundlePathFromModuleFileName(fits), "C:\\" + std::string(240, 'd'));

    const std::u16string cut = fits + u"f";
    ASSERT_EQ(cut.size(), kModuleFileNameCapacity);
    EXPECT_EQ(MainBundlePathFromModuleFileName(cut), "");
    // The second argument stands in for the buffer capacity. This name has 10 units, so it fills a
    // buffer of 10 and is refused, while 11 leaves room for the terminator.
    EXPECT_EQ(MainBundlePathFromModuleFileName(u"C:\\a\\b.exe", 10), "");
    EXPECT_EQ(MainBundlePathFromModuleFileName(u"C:\\a\\b.exe", 11), "C:\\a");
}

TEST(MainBundlePath, FolderOfPosixExecutablePath) {
    EXPECT_EQ(FolderOfExecutablePath("/opt/penwick/bin/penwick"), "/opt/penwick/bin");
    EXPECT_EQ(FolderOfExecutablePath("/penwick"), "/");
    EXPECT_EQ(FolderOfExecutablePath("/home/caf\xc3\xa9/penwick"), "/home/caf\xc3\xa9");
    EXPECT_EQ(FolderOfExecutablePath("penwick"), "");
    EXPECT_EQ(FolderOfExecutablePath(""), "");
}
