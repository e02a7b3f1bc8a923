// Files that are small, or within the size limit, yet ask for a great deal of work: dropped on
// the window they either import with work in proportion to their size, or are refused before
// their layers are built.
#include <QFile>
#include <QLibrary>
#include <QSet>
#include <functional>

#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "dispatch_fixture.h"
#include "foundation/log/logger_manager.h"

using dfx::DispatchTest;

namespace importlimits {

// What the library counted for its last parse on this thread.
struct ParseWork {
    long long bytesRead = 0, nodesMade = 0, units = 0;
};

ParseWork lastParseWork() {
    QLibrary library(build_paths::graphicLibrary());
    using WorkFn = void (*)(long long*, long long*, long long*, long long*);
    using UnitsFn = long long (*)();
    auto work = reinterpret_cast<WorkFn>(library.resolve("graphic_last_parse_work"));
    auto units = reinterpret_cast<UnitsFn>(library.resolve("graphic_last_parse_units"));
    ParseWork w;
    if (!work || !units) {
        ADD_FAILURE() << "the library counts no work";
        return w;
    }
    work(&w.bytesRead, nullptr, nullptr, &w.nodesMade);
    w.units = units();
    return w;
}

QByteArray repeat(const QByteArray& s, int n) {
    QByteArray out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A path of one point copied 20 times on each of three levels, the top level used 28 times:
// 471,577 nodes (under the library's own limit) from 1.6 KB.
QByteArray nestedCopies() {
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg"><defs><path id="l0" d="M0 0"/>)";
    for (int level = 1; level <= 3; ++level) {
        svg += "<g id=\"l" + QByteArray::number(level) + "\">" +
               repeat("<use href=\"#l" + QByteArray::number(level - 1) + "\"/>", 20) + "</g>";
    }
    return svg + "</defs>" + repeat("<use href=\"#l3\"/>", 28) + "</svg>";
}

class ImportLimitsTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        LoggerManager::instance().setCacheDir(logDir.path());
        // What tests before this one logged with no log folder set goes into this one's file first:
        // this test reads only the lines that come after.
        logStart = logLines().size();
    }
    void TearDown() override {
        LoggerManager::instance().setCacheDir(QString());
        DispatchTest::TearDown();
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    LocalFileType drop(const QString& path) {
        QFuture<LocalFileType> future = LayerCommonOperation().deskDropLocalFile(path);
        EXPECT_TRUE(testutil::waitUntil([&] { return future.isFinished(); }));
        return future.result();
    }
    QStringList logLines() {
        LoggerManager::instance().flush();
        return testutil::linesOf(LoggerManager::instance().currentFile());
    }
    QStringList log() { return logLines().mid(logStart); }
    // The shapes under the top-level layers not in `before`, depth first.
    std::vector<std::shared_ptr<ShapeLayer>> shapesAddedSince(const QSet<QString>& before) {
        std::vector<std::shared_ptr<ShapeLayer>> out;
        std::function<void(const LayerList&)> collect = [&](const LayerList& list) {
            for (const LayerPtr& l : list) {
                if (auto s = std::dynamic_pointer_cast<ShapeLayer>(l)) out.push_back(s);
                collect(l->children);
            }
        };
        for (const LayerPtr& l : design())
            if (!before.contains(l->id)) collect({l});
        return out;
    }
    QSet<QString> topLevelIds() {
        QSet<QString> ids;
        for (const LayerPtr& l : design()) ids.insert(l->id);
        return ids;
    }

    QTemporaryDir logDir;
    qsizetype logStart = 0;
};

TEST_F(ImportLimitsTest, WorkFollowsTheFileAndTooManyLayersAreRefusedBeforeTheyAreBuilt) {
    const QByteArray rect = R"(<rect width="10" height="10"/>)";
    struct Case {
        const char* name;
        QByteArray svg;
        bool imported;
        long long maxUnits;  // a unit is a few nanoseconds: 10^8 keep the caller well under a second
        long long maxNodes;
    };
    const QByteArray sheetOpen = R"(<svg xmlns="http://www.w3.org/2000/svg"><style>)";
    const QByteArray sheetClose = "</style>" + rect + "</svg>";
    // Just under the 5 MB import limit.
    const int atRules = (5'000'000 - sheetOpen.size() - sheetClose.size()) / 2;
    const Case cases[] = {
        // Each of 2.5 million at-rules once looked through the rest of the sheet for a '{'.
        {"at-rules", sheetOpen + repeat("@;", atRules) + sheetClose, true, 5'100'000, 2},
        {"block at-rules", sheetOpen + repeat("@{}", atRules * 2 / 3) + sheetClose, true, 5'100'000, 2},
        {"nested copies", nestedCopies(), false, 10'000'000, SvgParse::kMaxLayers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t layers = design().size();
        const std::size_t records = provider().undoStack.size();

        EXPECT_EQ(drop(file(QString::fromLatin1(c.name) + ".svg", c.svg)),
                  c.imported ? LocalFileType::svg : LocalFileType::none);

        const ParseWork work = lastParseWork();
        EXPECT_EQ(work.bytesRead, c.svg.size());
        EXPECT_LE(work.units, c.maxUnits);
        EXPECT_LE(work.nodesMade, c.maxNodes) << "the library stops making nodes at the import's limit";
        EXPECT_EQ(design().size(), layers + (c.imported ? 1 : 0));
        EXPECT_EQ(provider().undoStack.size(), records + (c.imported ? 1 : 0));
        if (!c.imported) {
            EXPECT_EQ(log().filter("the SVG file could not be parsed").size(), 1);
        }
    }
}

TEST_F(ImportLimitsTest, CopiesOfAShapeSizedInPercentOrEmTakeTheirOwnSize) {
    struct Case {
        const char* name;
        QByteArray body;
        std::vector<QSizeF> sizes;
    };
    const Case cases[] = {
        {"percent of the symbol's viewport",
         R"(<defs><symbol id="s"><rect width="50%" height="25%"/></symbol></defs>
            <use href="#s" width="100" height="100"/><use href="#s" y="100" width="300" height="300"/>
            <use href="#s" y="400" width="100" height="100"/>)",
         {{50, 25}, {150, 75}, {50, 25}}},
        {"em of the copy's font size",
         R"(<defs><rect id="r" width="2em" height="1em"/><circle id="c" r="1em"/></defs>
            <g font-size="10"><use href="#r"/><use href="#c"/></g>
            <g font-size="30"><use href="#r"/><use href="#c"/></g>)",
         {{20, 10}, {20, 20}, {60, 30}, {60, 60}}},
        {"absolute sizes stay shared", R"(<defs><rect id="r" width="7" height="3"/></defs>
            <svg width="50" height="50"><use href="#r"/></svg><svg width="90" height="90"><use href="#r"/></svg>)",
         {{7, 3}, {7, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSet<QString> before = topLevelIds();
        const QByteArray svg =
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000">)" + c.body + "</svg>";
        ASSERT_EQ(drop(file("copies.svg", svg)), LocalFileType::svg);
        const auto found = shapesAddedSince(before);
        ASSERT_EQ(found.size(), c.sizes.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            const std::optional<QRectF> box = found[i]->boundingBox();
            ASSERT_TRUE(box);
            EXPECT_NEAR(box->width(), c.sizes[i].width() * zoom(), 1e-3) << i;
            EXPECT_NEAR(box->height(), c.sizes[i].height() * zoom(), 1e-3) << i;
        }
    }
}

}  // namespace importlimits
