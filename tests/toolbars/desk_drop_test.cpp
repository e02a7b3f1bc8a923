// Files dropped onto the canvas: synthetic drops on the real drop target, the import they start
// and the usage record the local cloud stand-in receives.
#include <QBuffer>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "core/application/application.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_controller.h"
#include "pages/canvas_design/desk_drop/desk_drop_widget.h"
#include "pages/main_window/main_window_controller.h"
#include "support/layer_board_fixture.h"
#include "widgets/easy_loading/easy_loading.h"
#include "support/cloud_session.h"

namespace {

// Holds a single rectangle, so an import that succeeds adds exactly one layer.
const QByteArray kDropSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect x="10" y="10" width="30" height="20" fill="#ff0000"/></svg>)";
const std::string kRecordPath = "/software_v2/record/device/recording";

// Puts a DeskDropWidget in a real, active window together with the controllers an import needs and
// a local server for its records. Tests write files with file(), send them through dropFiles() and
// then read the layers, rasterOpened, repaints and records().
class DeskDropTest : public lfx::LayerBoardTest {
protected:
    void SetUp() override {
        lfx::LayerBoardTest::SetUp();
        // A fatal failure here skips the test body but TearDown still runs; bar and drop are null
        // by then, and deleting null does nothing.
        ASSERT_GT(server.start(), 0);
        testcloud::useDevcloud(server);
        HttpClient::instance().clearInterceptors();
        window = std::make_unique<MainWindowController>();
        window->onInit();
        host.setGeometry(0, 0, 800, 600);
        // Keyboard focus needs a widget inside an active window, so the focus node joins host
        // first, then the window is shown and activated, and only then is the focus set.
        window->focusNode->setParent(&host);
        // A second widget that can take the focus away from the canvas.
        elsewhere = new QLineEdit(&host);
        drop = new DeskDropWidget(new QWidget, &host);
        drop->setGeometry(0, 0, 800, 600);
        host.show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        window->focusNode->show();
        window->focusNode->setFocus();
        EXPECT_EQ(host.focusWidget(), window->focusNode.data());
        bar = new BasicToolBarController;
        ControllerRegistry::instance().put<BasicToolBarController>(bar);
        bar->onInit();
        // Replaces the raster dialog with a recorder: the bytes are kept for the test and null is
        // returned, so no dialog opens and blocks the run.
        BasicToolBarController::rasterDialogOpener() = [this](QWidget*, const QByteArray& bytes) -> ModalRoute* {
            rasterOpened.push_back(bytes);
            return nullptr;
        };
        dirty = eventBus().on<CanvasDirtyEvent>([this](const std::shared_ptr<const CanvasDirtyEvent>&) { ++repaints; });
        testutil::drainEvents();
    }
    void TearDown() override {
        EasyLoading::dismiss(false);
        // The subscription and the dialog opener both hold lambdas that capture this fixture, so
        // they are released before it goes away.
        dirty.cancel();
        BasicToolBarController::rasterDialogOpener() = nullptr;
        // Unregistered before it is deleted, so that a lookup cannot return a dangling pointer.
        ControllerRegistry::instance().remove<BasicToolBarController>();
        delete bar;
        // Deleted by hand although host is its parent; a Qt child takes itself off its parent's
        // list, so host does not delete it again.
        delete drop;
        ControllerRegistry::instance().remove<MainWindowController>();
        window.reset();
        testutil::drainEvents();
        server.stop();
        lfx::LayerBoardTest::TearDown();
    }
    // The name decides the content: endings in vg or VG get the svg text, and any other name, .txt
    // and .webp included, gets a 4 by 4 PNG. The data of a.SVG and b.PNG is therefore valid, and a
    // refusal can only come from the name.
    QString file(const QString& name, qint64 padTo = 0) {
        QByteArray bytes = name.endsWith(QStringLiteral("vg")) || name.endsWith(QStringLiteral("VG")) ? kDropSvg : QByteArray();
        if (bytes.isEmpty()) {
            QImage img(4, 4, QImage::Format_ARGB32);
            img.fill(Qt::green);
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        }
        // The comment marks take 4 + 3 = 7 bytes, so the file ends up exactly padTo bytes long. A
        // comment after the root element keeps the svg well-formed.
        if (padTo > bytes.size()) bytes += "<!--" + QByteArray(padTo - bytes.size() - 7, 'x') + "-->";
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Drops the files on the target as the platform delivers a drop, and lets the import finish.
    void dropFiles(const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        // Qt hands a drop to the widget that accepted the drag before it, so the enter event has
        // to come first.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(drop, &enter);
        QDropEvent e(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(drop, &e);
        dropSeen = e.isAccepted();
        testutil::drainEvents();
    }
    // A posted record reaches the server a little later; a drop that posts none never calls it.
    int records(int expected) {
        // A timeout is not reported here; it shows as a count that is too low. The real count is
        // returned, so a surplus record is caught as well.
        if (expected) testutil::waitUntil([&] { return int(server.requestsTo(kRecordPath).size()) >= expected; });
        testutil::drainEvents();
        return int(server.requestsTo(kRecordPath).size());
    }

    devcloud::Server server;
    std::unique_ptr<MainWindowController> window;
    QWidget host;
    QLineEdit* elsewhere = nullptr;
    DeskDropWidget* drop = nullptr;
    BasicToolBarController* bar = nullptr;
    std::vector<QByteArray> rasterOpened;
    EventSubscription dirty;
    int repaints = 0;
    std::size_t layersBefore = 0;
    bool dropSeen = false;
};

// One drop and what it should leave: layers added, raster dialogs requested and records received.
// before runs after the files are written and right before the drop. A null toast means the
// message is not checked.
struct DropCase {
    const char* name;
    std::vector<const char*> files;
    std::function<void()> before;
    int layers;
    int rasters;
    int records;
    const char* toast;
};

}  // namespace

TEST_F(DeskDropTest, OnlyTheLastFileWithAnExactSuffixIsImportedInTheDesignSession) {
    const std::function<void()> none;
    // Suffixes are compared with their case, so a.SVG is ignored. Of several files only the last
    // counts: x.svg, y.svg, z.png opens one raster dialog and adds no layer, and with notes.txt
    // last nothing is imported, not even the valid x.svg before it.
    const DropCase cases[] = {
        {"capital SVG", {"a.SVG"}, none, 0, 0, 0, nullptr},
        {"capital PNG", {"b.PNG"}, none, 0, 0, 0, nullptr},
        {"three files: the last", {"x.svg", "y.svg", "z.png"}, none, 0, 1, 0, nullptr},
        {"last one refused", {"x.svg", "notes.txt"}, none, 0, 0, 0, nullptr},
        {"6 MB svg", {"big.svg"}, none, 0, 0, 0, "THE_FILE_CANNOT_BE_LARGER_THAN_5_MB"},
        {"removed before the drop", {"gone.svg"}, [this] { ASSERT_TRUE(QFile::remove(dir.filePath("gone.svg"))); },
         0, 0, 0, "THE_FILE_COULD_NOT_BE_OPENED"},
        {"output page", {"a.svg"}, [this] { use<CanvasOutputSession>(); }, 0, 0, 0, nullptr},
        {"material library", {"a.svg"}, [this] { use<MaterialLibraySession>(); }, 0, 0, 0, nullptr},
        {"cloud space", {"a.svg"}, [this] { use<MySpaceSession>(); }, 0, 0, 0, nullptr},
        {"focus elsewhere", {"a.svg"}, [this] { elsewhere->setFocus(); }, 0, 0, 0, nullptr},
        {"webp", {"photo.webp"}, none, 0, 1, 0, nullptr},
        {"svg", {"a.svg"}, none, 1, 0, 1, nullptr},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, and earlier ones switch the session, move the focus or leave
        // a toast, so all of that is reset for each row.
        use<SelectToolSession>();
        window->focusNode->setFocus();
        EasyLoading::dismiss(false);
        rasterOpened.clear();
        server.clearRequests();
        QStringList paths;
        for (const char* f : c.files) {
            const QString name = QString::fromLatin1(f);
            // 6,000,000 bytes is above 5 MB whether a megabyte is taken as 1,000,000 or 1,048,576
            // bytes (5,242,880 in total).
            paths << file(name, name == QStringLiteral("big.svg") ? 6 * 1000 * 1000 : 0);
        }
        if (c.before) c.before();
        // Counted after before() has run and compared as a difference, since layers already on the
        // board stay there.
        layersBefore = provider().getLayers().size();
        repaints = 0;
        dropFiles(paths);
        // Holds for every row, refused files included: accepting the event says only that the
        // target took the drop, not that anything was imported.
        EXPECT_TRUE(dropSeen);
        // The svg import finishes later than the drop event, so rows that expect a layer wait for
        // it before counting.
        if (c.layers) { EXPECT_TRUE(testutil::waitUntil([&] { return provider().getLayers().size() > layersBefore; })); }
        EXPECT_EQ(int(provider().getLayers().size() - layersBefore), c.layers);
        EXPECT_EQ(int(rasterOpened.size()), c.rasters);
        EXPECT_EQ(records(c.records), c.records);
        if (c.layers) { EXPECT_GE(repaints, 1); }
        if (c.toast) { EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QString::fromLatin1(c.toast))); }
        if (c.records) {
            const auto r = server.requestsTo(kRecordPath);
            ASSERT_EQ(r.size(), 1u);
            // Compared as raw text, so the order of the keys and the absence of spaces matter too.
            EXPECT_NE(r[0].body.find(R"("behaviorCode":"FILE_IMPORT","behaviorType":1,"imageType":0)"), std::string::npos);
        }
    }
}

TEST_F(DeskDropTest, TheTargetAcceptsDragsOfLocalFilesOnly) {
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file(QStringLiteral("a.svg")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(drop, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.svg"))});
    QDragEnterEvent remote(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so an accepted state afterwards could only come from the target.
    remote.setAccepted(false);
    QCoreApplication::sendEvent(drop, &remote);
    EXPECT_FALSE(remote.isAccepted());
    // Qt offers drags only to widgets that have this flag set.
    EXPECT_TRUE(drop->acceptDrops());
}
