// The shared client's headers, its error-to-toast table and the console logger's masking.
#include <QProcess>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cloud_fixture.h"
#include "foundation/network/http_api.h"
#include "foundation/network/log_interceptor.h"
#include "foundation/log/logger_manager.h"
#include "foundation/utils/aes_cipher.h"
#include "localization/string_ext.h"

namespace {

// One row of the header table. The first fields are set up before a single POST, and the two
// expect fields say what the server must have received for it.
struct HeaderCase {
    const char* name;
    bool login;             // request to the sign-in address
    const char* language;   // stored language code, nullptr: none
    const char* callerType; // content type the caller set
    const char* version;    // application version ("" while unknown)
    // True for every row except the sign-in one: the token stays stored throughout the loop, so
    // only the address of the request decides whether it is sent.
    bool expectToken;
    // The full tag sent for the stored code: "ja" goes out as "ja-JP", while no code at all and
    // the unknown "xx" both go out as "en-US".
    const char* expectLanguage;
};

}  // namespace

// Each row sends one real request through the shared client and compares the headers as the server
// saw them, so the checks cover what went over the wire and not what the caller asked for.
TEST_F(CloudTest, HeaderTable) {
    const HeaderCase cases[] = {
        {"other address carries the token", false, nullptr, nullptr, "1.2.3", true, "en-US"},
        {"sign-in address never carries it", true, nullptr, nullptr, "1.2.3", false, "en-US"},
        {"stored language", false, "ja", nullptr, "1.2.3", true, "ja-JP"},
        {"unknown language", false, "xx", nullptr, "1.2.3", true, "en-US"},
        {"caller's content type replaced", false, nullptr, "text/plain", "1.2.3", true, "en-US"},
        {"no version yet", false, nullptr, nullptr, "", true, "en-US"},
    };
    prefs().setString(QStringLiteral("user_token"), QStringLiteral("secret-token"));
    // The header's name is itself a preference: the value under user_token travels in a header
    // called whatever user_tokenName holds, which is why the checks below look for
    // "penwick-token".
    prefs().setString(QStringLiteral("user_tokenName"), QStringLiteral("penwick-token"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one server. Without this the count of exactly one request below would include
        // those of earlier rows.
        server->clearRequests();
        // Preferences last through the loop, so a row without a language has to remove the code an
        // earlier row stored; otherwise the "xx" row would leak into the ones after it.
        if (c.language) prefs().setString(QStringLiteral("local_selected_language_key"), QString::fromLatin1(c.language));
        else prefs().remove(QStringLiteral("local_selected_language_key"));
        appVersion = QString::fromLatin1(c.version);
        HttpRequestOptions o;
        o.method = QStringLiteral("POST");
        o.url = c.login ? HttpApi::login_url() : HttpApi::device_recording();
        o.data = nlohmann::ordered_json{{"name", "x"}, {"pwd", "y"}};
        if (c.callerType) o.setHeader(QStringLiteral("Content-Type"), QString::fromLatin1(c.callerType));
        // Set on every row to a value the client must override: "caller" goes in here and "PC" is
        // expected at the server.
        o.setHeader(QStringLiteral("user-source"), QStringLiteral("caller"));
        send(o);
        auto reqs = server->requests();
        // An ASSERT, because reqs[0] is read next and would be out of range if nothing had
        // arrived.
        ASSERT_EQ(reqs.size(), 1u);
        const auto& r = reqs[0];
        EXPECT_EQ(r.header("penwick-token"), c.expectToken ? "secret-token" : "");
        // An absent header reads as an empty string in the check above, so the count is what tells
        // a header that was left out from one sent with an empty value.
        EXPECT_EQ(r.headers.count("penwick-token"), c.expectToken ? 1u : 0u);
        EXPECT_EQ(r.header("accept-language"), c.expectLanguage);
        EXPECT_EQ(r.header("content-type"), "application/json");
        EXPECT_EQ(r.header("operating-system"), "windows");
        EXPECT_EQ(r.header("user-source"), "PC");
        // *c.version is the first character of the string: the terminating zero for "", so the row
        // without a version expects no header at all rather than an empty one.
        EXPECT_EQ(r.headers.count("version-number"), *c.version ? 1u : 0u);
        if (*c.version) {
            EXPECT_EQ(r.header("version-number"), c.version);
        }
    }
}

// Two servers run side by side and only the fixture's own is the configured API server. Both are
// asked for the same path, so the host is the only difference that can explain a missing token.
TEST_F(CloudTest, TokenGoesOnlyToTheConfiguredApiServer) {
    devcloud::Server other;
    ASSERT_GT(other.start(), 0);
    prefs().setString(QStringLiteral("user_token"), QStringLiteral("secret-token"));
    prefs().setString(QStringLiteral("user_tokenName"), QStringLiteral("penwick-token"));
    get(QString::fromStdString(other.baseUrl()) + QStringLiteral("/software_v2/device/fonts"));
    get(HttpApi::getFontList_url());
    ASSERT_EQ(other.requests().size(), 1u);
    // The token is withheld but the request still goes out with the ordinary headers, as
    // user-source shows.
    EXPECT_EQ(other.requests()[0].headers.count("penwick-token"), 0u);
    EXPECT_EQ(other.requests()[0].header("user-source"), "PC");
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].header("penwick-token"), "secret-token");

    // A redirect from the API server to another host is not followed with the token.
    const std::string elsewhere = other.baseUrl() + "/software_v2/device/fonts";
    // The handler keeps its own copy of the address, because the route belongs to the fixture's
    // server, which outlives this test's local variables.
    server->route("GET", "/software_v2/moved", [elsewhere](devcloud::Exchange& ex) {
        ex.status = 302;
        ex.headers["Location"] = elsewhere;
    });
    EXPECT_FALSE(get(HttpApi::address() + QStringLiteral("/moved")).ok);
    // Still the one request made directly at the start: the redirect added none.
    EXPECT_EQ(other.requests().size(), 1u);
    other.stop();
}

TEST_F(CloudTest, OnlyWebAddressesAreFetched) {
    // The file and data addresses need no server to be readable, so their failure cannot be put
    // down to a connection that did not come about. The last entry has no scheme at all.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "data:text/plain,hi", "not an address"}) {
        SCOPED_TRACE(url);
        auto r = get(QString::fromLatin1(url));
        EXPECT_FALSE(r.ok);
        // -1 is the code of a result without an HTTP status, the same as for a timeout or a
        // refused connection in the error table.
        EXPECT_EQ(r.code, -1);
    }
}

namespace {

// A loopback port that refuses connections for as long as this lives: bound, never listening, so
// no other process (another test's server) can take it meanwhile.
class RefusingPort {
public:
    // The zeroed sin_port asks the system for a free port, and getsockname then reads back the one
    // it chose, in network byte order. If any call fails, port stays 0, so users must check it
    // before relying on the object.
    RefusingPort() : _fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (_fd >= 0 && ::bind(_fd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~RefusingPort() {
        if (_fd >= 0) ::close(_fd);
    }
    // A copy would hold the same descriptor, and the first of the two to go would close it and
    // give up the port under the other.
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port = 0;

private:
    // Negative when the socket could not be created; the destructor then has nothing to close.
    int _fd;
};

// How a row's failure is brought about; the switch in the test turns each kind into a server
// fault, a client setting or an unreachable address.
enum class Kind { status, timeout, refused, cancel, badJson };

// One row of the error table: the failure to provoke, then the toast, result code and log line it
// must lead to.
struct ErrorCase {
    const char* name;
    Kind kind;
    // Read only for Kind::status; the other kinds leave it 0, and badJson scripts its own 200.
    int status;
    bool filtered;  // a usage-record address
    const char* toast;  // nullptr: none
    // The HTTP status for the status rows, -1 for all others, including the unreadable answer that
    // did arrive with status 200.
    int expectCode;
    const char* statusLine;  // the "状态码:" information line, nullptr: none
};

}  // namespace

// Every row fails one POST in its own way and checks three effects together: the result code, the
// toasts shown and the entries in the log. The usage-record rows repeat failures from above to
// show that the same error stays silent for those addresses.
TEST_F(CloudTest, ErrorMappingTable) {
    const ErrorCase cases[] = {
        {"400", Kind::status, 400, false, "SERVER_EXCEPTION", 400, "状态码:400"},
        {"404", Kind::status, 404, false, "SERVER_EXCEPTION", 404, "状态码:404"},
        {"500", Kind::status, 500, false, "SERVER_EXCEPTION", 500, "状态码:500"},
        {"502", Kind::status, 502, false, "SERVER_EXCEPTION", 502, "状态码:502"},
        {"504", Kind::status, 504, false, "SERVER_EXCEPTION", 504, "状态码:504"},
        {"503 is a network error", Kind::status, 503, false, "NETWORK_ERROR_PLEASE_TRY_IT_LATER", 503, "状态码:503"},
        {"403", Kind::status, 403, false, "NETWORK_ERROR_PLEASE_TRY_IT_LATER", 403, "状态码:403"},
        {"timeout", Kind::timeout, 0, false, "NETWORK_ERROR_PLEASE_TRY_IT_LATER", -1, "状态码:null"},
        {"refused", Kind::refused, 0, false, "NETWORK_ERROR_PLEASE_TRY_IT_LATER", -1, "状态码:null"},
        {"cancelled", Kind::cancel, 0, false, nullptr, -1, "状态码:null"},
        {"answer that is not JSON", Kind::badJson, 0, false, nullptr, -1, "状态码:null"},
        {"usage record 500", Kind::status, 500, true, nullptr, 500, nullptr},
        {"usage record refused", Kind::refused, 0, true, nullptr, -1, nullptr},
    };
    const RefusingPort refusing;
    ASSERT_NE(refusing.port, 0);
    const int refusedPort = refusing.port;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        // A server for each case: a request the client gave up on (timeout, cancel) may still be on
        // its way and must not take the next case's scripted answer.
        server = std::make_unique<devcloud::Server>();
        ASSERT_GT(server->start(), 0);
        // A log folder for each row, named after it, so the entries counted below are this row's
        // alone.
        LoggerManager::instance().setCacheDir(_dir.filePath(QString::fromUtf8(c.name)));
        const QString root = QString::fromStdString(server->baseUrl());
        prefs().setString(QString::fromLatin1(HttpApi::kApiRootKey),
                          c.kind == Kind::refused ? QStringLiteral("http://127.0.0.1:%1").arg(refusedPort) : root);
        // The new root must be stored and reloaded before the addresses below are built, or they
        // would still point at the previous row's server.
        HttpApi::reload();
        HttpRequestOptions o;
        o.method = QStringLiteral("POST");
        o.url = c.filtered ? HttpApi::device_recording() : HttpApi::feedback_submit();
        o.data = nlohmann::ordered_json{{"a", 1}};
        const std::string path = pathOf(o.url);
        // Handed over as a plain pointer, so it is declared outside the switch and lives until
        // send has returned.
        HttpCancelToken cancel;
        switch (c.kind) {
        case Kind::status:
            // The last number is how often the fault applies, here once; the one before it is the
            // delay in milliseconds.
            server->addFault({"", path, c.status, "", 0, 1});
            break;
        case Kind::timeout:  // the answer is held far beyond the client's timeout (stopping ends it)
            server->addFault({"", path, 0, "", 60000, 1});
            // 300 ms is well below the 8000 ms that send waits by default, and that is well below
            // the 60000 ms the server holds the answer, so the client's own timeout is what ends
            // the request.
            o.receiveTimeoutMs = 300;
            break;
        case Kind::refused:
            break;
        case Kind::cancel:
            server->addFault({"", path, 0, "", 60000, 1});
            o.cancelToken = &cancel;
            // The timer needs a running event loop, which the wait inside send provides. Using the
            // token as its context drops the timer should the token go first.
            QTimer::singleShot(100, &cancel, [&cancel] { cancel.cancel(); });
            break;
        case Kind::badJson:
            // The status is a good 200 but the JSON breaks off after the first member, so the
            // failure comes from parsing the body.
            server->addFault({"", path, 200, "{\"code\": \"200\", ", 0, 1});
            break;
        }
        HttpResult r = send(o);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, c.expectCode);
        if (c.toast) {
            // The whole list is compared, so a second toast for the same failure would fail the
            // row as well as a wrong text.
            EXPECT_EQ(toasts, QStringList{StringExt::localString(QString::fromLatin1(c.toast))});
        } else {
            EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
        }
        const QString log = logText();
        // A failed request leaves three tagged entries, and the status line is the fourth.
        // Usage-record addresses leave it out, so they stop at three.
        EXPECT_EQ(log.count(QStringLiteral("TAG:CustomInterceptors")), c.statusLine ? 4 : 3) << log.toStdString();
        EXPECT_TRUE(log.contains(o.url));
        if (c.statusLine) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.statusLine))) << log.toStdString();
        }
    }
}

// Collects what the console logger would print during a sign-in and a signed-in request, then
// searches it for each secret in the forms it could take.
TEST_F(CloudTest, ConsoleLoggerNeverPrintsTokenOrPassword) {
    QStringList lines;
    HttpClient::instance().addInterceptor(std::make_shared<LogInterceptor>([&](const QString& l) { lines << l; }));
    prefs().setString(QStringLiteral("user_token"), QStringLiteral("very-secret-token"));
    prefs().setString(QStringLiteral("user_tokenName"), QStringLiteral("penwick-token"));
    ASSERT_TRUE(signInDemo().ok);
    // Read again after the sign-in, so that the search is for the token the client now holds and
    // not only for the one stored by hand above.
    const QString token = prefs().getString(QStringLiteral("user_token")).value();
    get(HttpApi::userQuery_url());
    const QString all = lines.join(QLatin1Char('\n'));
    // These two lines show that requests and their token header really were logged; with an empty
    // log the checks for absence below would pass without proving anything.
    EXPECT_TRUE(all.contains(HttpApi::login_url()));
    EXPECT_TRUE(all.contains(QStringLiteral("penwick-token: ***")));
    EXPECT_FALSE(all.contains(token));
    EXPECT_FALSE(all.contains(QStringLiteral("very-secret-token")));
    // Only the first eight characters of the encrypted password are searched for, so a value that
    // was cut short or wrapped further on is still found.
    EXPECT_FALSE(all.contains(AesCipher::encryptAES(QString::fromLatin1(devcloud::Server::kDemoPassword)).left(8)));
    EXPECT_FALSE(all.contains(QStringLiteral("server-side-hash")));
    for (const QString& l : lines) EXPECT_LE(l.size(), LogInterceptor::kWidth);
}

TEST_F(CloudTest, CertificateThatFailsValidationFailsTheRequest) {
    // A self-signed certificate: the client must refuse it, whatever the request.
    const QString cert = _dir.filePath(QStringLiteral("cert.pem")), key = _dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    // Key generation can be slow, hence 30 seconds. This is also false when openssl cannot be
    // started, so the test needs the program installed.
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    devcloud::Server::Options tls;
    tls.certFile = cert.toStdString();
    tls.keyFile = key.toStdString();
    devcloud::Server secure(tls);
    ASSERT_GT(secure.start(), 0);
    prefs().setString(QString::fromLatin1(HttpApi::kApiRootKey), QString::fromStdString(secure.baseUrl()));
    HttpApi::reload();
    // A token is stored so that there is something to leak: the empty request list at the end then
    // means it was not sent.
    prefs().setString(QStringLiteral("user_token"), QStringLiteral("secret-token"));
    prefs().setString(QStringLiteral("user_tokenName"), QStringLiteral("penwick-token"));

    std::optional<HttpError> error;
    bool done = false;
    HttpRequestOptions o;
    o.url = HttpApi::getFontList_url();
    // Calls fetch directly to get at the error's type. The toast alone cannot tell a rejected
    // certificate from a refused connection, as both show the same text.
    HttpClient::instance().fetch(o, [&](auto response, auto e) {
        done = true;
        EXPECT_FALSE(response);
        error = e;
    });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, HttpErrorType::badCertificate) << error->message.toStdString();
    EXPECT_EQ(toasts, QStringList{StringExt::localString(QStringLiteral("NETWORK_ERROR_PLEASE_TRY_IT_LATER"))});
    EXPECT_TRUE(secure.requests().empty());  // nothing, token included, went over the refused channel
    secure.stop();
}

TEST_F(CloudTest, MultipartBodyKeepsItsOwnContentType) {
    // Signed in, so the profile update answers instead of asking for a new sign-in.
    ASSERT_TRUE(signInDemo().ok);
    HttpRequestOptions o;
    o.method = QStringLiteral("PUT");
    o.url = HttpApi::user_modification_url();
    // Each part is name, bytes, file name and content type; the last two stay empty for a plain
    // field. The image bytes are given with their length, 4, rather than read up to a terminator.
    o.form = QList<HttpFormPart>{{QStringLiteral("nickName"), "Demo", {}, {}},
                                 {QStringLiteral("file"), QByteArray("\x89PNG", 4), QStringLiteral("a.png"), QStringLiteral("image/png")}};
    send(o);
    // Filtered by path because the sign-in above is in the server's list too.
    auto reqs = server->requestsTo(pathOf(o.url));
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "PUT");
    // rfind with position 0 matches only at the very start, so this is a prefix test. The boundary
    // differs from request to request and is needed to split the body, so JSON's content type must
    // not replace this one.
    EXPECT_EQ(reqs[0].header("content-type").rfind("multipart/form-data; boundary=", 0), 0u) << reqs[0].header("content-type");
    const auto parts = reqs[0].json();
    EXPECT_EQ(parts["nickName"], "Demo");
    EXPECT_EQ(parts["file"], "<file a.png>");
    EXPECT_EQ(reqs[0].header("user-source"), "PC");
}

// Scripts a fault through the control address instead of addFault, then reads the request list
// back the same way.
TEST_F(CloudTest, DevcloudIsScriptedOverHttpToo) {
    const QString root = QString::fromStdString(server->baseUrl());
    HttpRequestOptions fault;
    fault.method = QStringLiteral("POST");
    fault.url = root + QStringLiteral("/__devcloud/faults");
    fault.data = nlohmann::ordered_json{{"path", "/software_v2/device/fonts"}, {"status", 500}, {"times", 1}};
    ASSERT_TRUE(send(fault).ok);
    EXPECT_EQ(get(HttpApi::getFontList_url()).code, 500);  // once
    EXPECT_TRUE(get(HttpApi::getFontList_url()).ok);
    auto log = get(root + QStringLiteral("/__devcloud/requests"));
    ASSERT_TRUE(log.ok);
    // Four requests have been made by now: the fault, two font lists and this query. Only the two
    // font lists are listed, in the order they came.
    ASSERT_EQ(log.data.size(), 2u);  // control calls are not logged
    EXPECT_EQ(log.data[0]["status"], 500);
    EXPECT_EQ(log.data[1]["status"], 200);
}

// A client may open a connection before it has a request for it (a burst of parallel requests
// leaves a spare one): the request that comes on it after others is answered.
TEST_F(CloudTest, DevcloudAnswersARequestThatComesOnAConnectionOpenedBeforeOthers) {
    const QUrl root(QString::fromStdString(server->baseUrl()));
    QTcpSocket spare;
    // Connected but left silent: the server has a connection without a request while the next line
    // uses another one.
    spare.connectToHost(root.host(), quint16(root.port()));
    ASSERT_TRUE(spare.waitForConnected());
    EXPECT_TRUE(get(HttpApi::getFontList_url()).ok) << "another connection is answered meanwhile";
    // The blank line ends the request head; without it the server would go on waiting for more
    // headers.
    spare.write("GET /software_v2/device/fonts HTTP/1.1\r\nHost: " + root.authority().toLatin1() + "\r\n\r\n");
    QByteArray answer;
    // The answer may come in pieces, so they are gathered until the headers are complete. The body
    // may still be on its way, which is why only the status line is checked.
    ASSERT_TRUE(testutil::waitUntil([&] {
        answer += spare.readAll();
        return answer.contains("\r\n\r\n");
    }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(40).toStdString();
}

// A connection opened and left idle (the spare of a burst) never holds up the stand-in's stop,
// however long it waits for the request of a connection it has taken.
TEST_F(CloudTest, DevcloudStopsAtOnceWithAnIdleConnectionOpen) {
    devcloud::Server::Options options;
    // An hour, far longer than the test waits, so a stop that sat out this time could not pass by
    // luck.
    options.requestWaitSeconds = 3600;
    devcloud::Server idle(options);
    const int port = idle.start();
    ASSERT_GT(port, 0);
    QTcpSocket spare;
    spare.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(spare.waitForConnected());
    // A request on a connection opened after it is answered: the server has been to its
    // connections in the order they came.
    QTcpSocket other;
    other.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(other.waitForConnected());
    other.write("GET /software_v2/device/fonts HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(testutil::waitUntil([&] {
        answer += other.readAll();
        return answer.contains("\r\n\r\n");
    }));
    // The stop runs on another thread so that this one can time it and, if it hangs, close the
    // spare connection to release it.
    QFuture<void> stopping = QtConcurrent::run([&idle] { idle.stop(); });
    const bool stopped = testutil::waitUntil([&] { return stopping.isFinished(); });
    // A worker waiting on the spare lets it go once it closes: the stop then ends.
    if (!stopped) spare.abort();
    // The other thread uses idle by reference, so it must have finished before idle is destroyed,
    // whether or not the stop was in time.
    stopping.waitForFinished();
    // Checks the result saved before the spare was closed; by now the future has finished in
    // either case.
    EXPECT_TRUE(stopped) << "the stop waited for the idle connection's request";
}
