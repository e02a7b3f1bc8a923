// A file that yields nothing readable, a file the parser refuses, one too large or too complex to
// import, and one that cannot be opened at all come in through the upload command (or a drop):
// nothing is added (no empty folder, no record), the user is told once in the interface language
// what went wrong, and the board saves as before.
#include <QDir>
#include <QFile>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
        {"a text of kept blanks", wrapped(R"svg(<text x="5" y="40" xml:space="preserve">&#32; &#32;</text>)svg")},
        {"a text of no-break and ideographic spaces", wrapped(R"svg(<text x="5" y="40">&#160;&#x3000;</text>)svg")},
        {"a text of a zero-width space", wrapped("<text x=\"5\" y=\"40\">\u200B</text>")},
        {"empty groups", wrapped("<g><g/></g><g/>")},
        {"no element", wrapped("")},
        {"truncated XML", R"svg(<svg xmlns="http://www.w3.org/2000/svg"><rect width="10" height="10"/)svg"},
    };
}

// Files within the 5 MB limit that the library or the import refuses at one of its limits.
std::vector<NothingToRead> overTheLimits() {
    QByteArray nested;
    for (int i = 0; i < 300; ++i) nested += "<g>";
    nested += R"svg(<rect width="1" height="1"/>)svg";
    for (int i = 0; i < 300; ++i) nested += "</g>";
    QByteArray longPath = "M0 0";
    for (int i = 0; i < 10000; ++i) longPath += " L" + QByteArray::number(i % 97) + " 1";
    return {
        {"60,000 rectangles", wrapped(QByteArray(R"svg(<rect width="1" height="1"/>)svg").repeated(60000))},
        {"copies of copies past the layer limit",
         wrapped(R"svg(<defs><g id="a">)svg" + QByteArray(R"svg(<rect width="1" height="1"/>)svg").repeated(300) +
                 "</g></defs>" + QByteArray(R"svg(<use href="#a"/>)svg").repeated(300))},
        {"groups nested 300 deep", wrapped(nested)},
        {"a long path copied past the work limit",
         wrapped(R"svg(<defs><path id="p" d=")svg" + longPath + R"svg("/></defs>)svg" +
                 QByteArray(R"svg(<use href="#p"/>)svg").repeated(20000))},
        {"more style rules than the library takes",
         wrapped("<style>" + QByteArray(".c{fill:red}").repeated(100001) + R"svg(</style><rect width="1" height="1"/>)svg")},
    };
}

// A Unix socket at `path`, as a program that listens there leaves it; closed (the file stays).
bool makeSocketFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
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
        uploadPath(path);
    }
    // The upload command with the picker answering this path.
    void uploadPath(const QString& path) {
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

TEST_F(EmptyImportTest, AFileOverTheLimitsAddsNothingAndSaysItIsTooLargeOrTooComplex) {
    const QString told = StringExt::localString(QStringLiteral("THE_FILE_IS_TOO_LARGE_OR_TOO_COMPLEX"));
    ASSERT_NE(told, QStringLiteral("THE_FILE_IS_TOO_LARGE_OR_TOO_COMPLEX"));
    auto square = fx::square(20, 20, 40);
    put({square});
    const std::size_t records = provider().undoStack.size();
    for (const NothingToRead& f : overTheLimits()) {
        SCOPED_TRACE(f.name);
        ASSERT_LE(f.file.size(), LayerCommonOperation::kMaxImportBytes);
        notices.clear();
        upload(f.file);
        EXPECT_EQ(design(), LayerList{square});
        EXPECT_EQ(provider().undoStack.size(), records);
        EXPECT_EQ(notices, QStringList{told});
    }
    // Ordinary files come in and are not called too large: just under the layer limit, and shapes
    // with texts in Russian, Chinese and Korean (whether the current font has their glyphs is
    // another matter, told by its own notice).
    const QByteArray ordinary[] = {
        wrapped(QByteArray(R"svg(<rect width="1" height="1"/>)svg").repeated(SvgParse::kMaxLayers - 10)),
        wrapped(R"svg(<circle cx="50" cy="50" r="20"/><path d="M10 10 C 20 40, 60 40, 70 10 Z"/>
                      <text x="5" y="120">Привет, мир</text><text x="5" y="160">你好，世界</text>
                      <text x="5" y="200">안녕하세요</text>)svg"),
    };
    for (const QByteArray& file : ordinary) {
        notices.clear();
        const std::size_t before = design().size();
        upload(file);
        EXPECT_EQ(design().size(), before + 1);
        EXPECT_FALSE(notices.contains(told));
        EXPECT_FALSE(notices.contains(StringExt::localString(QStringLiteral("NOTHING_IN_THE_FILE_COULD_BE_READ"))));
    }
}

TEST_F(EmptyImportTest, AFileThatCannotBeOpenedAddsNothingAndSaysSoByUploadAndByDrop) {
    const QString told = StringExt::localString(QStringLiteral("THE_FILE_COULD_NOT_BE_OPENED"));
    ASSERT_NE(told, QStringLiteral("THE_FILE_COULD_NOT_BE_OPENED"));
    const QString folder = dir.filePath(QStringLiteral("folder.svg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString socket = dir.filePath(QStringLiteral("socket.svg"));
    ASSERT_TRUE(makeSocketFile(socket));
    const QString socketPng = dir.filePath(QStringLiteral("socket.png"));
    ASSERT_TRUE(makeSocketFile(socketPng));
    // Picked or dropped, then removed before the import reads it.
    const QString removed = dir.filePath(QStringLiteral("removed.svg"));
    QFile file(removed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wrapped(R"svg(<rect width="10" height="10"/>)svg"));
    file.close();
    ASSERT_TRUE(file.remove());
    auto square = fx::square(20, 20, 40);
    put({square});
    const std::size_t records = provider().undoStack.size();
    for (const QString& path : {folder, socket, socketPng, removed}) {
        SCOPED_TRACE(path.toStdString());
        notices.clear();
        uploadPath(path);
        EXPECT_EQ(notices, QStringList{told}) << "by upload";

        notices.clear();
        QFuture<LocalFileType> dropped = LayerCommonOperation().deskDropLocalFile(path);
        ASSERT_TRUE(testutil::waitUntil([&] { return dropped.isFinished(); }));
        EXPECT_EQ(dropped.result(), LocalFileType::none);
        EXPECT_EQ(notices, QStringList{told}) << "by drop";

        EXPECT_EQ(design(), LayerList{square});
        EXPECT_EQ(provider().undoStack.size(), records);
    }
}
