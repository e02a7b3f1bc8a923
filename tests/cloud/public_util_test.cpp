// Usage records, opening web pages and the USB machine label.
#include "cloud_fixture.h"
#include "foundation/network/http_api.h"
#include "foundation/utils/public_util.h"

// Checks three kinds of helper: posting usage records to the local cloud, opening addresses
// through a replaceable launcher, and joining two strings into a device label. The record cases
// rely on the CloudTest fixture for the server and the list of toasts, while the other two tests
// run without a server. The application version and the launcher are process-wide settings, so the
// tests that change them reset them at the end.
TEST_F(CloudTest, RecordsArePostedWithKeysInOrder) {
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    struct Case {
        void (*post)(PublicUtil::Record&, std::function<void()>);
        const char* path;
        const char* in;
        const char* sent;
    };
    // The sent text is compared character by character, so key order counts. In the third case
    // terminalVersion already exists: its value changes from old to v1.2.3 but it keeps its first
    // place, while the new terminalSource goes to the end.
    const Case cases[] = {
        {PublicUtil::deviceRecording, "/software_v2/record/device/recording",
         R"({"behaviorCode":"FILE_IMPORT","behaviorType":1,"imageType":0})",
         R"({"behaviorCode":"FILE_IMPORT","behaviorType":1,"imageType":0,"terminalSource":"windows","terminalVersion":"v1.2.3"})"},
        {PublicUtil::userRecording, "/software_v2/record/sys/recording",
         R"({"businessCode":"FIRMWARE_UPDATE","connectType":"0","status":1,"deviceSn":"SN1"})",
         R"({"businessCode":"FIRMWARE_UPDATE","connectType":"0","status":1,"deviceSn":"SN1","operatingSystem":"windows","terminalVersion":"v1.2.3"})"},
        {PublicUtil::deviceConnect, "/software_v2/device/initial/init",
         R"({"terminalVersion":"old","instanceStatus":0,"type":true})",
         R"({"terminalVersion":"v1.2.3","instanceStatus":0,"type":true,"terminalSource":"windows"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server->clearRequests();
        auto record = PublicUtil::Record::parse(c.in);
        bool done = false;
        c.post(record, [&] { done = true; });
        EXPECT_EQ(record.dump(), c.sent);  // appended in place
        ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
        auto reqs = server->requestsTo(c.path);
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].method, "POST");
        EXPECT_EQ(reqs[0].body, c.sent);
    }
    // A failing record shows nothing.
    server->addFault({"", "/software_v2/record/device/recording", 500, "", 0, 1});
    auto record = PublicUtil::Record{{"behaviorCode", "PRINTING"}};
    bool done = false;
    PublicUtil::deviceRecording(record, [&] { done = true; });
    // The callback has to run after a 500 as well, otherwise this wait runs out and the test
    // fails.
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    EXPECT_TRUE(toasts.isEmpty());
    QCoreApplication::setApplicationVersion(QString());
}

TEST(PublicUtilTest, LaunchUrlOpensOnlyWebAndMailAddresses) {
    QList<QUrl> opened;
    PublicUtil::setLauncher([&](const QUrl& u) {
        opened << u;
        return true;
    });
    const struct { const char* url; bool ok; } cases[] = {
        {"https://www.penwick.example/help", true},
        {"http://www.penwick.example/", true},
        {"mailto:support@penwick.example", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://files.example/x", false},
        {"C:\\Windows\\system32\\calc.exe", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        EXPECT_EQ(PublicUtil::launchURL(QString::fromLatin1(c.url)), c.ok);
        // This launcher returns true whenever it is called, so a count of 0 shows that a refused
        // address was stopped before reaching it.
        EXPECT_EQ(opened.size(), c.ok ? 1 : 0);
    }
    PublicUtil::setLauncher([](const QUrl&) { return false; });  // the system cannot open it
    EXPECT_FALSE(PublicUtil::launchURL(QStringLiteral("https://www.penwick.example/")));
    PublicUtil::setLauncher(nullptr);
}

TEST(PublicUtilTest, UsbDeviceName) {
    // The label takes the last four characters of the second string: PQRS5678 gives 5678. Strings
    // of four or fewer are used whole, and a missing one leaves just the underscore.
    EXPECT_EQ(PublicUtil::usbDeviceName(QStringLiteral("M1"), QStringLiteral("PQRS5678")), QStringLiteral("M1_5678"));
    EXPECT_EQ(PublicUtil::usbDeviceName(QStringLiteral("M1"), QStringLiteral("ABC")), QStringLiteral("M1_ABC"));
    EXPECT_EQ(PublicUtil::usbDeviceName(QStringLiteral("M1"), QStringLiteral("WXYZ")), QStringLiteral("M1_WXYZ"));
    EXPECT_EQ(PublicUtil::usbDeviceName(QStringLiteral("M1")), QStringLiteral("M1_"));
}
