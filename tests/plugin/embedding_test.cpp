/*
 * Runs both ends of the plug-in interface in one process. A call goes from the host's
 * MethodChannel through the BinaryMessenger and the registrar's C interface to the handler of a
 * ProbePlugin, whose result object sends the answer back to a QFuture. Tests set onCall to choose
 * how the plug-in answers: at once, more than once, later or not at all. Replies come through the
 * event loop, so tests call finish or drainEvents before they look at an outcome.
 */
#include <gtest/gtest.h>

#include "platform/embedding/host_plugin_registrar.h"
#include "platform/embedding/method_channel.h"
#include "platform/embedding/plugin_client.h"
#include "support/test_util.h"

using namespace embedding;

namespace {

// A plug-in built in the test, registered through the same C interface a library uses.
class ProbePlugin : public plugin_client::Plugin {
public:
    explicit ProbePlugin(bool* destroyed) : _destroyed(destroyed) {}
    ~ProbePlugin() override { *_destroyed = true; }

    // The result comes by reference, so a test can answer it, reset it or move it out to keep it
    // past the call.
    std::function<void(const plugin_client::MethodCall&, std::unique_ptr<plugin_client::MethodResult>&)>
        onCall;
    std::vector<std::unique_ptr<plugin_client::MethodResult>> kept;

private:
    bool* _destroyed;
};

// Hands back a raw pointer while AddPlugin takes the ownership, so it is valid for as long as the
// registrar keeps the plug-in. The MethodChannel is a local that ends here; the handler captures
// just raw and goes on receiving calls.
ProbePlugin* registerProbe(PwPluginRegistrarRef ref, bool* destroyed) {
    auto* registrar = plugin_client::PluginRegistrarManager::GetInstance().GetRegistrar(ref);
    if (!registrar) return nullptr;
    auto plugin = std::make_unique<ProbePlugin>(destroyed);
    ProbePlugin* raw = plugin.get();
    plugin_client::MethodChannel channel(registrar->messenger(), "probe",
                                         &plugin_client::StandardMethodCodec::instance());
    channel.SetMethodCallHandler([raw](const plugin_client::MethodCall& call,
                                       std::unique_ptr<plugin_client::MethodResult> result) {
        // With no onCall set, result ends here unanswered, which the caller sees as not
        // implemented.
        if (raw->onCall) raw->onCall(call, result);
    });
    registrar->AddPlugin(std::move(plugin));
    return raw;
}

using testutil::finish;

class EmbeddingTest : public ::testing::Test {
protected:
    void SetUp() override {
        registrar = std::make_unique<HostPluginRegistrar>(messenger);
        probe = registerProbe(registrar->ref(), &destroyed);
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use probe without
        // a check.
        ASSERT_NE(probe, nullptr);
    }

    // Declared first so that it is destroyed last, after the channel and the registrar that were
    // given it.
    BinaryMessenger messenger;
    MethodChannel channel{"probe", messenger};
    std::unique_ptr<HostPluginRegistrar> registrar;
    ProbePlugin* probe = nullptr;
    bool destroyed = false;
};

}  // namespace

TEST_F(EmbeddingTest, SuccessCarriesTheValueBothWays) {
    probe->onCall = [](const auto& call, auto& result) {
        result->Success(EncodableValue(EncodableList{EncodableValue(call.method), call.arguments}));
    };
    // 2 to the power of 40 does not fit in 32 bits, so the comparison holds only if the value
    // travels as a 64-bit integer.
    const EncodableValue args(EncodableMap{{EncodableValue("k"), EncodableValue(int64_t(1) << 40)}});
    QFuture<EncodableValue> f = channel.invokeMethod("echo", args);
    ASSERT_TRUE(finish(f));
    EXPECT_TRUE(f.result() == EncodableValue(EncodableList{EncodableValue("echo"), args}));
}

TEST_F(EmbeddingTest, ErrorAnswerFailsWithItsCodeMessageAndDetails) {
    probe->onCall = [](const auto&, auto& result) {
        result->Error("E42", "went wrong", EncodableValue(int32_t(7)));
    };
    QFuture<EncodableValue> f = channel.invokeMethod("x");
    ASSERT_TRUE(finish(f));
    try {
        f.result();
        FAIL() << "no failure";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.error().code, "E42");
        EXPECT_EQ(e.error().message, std::optional<std::string>("went wrong"));
        EXPECT_TRUE(e.error().details == EncodableValue(int32_t(7)));
    }
}

TEST_F(EmbeddingTest, OnlyTheFirstAnswerCounts) {
    probe->onCall = [](const auto&, auto& result) {
        result->Success(EncodableValue("first"));
        result->Error("late");
        result->NotImplemented();
    };
    int replies = 0;
    ByteList reply;
    // Goes to the messenger directly: a future finishes once and could hide a second reply, while
    // this callback counts them and keeps the last bytes.
    messenger.send("probe", StandardMethodCodec::instance().encodeMethodCall({"x", EncodableValue()}),
                   [&](const ByteList& r) { ++replies, reply = r; });
    testutil::drainEvents();
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(reply, StandardMethodCodec::instance().encodeSuccessEnvelope(EncodableValue("first")));
}

TEST_F(EmbeddingTest, ResultDroppedUnansweredAnswersNotImplemented) {
    probe->onCall = [](const auto&, auto& result) { result.reset(); };
    QFuture<EncodableValue> f = channel.invokeMethod("x");
    ASSERT_TRUE(finish(f));
    EXPECT_THROW(f.result(), MissingPluginException);
    EXPECT_EQ(registrar->pendingReplies(), 0u);
}

TEST_F(EmbeddingTest, LateAnswerArrivesAfterTheHandlerReturned) {
    // Moving the result out keeps it alive after the handler returns, so the call stays pending
    // and is not answered as dropped.
    probe->onCall = [this](const auto&, auto& result) { probe->kept.push_back(std::move(result)); };
    QFuture<EncodableValue> f = channel.invokeMethod("x");
    testutil::drainEvents();
    EXPECT_FALSE(f.isFinished());
    EXPECT_EQ(registrar->pendingReplies(), 1u);
    probe->kept.front()->Success(EncodableValue(true));
    ASSERT_TRUE(finish(f));
    EXPECT_TRUE(f.result() == EncodableValue(true));
    EXPECT_EQ(registrar->pendingReplies(), 0u);
}

TEST_F(EmbeddingTest, DestroyingTheRegistrarEndsThePluginAndItsChannel) {
    probe->onCall = [this](const auto&, auto& result) { probe->kept.push_back(std::move(result)); };
    QFuture<EncodableValue> waiting = channel.invokeMethod("x");
    testutil::drainEvents();
    ASSERT_FALSE(waiting.isFinished());

    registrar.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(messenger.hasMessageHandler("probe"));
    // The call the plug-in never answered is not left waiting.
    ASSERT_TRUE(finish(waiting));
    EXPECT_THROW(waiting.result(), MissingPluginException);

    QFuture<EncodableValue> after = channel.invokeMethod("x");
    ASSERT_TRUE(finish(after));
    EXPECT_THROW(after.result(), MissingPluginException);
}

TEST_F(EmbeddingTest, StaleOrForeignResponseHandlesAreIgnored) {
    const PwHostApi* api = registrar->ref()->api;
    const uint8_t byte = 0;
    // The handle is a made-up number, not a real address, so the host must treat it as a key to
    // look up and not read through it.
    api->send_response(registrar->ref(), reinterpret_cast<const PwResponseHandle*>(uintptr_t(999)), &byte, 1);
    api->send_response(registrar->ref(), nullptr, &byte, 1);
    EXPECT_EQ(registrar->pendingReplies(), 0u);
}

TEST(Embedding, RegistrarOfAnotherInterfaceVersionIsRefused) {
    // One above the known version and with null for the other fields, so GetRegistrar must refuse
    // it before it uses them.
    PwPluginRegistrar foreign{PW_PLUGIN_ABI_VERSION + 1, nullptr, nullptr};
    EXPECT_EQ(plugin_client::PluginRegistrarManager::GetInstance().GetRegistrar(&foreign), nullptr);
    EXPECT_EQ(plugin_client::PluginRegistrarManager::GetInstance().GetRegistrar(nullptr), nullptr);
}

TEST(Embedding, MessengerWithoutHandlerRepliesEmptyAndNeverSynchronously) {
    BinaryMessenger messenger;
    int replies = 0;
    // Starts non-empty, so the final check proves that the callback stored an empty list.
    ByteList reply{1};
    messenger.send("nobody", ByteList{1, 2, 3}, [&](const ByteList& r) { ++replies, reply = r; });
    EXPECT_EQ(replies, 0);
    testutil::drainEvents();
    EXPECT_EQ(replies, 1);
    EXPECT_TRUE(reply.empty());
}

TEST(Embedding, MessagesQueuedWhenTheMessengerGoesAreDropped) {
    int replies = 0;
    {
        // Leaves scope with the message still queued. replies sits outside the block because the
        // callback refers to it.
        BinaryMessenger messenger;
        messenger.setMessageHandler("c", [&](const ByteList&, const BinaryReply& r) { r(ByteList{1}); });
        messenger.send("c", ByteList{}, [&](const ByteList&) { ++replies; });
    }
    testutil::drainEvents();
    EXPECT_EQ(replies, 0);
}
