// The include-order check on a tiny source tree: one area per folder, each file including only
// what lies below it, plus one file per case that keeps or breaks the order.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include "support/build_paths.h"

namespace {

// Parent folders are made first because opening a QFile does not create them. A failed ASSERT_TRUE
// leaves just this helper: the failure is recorded, but the calling test goes on. The file is
// closed when f goes out of scope, so its text is on disk before the check process starts.
void write(const QDir& root, const QString& path, const QByteArray& text) {
    const QString full = root.filePath(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Every area, each including the one below it; two test folders sharing tests/support.
void writeCleanTree(const QDir& root) {
    write(root, "src/platform/event_bus.h", "#pragma once\n#include <vector>\n");
    // foundation includes theme, and theme in turn includes localization, so the clean tree
    // already holds includes between the base areas and not just includes of platform.
    write(root, "src/foundation/log.h", "#pragma once\n#include \"platform/event_bus.h\"\n#include \"theme/colors.h\"\n");
    write(root, "src/theme/colors.h", "#pragma once\n#include \"localization/texts.h\"\n");
    write(root, "src/localization/texts.h", "#pragma once\n#include \"platform/event_bus.h\"\n");
    write(root, "src/res/icons.h", "#pragma once\n");
    write(root, "src/graphic_plugin_ffi/graphic.h", "#pragma once\n#include \"foundation/log.h\"\n");
    write(root, "src/cutterlink_plugin_ffi/lib.h", "#pragma once\n#include \"graphic_plugin_ffi/graphic.h\"\n");
    write(root, "src/quendle_plugin/plugin.h", "#pragma once\n");
    write(root, "src/core/layer.h", "#pragma once\n#include \"graphic_plugin_ffi/graphic.h\"\n");
    // The same header is included twice on purpose, once by its path from src and once by its bare
    // name beside the file. Neither form, nor the Qt header, may be reported.
    write(root, "src/core/layer.cpp", "#include \"core/layer.h\"\n#include \"layer.h\"\n#include <QString>\n");
    write(root, "src/widgets/toast.h", "#pragma once\n#include \"core/layer.h\"\n");
    write(root, "src/pages/page.h", "#pragma once\n#include \"widgets/toast.h\"\n");
    write(root, "src/route/routes.h", "#pragma once\n#include \"pages/page.h\"\n");
    write(root, "src/main.cpp", "#include \"route/routes.h\"\n");
    write(root, "tests/support/fixture.h", "#pragma once\n#include \"core/layer.h\"\n");
    write(root, "tests/boards/board_fixture.h", "#pragma once\n#include \"support/fixture.h\"\n");
    // A bare name here means the file in the same test folder, while support/fixture.h in the next
    // test is found from tests. Both ways of writing an include have to pass.
    write(root, "tests/boards/board_test.cpp", "#include \"board_fixture.h\"\n");
    write(root, "tests/dispatch/dispatch_test.cpp", "#include \"support/fixture.h\"\n#include \"core/layer.h\"\n");
}

// An exit code of -1 stands for a run that did not end normally. It differs from 0, so such a run
// counts as a failed check and not as a pass.
struct CheckRun {
    int exitCode = -1;
    QString output;
};

CheckRun check(const QDir& root) {
    QProcess p;
    // Both output channels are merged so that one readAll() gets the whole report, whichever
    // stream CMake writes a message to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // CMake runs the script by itself with -P, without configuring a project. The definition of
    // ROOT has to stand before -P, or the script would not see it.
    p.start(build_paths::cmakeCommand(),
            {QStringLiteral("-DROOT=") + root.path(), QStringLiteral("-P"), build_paths::sourceDir() + QStringLiteral("/scripts/check_layers.cmake")});
    // Waits up to 60 seconds. A timeout is recorded as a failure without stopping the helper, so
    // the caller still gets a CheckRun to print.
    EXPECT_TRUE(p.waitForFinished(60000));
    return CheckRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// One run of the check. A null file means the clean tree is checked as it is, and text is then
// null too. A null reported means that no message is looked for, which goes with passes being
// true.
struct Case {
    const char* name;
    const char* file;      // added to the clean tree
    const char* text;
    bool passes;
    const char* reported;  // the line that names the fault
};

// Each failing row adds a single file with a single fault, which the count in the test relies on.
// For the relative climb, "../../widgets/toast.h" seen from src/core/deep leads to
// src/widgets/toast.h, so the area is widgets although the text starts with dots. The page row has
// spaces around the # and a comment behind the include, and still has to be recognised. A file
// directly in src, such as main.cpp, is reported under its own file name as the area.
const Case kCases[] = {
    {"clean tree", nullptr, nullptr, true, nullptr},
    {"base services use each other", "src/foundation/texts_user.cpp", "#include \"localization/texts.h\"\n#include \"res/icons.h\"\n",
     true, nullptr},
    {"bindings use each other", "src/quendle_plugin/link.cpp", "#include \"cutterlink_plugin_ffi/lib.h\"\n", true, nullptr},
    {"core includes widgets", "src/core/import.cpp", "#include \"core/layer.h\"\n#include \"widgets/toast.h\"\n", false,
     "src/core/import.cpp: includes \"widgets/toast.h\" (widgets is above core)"},
    {"localization includes core", "src/localization/locale.h", "#pragma once\n#include \"core/layer.h\"\n", false,
     "src/localization/locale.h: includes \"core/layer.h\" (core is above localization)"},
    {"binding includes core", "src/graphic_plugin_ffi/style.h", "#include \"core/layer.h\"\n", false,
     "src/graphic_plugin_ffi/style.h: includes \"core/layer.h\" (core is above graphic_plugin_ffi)"},
    {"page includes route", "src/pages/launch/launch.cpp", "  #  include \"route/routes.h\" // next page\n", false,
     "src/pages/launch/launch.cpp: includes \"route/routes.h\" (route is above pages)"},
    {"platform includes main", "src/platform/start.cpp", "#include \"main.cpp\"\n", false,
     "src/platform/start.cpp: includes \"main.cpp\" (main.cpp is above platform)"},
    {"relative climb upward", "src/core/deep/relative.cpp", "#include \"../../widgets/toast.h\"\n", false,
     "src/core/deep/relative.cpp: includes \"../../widgets/toast.h\" (widgets is above core)"},
    {"area without a place", "src/gadgets/gadget.h", "#pragma once\n", false,
     "src/gadgets: an area without a place in the order"},
    {"test folder reaches into another", "tests/dispatch/dispatch_fixture.h", "#include \"boards/board_fixture.h\"\n",
     false, "tests/dispatch/dispatch_fixture.h: includes \"boards/board_fixture.h\" of tests/boards"},
    {"support reaches into a test folder", "tests/support/board.h", "#include \"../boards/board_fixture.h\"\n", false,
     "tests/support/board.h: includes \"../boards/board_fixture.h\" of tests/boards"},
};

// Runs the table in one test. A new temporary folder for each row keeps the file of one row from
// showing up in the report of the next.
TEST(CheckLayers, PassesTheOrderAndNamesEachIncludeThatBreaksIt) {
    for (const Case& c : kCases) {
        // The rows share the same assertions, so the trace is what tells which row a failure
        // belongs to.
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QDir root(dir.path());
        writeCleanTree(root);
        if (c.file) write(root, c.file, c.text);

        const CheckRun run = check(root);

        // Compares pass or fail and not the exact exit code, and prints the script's output when
        // the two disagree.
        EXPECT_EQ(run.exitCode == 0, c.passes) << run.output.toStdString();
        // The count below looks for two spaces followed by src/ or tests/, the form in which a
        // report line begins. One added fault must give exactly one such line, so a false report
        // about a file of the clean tree fails the row as well.
        if (c.reported) {
            EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.reported))) << run.output.toStdString();
            // Only the added file is at fault.
            EXPECT_EQ(run.output.count(QStringLiteral("  src/")) + run.output.count(QStringLiteral("  tests/")), 1)
                << run.output.toStdString();
        }
    }
}

// Three faults in two files must all show up in one report, so the script may stop neither at the
// first bad file nor at the first bad line.
TEST(CheckLayers, ReportsEveryFaultOfTheTreeInOneRun) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    writeCleanTree(root);
    write(root, "src/core/a.cpp", "#include \"widgets/toast.h\"\n");
    // This file breaks the order twice, since widgets lies below both pages and route. It covers
    // going on within a file, and a.cpp together with b.cpp covers going on between files.
    write(root, "src/widgets/b.cpp", "#include \"pages/page.h\"\n#include \"route/routes.h\"\n");

    const CheckRun run = check(root);

    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("src/core/a.cpp: includes \"widgets/toast.h\"")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("src/widgets/b.cpp: includes \"pages/page.h\"")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("src/widgets/b.cpp: includes \"route/routes.h\"")) << run.output.toStdString();
}

}  // namespace
