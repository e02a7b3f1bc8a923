/*
 * Writes small files into the fixture's folder or sends SVG text as events, then checks what the
 * import returns and what it leaves on the board: layers, undo records, toast text and repaint
 * events. An SVG becomes a layer with an undo record, while a raster file adds neither and goes to
 * a handler that the fixture installs. Imports finish later than the call, so tests wait on the
 * returned future or poll the design before checking. The raster handler and the file picker are
 * static, so teardown resets both.
 */
#include <QFile>
#include <QPromise>

#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "dispatch_fixture.h"
#include "localization/string_ext.h"
#include "widgets/easy_loading/easy_loading.h"

using dfx::DispatchTest;

namespace {

// 130 bytes with one rect, so each parsed copy adds a single element; file() relies on there being
// room left for padding.
const QByteArray kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect x="10" y="10" width="30" height="20" fill="#ff0000"/></svg>)";

class ImportTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        // The handler captures this fixture, so it must not stay installed once the test object is
        // destroyed; TearDown clears it.
        LayerCommonOperation::setRasterFileHandler([this](const QByteArray& bytes) { rasterBytes.push_back(bytes); });
    }
    void TearDown() override {
        LayerCommonOperation::setRasterFileHandler(nullptr);
        LayerCommonOperation::setFilePicker(nullptr);
        EasyLoading::dismiss(false);
        DispatchTest::TearDown();
    }
    // A file of exactly `size` bytes: a valid SVG padded with a comment, or PNG-looking bytes.
    QString file(const QString& name, qint64 size, bool svg) {
        // For SVG, size must be at least 137: the 130 bytes of kSvg plus 7 for the comment marks.
        // With less, the padding count is negative, QByteArray makes that part empty and the file
        // comes out larger than asked.
        QByteArray bytes;
        if (svg) {
            bytes = kSvg;
            const QByteArray open = "<!--", close = "-->";
            // For a size of 400 the filler is 400 - 130 - 4 - 3 = 263 characters. XML allows a
            // comment after the root element, so the text stays well formed.
            bytes += open + QByteArray(size - bytes.size() - open.size() - close.size(), 'x') + close;
        } else {
            bytes = fx::encode(fx::solidImage(4, 4, 0xFF00FF00), "PNG");
            if (bytes.size() < size) bytes += QByteArray(size - bytes.size(), '\0');
        }
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Leaving the function destroys f, which flushes and closes it, so the bytes are on disk
        // before the caller imports the path.
        return path;
    }
    LocalFileType await(QFuture<LocalFileType> future) {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(testutil::waitUntil([&] { return future.isFinished(); }));
        return future.result();
    }

    std::vector<QByteArray> rasterBytes;
};

struct ImportCase {
    const char* name;
    qint64 size;
    bool svgContent;
    LocalFileType expected;
    const char* toastKey;  // nullptr: no toast
    // Also the number of undo records expected, since an import that adds a layer records one
    // step.
    int addedLayers;
};

TEST_F(ImportTest, SizeIsCheckedBeforeTheExactSuffix) {
    // 5 * 1024 * 1024 bytes. The limit is inclusive: limit.svg at exactly this size is imported,
    // one byte more is refused.
    const qint64 limit = 5242880;
    // over.txt breaks both rules and gets the size message, which shows that size is tested first.
    // upper.PNG is refused while small.png passes, so the suffix match is case-sensitive.
    // notes.txt holds PNG bytes and is still refused, so the suffix decides and not the content.
    const ImportCase cases[] = {
        {"over.svg", limit + 1, true, LocalFileType::none, "THE_FILE_CANNOT_BE_LARGER_THAN_5_MB", 0},
        {"over.txt", limit + 1, false, LocalFileType::none, "THE_FILE_CANNOT_BE_LARGER_THAN_5_MB", 0},
        {"limit.svg", limit, true, LocalFileType::svg, nullptr, 1},
        {"upper.PNG", 200, false, LocalFileType::none, "THE_FILE_FORMAT_IS_INCORRECT", 0},
        {"notes.txt", 200, false, LocalFileType::none, "THE_FILE_FORMAT_IS_INCORRECT", 0},
        {"small.png", 200, false, LocalFileType::raster, nullptr, 0},
        {"photo.webp", 200, false, LocalFileType::raster, nullptr, 0},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so a toast left by the previous case would break those that
        // expect an empty text.
        EasyLoading::dismiss(false);
        rasterBytes.clear();
        // Layers from limit.svg stay on the board for later cases, so the checks compare with
        // counts taken here instead of with zero.
        const std::size_t layers = design().size();
        const std::size_t records = provider().undoStack.size();
        const QString path = file(c.name, c.size, c.svgContent);

        EXPECT_EQ(await(LayerCommonOperation().localFileHandle(path)), c.expected);

        if (c.toastKey) EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(c.toastKey));
        else EXPECT_EQ(EasyLoading::currentText(), QString());
        EXPECT_EQ(design().size(), layers + c.addedLayers);
        EXPECT_EQ(provider().undoStack.size(), records + c.addedLayers);
        EXPECT_EQ(rasterBytes.size(), c.expected == LocalFileType::raster ? 1u : 0u);
    }
}

TEST_F(ImportTest, ADroppedFileThatCannotBeReadEndsInNone) {
    EXPECT_EQ(await(LayerCommonOperation().deskDropLocalFile(dir.filePath("missing.svg"))), LocalFileType::none);
    const QString broken = dir.filePath("broken.svg");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An unfinished tag: the file exists and has an accepted suffix, so it fails on its content,
    // unlike the missing file above.
    f.write("<svg");
    // f is still in scope during the import, so it is closed by hand to get the bytes written out
    // first.
    f.close();
    EXPECT_EQ(await(LayerCommonOperation().deskDropLocalFile(broken)), LocalFileType::none);
    EXPECT_TRUE(design().empty());
}

TEST_F(ImportTest, UploadWaitsThenImportsThePickedSvgAndRepaints) {
    const QString path = file("pick.svg", 400, true);
    QStringList offered;
    LayerCommonOperation::setFilePicker([&](const QStringList& extensions) {
        offered = extensions;
        // The future is already finished, so any wait seen in this test comes from the import and
        // not from the picker.
        return QtFuture::makeReadyFuture(std::optional<QString>(path));
    });
    dispatch(UploadFileEvent());
    EXPECT_TRUE(offered.isEmpty()) << "the picker opens after a delay";
    ASSERT_TRUE(testutil::waitUntil([&] { return !design().empty(); }));
    EXPECT_EQ(offered, QStringList({"svg", "png", "jpg", "jpeg", "webp"}));
    EXPECT_EQ(provider().undoStack.size(), 1u);
    // The repaint is awaited separately, as it need not have been sent by the time the layer
    // appears.
    EXPECT_TRUE(testutil::waitUntil([&] { return bus.count<CanvasDirtyEvent>() > 0; }));
    EXPECT_FALSE(LayerCommonOperation::isPicking());
}

TEST_F(ImportTest, ASecondPickerWhileOneIsOpenAnswersNone) {
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    int opened = 0;
    LayerCommonOperation::setFilePicker([&](const QStringList&) {
        ++opened;
        // Started but not finished, the promise keeps the first import pending, as an open dialog
        // would, until the test answers it below.
        promise->start();
        return promise->future();
    });
    // Not awaited here: this future cannot finish before the promise does, and the test finishes
    // that further down.
    QFuture<LocalFileType> first = LayerCommonOperation().importLocalFile();
    EXPECT_TRUE(LayerCommonOperation::isPicking());
    EXPECT_EQ(await(LayerCommonOperation().importLocalFile()), LocalFileType::none);
    EXPECT_EQ(opened, 1);
    // An empty optional means that nothing was picked, and the import ends in none. The result has
    // to be added before finish(), since a finished promise takes no more results.
    promise->addResult(std::optional<QString>());
    promise->finish();
    EXPECT_EQ(await(first), LocalFileType::none);
    EXPECT_FALSE(LayerCommonOperation::isPicking());
}

TEST_F(ImportTest, SvgCommandsAddToTheBoardWithOneRecordEach) {
    dispatch(DownloadSVGRenderCanvasEvent(QString::fromUtf8(kSvg)));
    ASSERT_TRUE(testutil::waitUntil([&] { return design().size() == 1; }));
    // Drops the events of the first command, so that the repaint counted at the end belongs to the
    // second.
    bus.clear();
    // The middle text does not parse and is skipped without stopping the others: three texts give
    // two children in one new folder, and one more undo record.
    dispatch(PushSvgsLayerEvent({QString::fromUtf8(kSvg), QStringLiteral("not svg"), QString::fromUtf8(kSvg)}));
    ASSERT_TRUE(testutil::waitUntil([&] { return design().size() == 2; }));
    EXPECT_EQ(design()[1]->children.size(), 2u) << "one folder holding the elements of every parsed text";
    EXPECT_EQ(provider().undoStack.size(), 2u);
    EXPECT_TRUE(testutil::waitUntil([&] { return bus.count<CanvasDirtyEvent>() > 0; }));
}

}  // namespace
