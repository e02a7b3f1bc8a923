// A file that yields nothing readable, and a file the parser refuses, come in through the upload
// command: nothing is added (no empty folder, no record), the user is told once in the interface
// language, and the board saves as before.
#include <QFile>

#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/utils/user_notice.h"
#include "dispatch_fixture.h"
#include "localization/string_ext.h"
#include "pages/save/design_cover.h"

using dfx::DispatchTest;

namespace {

QByteArray wrapped(const QByteArray& content) {
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">)svg" + content + "</svg>";
}

struct NothingToRead {
    const char* name;
    QByteArray file;
};

std::vector<NothingToRead> nothingToRead() {
    return {
        {"a point at 1e39 alone", wrapped(R"svg(<path d="M0 0 L1e39 0 L0 10 Z" fill="#00ff00"/>)svg")},
        {"one path scaled by 1e38", wrapped(R"svg(<g transform="scale(1e38)"><path d="M0 0 L10 0 L0 10 Z"/></g>)svg")},
        {"a text whose layout is refused", wrapped(R"svg(<text x="5" y="40" word-spacing="1.7e308">a b c</text>)svg")},
        {"a text of 1e308pt", wrapped(R"svg(<text x="5" y="40" font-size="1e308pt">A</text>)svg")},
        {"empty groups", wrapped("<g><g/></g><g/>")},
        {"no element", wrapped("")},
        {"truncated XML", R"svg(<svg xmlns="http://www.w3.org/2000/svg"><rect width="10" height="10"/)svg"},
        {"more elements than an import takes",
         wrapped(QByteArray(R"svg(<rect width="1" height="1"/>)svg").repeated(SvgParse::kMaxLayers + 1))},
    };
}

class EmptyImportTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        UserNotice::setPresenter([this](UserNotice::Kind, const QString& text) { notices << text; });
    }
    void TearDown() override {
        LayerCommonOperation::setFilePicker(nullptr);
        DispatchTest::TearDown();
    }
    // The upload command with the picker answering a file of this text; waits for the import.
    void upload(const QByteArray& text) {
        const QString path = dir.filePath(QStringLiteral("upload.svg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        bool asked = false;
        LayerCommonOperation::setFilePicker([&asked, path](const QStringList&) {
            asked = true;
            return QtFuture::makeReadyFuture(std::optional<QString>(path));
        });
        dispatch(UploadFileEvent());
        ASSERT_TRUE(testutil::waitUntil([&] { return asked && !LayerCommonOperation::isPicking(); }));
        testutil::drainEvents();
    }
    QStringList notices;
};

}  // namespace

TEST_F(EmptyImportTest, AFileWithNothingReadableAddsNothingSaysSoOnceAndTheBoardStillSaves) {
    const QString told = StringExt::localString(QStringLiteral("NOTHING_IN_THE_FILE_COULD_BE_READ"));
    ASSERT_NE(told, QStringLiteral("NOTHING_IN_THE_FILE_COULD_BE_READ"));
    auto square = fx::square(20, 20, 40);
    put({square});
    const std::size_t records = provider().undoStack.size();
    for (const NothingToRead& f : nothingToRead()) {
        SCOPED_TRACE(f.name);
        notices.clear();
        upload(f.file);
        EXPECT_EQ(design(), LayerList{square});
        EXPECT_EQ(provider().undoStack.size(), records);
        EXPECT_EQ(notices, QStringList{told});
        const std::optional<DesignCover::Design> saved = DesignCover::fromBoard(*board);
        ASSERT_TRUE(saved) << "Save converts the board's layers";
        EXPECT_EQ(saved->document.count(QStringLiteral("<path ")), 1);
    }
    // A readable file after them comes in as usual, without a word.
    notices.clear();
    upload(wrapped(R"svg(<rect x="100" y="10" width="30" height="20"/>)svg"));
    EXPECT_EQ(design().size(), 2u);
    EXPECT_TRUE(notices.isEmpty());
}
