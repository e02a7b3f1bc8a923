/*
 * Loads the built plug-in library onto a messenger and asks it, over the channel quendle_plugin,
 * for the folder of the running executable, which here is the test program itself. The fixture's
 * tests use a plain method channel or raw messages, while the later ones use the typed callers
 * that turn a reply into an optional text or an exception. Calls and replies travel as encoded
 * bytes and are delivered by the event loop, so the tests finish the future or drain events before
 * they look at an outcome. The channel is handled only while the loaded library object lives.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/embedding/host_plugin_registrar.h"
#include "platform/embedding/method_channel.h"
#include "platform/embedding/plugin_library.h"
#include "quendle_plugin/host_plugins.h"
#include "quendle_plugin/quendle_plugin.h"
#include "quendle_plugin/quendle_plugin_method_channel.h"
#include "support/test_util.h"
#include "support/build_paths.h"

using namespace embedding;

namespace {

const QString kLibrary = build_paths::hostPluginLibrary();

// The expected answer is worked out through Qt, independently of the plug-in, so the two can
// disagree. The path has forward slashes and no slash at the end, except for a root folder.
std::string testBinaryFolder() {
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath().toStdString();
}

using testutil::finish;

// The plug-in library loaded through its export onto a messenger of the test's own.
class QuendlePluginLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        library = PluginLibrary::load(kLibrary, kQuendlePluginRegisterFunction, messenger, &error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // library without checking it.
        ASSERT_TRUE(library) << error.toStdString();
    }

    // The success value of one call, or a description of how it failed.
    std::string call(const std::string& method, const EncodableValue& args = EncodableValue()) {
        QFuture<EncodableValue> f = channel.invokeMethod(method, args);
        // Asking an unfinished future for its result would block, so the wait comes first and a
        // missing reply turns into a text of its own.
        if (!finish(f)) return "<no answer>";
        try {
            const EncodableValue v = f.result();
            if (const auto* s = v.getIf<std::string>()) return *s;
            return "<not text>";
        } catch (const MissingPluginException&) {
            return "<not implemented>";
        } catch (const std::exception& e) {
            return std::string("<failed: ") + e.what() + ">";
        }
    }

    // Members are destroyed in reverse order: the library goes first and can still take its
    // handler off the messenger, which has to outlive both the channel and the library.
    BinaryMessenger messenger;
    MethodChannel channel{"quendle_plugin", messenger};
    std::unique_ptr<PluginLibrary> library;
};

}  // namespace

TEST_F(QuendlePluginLibraryTest, AnswersTheFolderOfTheRunningExecutable) {
    EXPECT_TRUE(messenger.hasMessageHandler("quendle_plugin"));
    EXPECT_EQ(call("getMainBundlePath"), testBinaryFolder());
    EXPECT_EQ(library->registrar().pendingReplies(), 0u);
}

TEST_F(QuendlePluginLibraryTest, OnlyTheExactMethodNameIsImplemented) {
    struct Case {
        const char* name;
        std::string method;
    };
    // Each name differs from the real one by case, length or a single byte, which rules out
    // comparing prefixes or ignoring case. The name has 17 letters, so the explicit length of 18
    // keeps the zero byte that a plain C string would lose.
    const std::vector<Case> cases = {
        {"first letter upper case", "GetMainBundlePath"},
        {"all lower case", "getmainbundlepath"},
        {"prefix", "xgetMainBundlePath"},
        {"suffix", "getMainBundlePaths"},
        {"trailing blank", "getMainBundlePath "},
        {"leading blank", " getMainBundlePath"},
        {"cut short", "getMainBundlePat"},
        {"trailing zero byte", std::string("getMainBundlePath\0", 18)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.method), "<not implemented>");
    }
    // The refusals must leave the handler in place, so the right name is still answered
    // afterwards.
    EXPECT_EQ(call("getMainBundlePath"), testBinaryFolder());
}

TEST_F(QuendlePluginLibraryTest, ArgumentsAreIgnored) {
    const std::vector<EncodableValue> arguments = {
        EncodableValue(),
        EncodableValue(EncodableMap{{EncodableValue("path"), EncodableValue("C:\\elsewhere")}}),
        EncodableValue(int32_t(1)),
        EncodableValue("getMainBundlePath"),
        EncodableValue(EncodableList{EncodableValue(true)}),
    };
    for (const auto& args : arguments) EXPECT_EQ(call("getMainBundlePath", args), testBinaryFolder());
}

TEST_F(QuendlePluginLibraryTest, CallsInARowAreAnsweredIndependently) {
    // Sent together before any is delivered; each reply comes exactly once and to its own call.
    std::vector<ByteList> replies[3];
    // The calls are encoded by hand and sent on the messenger directly, because the raw reply
    // bytes and the number of replies do not show through a MethodChannel future.
    const auto& codec = StandardMethodCodec::instance();
    messenger.send("quendle_plugin", codec.encodeMethodCall({"getMainBundlePath", EncodableValue()}),
                   [&](const ByteList& r) { replies[0].push_back(r); });
    messenger.send("quendle_plugin", codec.encodeMethodCall({"other", EncodableValue()}),
                   [&](const ByteList& r) { replies[1].push_back(r); });
    messenger.send("quendle_plugin", codec.encodeMethodCall({"getMainBundlePath", EncodableValue()}),
                   [&](const ByteList& r) { replies[2].push_back(r); });
    EXPECT_TRUE(replies[0].empty());  // never before the event loop runs
    // Delivers the three calls and their replies. The callbacks write into the local array by
    // reference, so they have to run before the test ends.
    testutil::drainEvents();

    ASSERT_EQ(replies[0].size(), 1u);
    ASSERT_EQ(replies[1].size(), 1u);
    ASSERT_EQ(replies[2].size(), 1u);
    EXPECT_EQ(replies[0][0], codec.encodeSuccessEnvelope(EncodableValue(testBinaryFolder())));
    // An empty reply is how the channel says not implemented. It belongs to the middle call and
    // must not disturb the two around it.
    EXPECT_TRUE(replies[1][0].empty());
    EXPECT_EQ(replies[2][0], replies[0][0]);
    EXPECT_EQ(library->registrar().pendingReplies(), 0u);
}

TEST_F(QuendlePluginLibraryTest, MalformedCallIsAnsweredAsNotImplemented) {
    std::vector<ByteList> replies;
    // 42 is not a tag the codec knows, so the bytes do not decode to a method call. The sender
    // still gets one reply, the empty one, and is not left waiting.
    messenger.send("quendle_plugin", ByteList{42, 1, 2}, [&](const ByteList& r) { replies.push_back(r); });
    testutil::drainEvents();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].empty());
}

TEST_F(QuendlePluginLibraryTest, UnloadingRemovesTheChannel) {
    // Destroying the library object is what takes the handler away. The channel and messenger stay
    // usable, and a later call is answered as not implemented rather than hanging.
    library.reset();
    EXPECT_FALSE(messenger.hasMessageHandler("quendle_plugin"));
    EXPECT_EQ(call("getMainBundlePath"), "<not implemented>");
}

TEST(QuendlePluginCalls, MethodChannelAnswersFolderOrNone) {
    BinaryMessenger messenger;
    MethodChannelQuendlePlugin platform(messenger);
    EXPECT_EQ(platform.methodChannel().name(), "quendle_plugin");

    // Nobody handles the channel yet: the missing-implementation error reaches the caller.
    QFuture<std::optional<QString>> none = platform.getMainBundlePath();
    ASSERT_TRUE(finish(none));
    EXPECT_THROW(none.result(), MissingPluginException);

    // The returned object must be kept: the handler disappears with it. The same platform object
    // that failed above now succeeds, so it does not remember the earlier failure.
    HostPlugins plugins = registerHostPlugins(kLibrary, messenger);
    ASSERT_EQ(plugins.size(), 1u);
    QFuture<std::optional<QString>> folder = platform.getMainBundlePath();
    ASSERT_TRUE(finish(folder));
    EXPECT_EQ(folder.result(), QString::fromStdString(testBinaryFolder()));
}

TEST(QuendlePluginCalls, AnswersFromAStandInHandler) {
    BinaryMessenger messenger;
    MethodChannelQuendlePlugin platform(messenger);
    const auto& codec = StandardMethodCodec::instance();
    ByteList answer;
    std::vector<MethodCall> seen;
    // The handler captures answer by reference, so each call gets whatever bytes were set just
    // before it. It also records the decoded call for the checks at the end.
    messenger.setMessageHandler("quendle_plugin", [&](const ByteList& m, const BinaryReply& reply) {
        seen.push_back(codec.decodeMethodCall(m));
        reply(answer);
    });
    // Returns a finished future, so result() at the call sites either gives the value or throws at
    // once, without waiting.
    auto ask = [&](ByteList a) {
        answer = std::move(a);
        QFuture<std::optional<QString>> f = platform.getMainBundlePath();
        EXPECT_TRUE(finish(f));
        return f;
    };

    EXPECT_EQ(ask(codec.encodeSuccessEnvelope(EncodableValue("C:\\Caf\xc3\xa9"))).result(),
              QStringLiteral("C:\\Caf\u00e9"));
    EXPECT_EQ(ask(codec.encodeSuccessEnvelope()).result(), std::nullopt);  // null reply
    EXPECT_THROW(ask(ByteList()).result(), MissingPluginException);        // not implemented
    EXPECT_THROW(ask(codec.encodeErrorEnvelope("E", std::string("m"))).result(), PlatformException);
    // A success envelope holding a number is a broken reply and not a missing path, so it throws
    // instead of giving an empty optional. The next line does the same with a success byte that
    // has no value behind it.
    EXPECT_THROW(ask(codec.encodeSuccessEnvelope(EncodableValue(int32_t(1)))).result(), CodecError);
    EXPECT_THROW(ask(ByteList{0}).result(), CodecError);

    ASSERT_EQ(seen.size(), 6u);
    for (const auto& c : seen) {
        EXPECT_EQ(c.method, "getMainBundlePath");
        EXPECT_TRUE(c.arguments.isNull());
    }
}

TEST(QuendlePluginCalls, StartUpRegistrationOnTheApplicationMessenger) {
    {
        HostPlugins plugins = registerHostPlugins(kLibrary);
        ASSERT_EQ(plugins.size(), 1u);
        QFuture<std::optional<QString>> f = QuendlePlugin().getMainBundlePath();
        ASSERT_TRUE(finish(f));
        EXPECT_EQ(f.result(), QString::fromStdString(testBinaryFolder()));
    }
    EXPECT_FALSE(appMessenger().hasMessageHandler("quendle_plugin"));
    // A library that is not there: logged, and the call fails as not implemented.
    HostPlugins none = registerHostPlugins(QStringLiteral("/nonexistent/quendle_plugin_plugin"));
    EXPECT_TRUE(none.empty());
    QFuture<std::optional<QString>> f = QuendlePlugin().getMainBundlePath();
    ASSERT_TRUE(finish(f));
    EXPECT_THROW(f.result(), MissingPluginException);
}

TEST(QuendlePluginCalls, LibraryWithoutTheExportIsRefused) {
    BinaryMessenger messenger;
    QString error;
    // The file itself loads, since other tests use it, so the refusal comes from the unknown
    // export name. It must give an error text and leave no handler behind.
    EXPECT_FALSE(PluginLibrary::load(kLibrary, "NoSuchRegisterFunction", messenger, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(messenger.hasMessageHandler("quendle_plugin"));
}
