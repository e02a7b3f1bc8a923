// The machine-type picker against the local cloud stand-in.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTemporaryDir>

#include "core/device/device_manager.h"
#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/machine_choose_view.h"
#include "platform/preferences.h"
#include "support/test_util.h"
#include "widgets/network_image/network_image_view.h"
#include "support/cloud_session.h"

namespace {

// Runs the machine-type picker against a local HTTP server and checks its tiles, selection,
// failures and layout. SetUp starts the server, points the app at it and empties the type list; a
// MachineChooseView then fetches the types and leaves them in DeviceManager, where a later picker
// finds them. DeviceManager, GlobalInstance and HttpClient are shared by the whole process, so
// state left by one test would reach the next. Replies come in through the event loop, hence the
// waits on a condition before results are read.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_GT(server.start(), 0);
        auto& g = GlobalInstance::instance();
        g.setPreferences(std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json"))));
        testcloud::useDevcloud(server);
        HttpClient::instance().clearInterceptors();
        // A list still filled from an earlier test would be reused without a request, and the
        // request counts below would be wrong.
        DeviceManager::instance().deviceTypes.clear();
    }
    void TearDown() override {
        // Pending events are delivered while the server and the preferences still exist.
        testutil::drainEvents();
        server.stop();
        DeviceManager::instance().deviceTypes.clear();
        GlobalInstance::instance().setPreferences(nullptr);
    }
    size_t typeRequests() const { return server.requestsTo("/software_v2/device/info").size(); }

    QTemporaryDir dir;
    devcloud::Server server;
};

// Searches all descendants of the tile by object name, so the label need not be a direct child.
QLabel* checkOf(QWidget* tile) { return tile->findChild<QLabel*>(QStringLiteral("check")); }

}  // namespace

TEST_F(PickerTest, FetchesTypesOnceAndLaterPickersReuseThem) {
    QList<int> nexts;
    {
        // The picker lives in its own block so that its end, and the removal of its controller
        // from the registry, can be checked right after it.
        MachineChooseView picker([&](int i) { nexts.append(i); }, QStringLiteral("SELECT_DEVICE_THREE"));
        EXPECT_EQ(ControllerRegistry::instance().find<MachineChoseController>(), picker.controller());
        ASSERT_TRUE(testutil::waitUntil([&] { return picker.tiles().size() == 3; }));
        EXPECT_EQ(DeviceManager::instance().deviceTypes.size(), 3);
        EXPECT_EQ(typeRequests(), 1u);

        // The third logo address is not served: its tile falls back to the machine picture.
        auto images = picker.findChildren<NetworkImageView*>();
        ASSERT_EQ(images.size(), 3);
        // Whether the fallback is shown is settled only when loading has ended, so wait for all
        // three images first.
        ASSERT_TRUE(testutil::waitUntil([&] {
            return std::none_of(images.begin(), images.end(), [](auto* v) { return v->isLoading(); });
        }));
        EXPECT_FALSE(images[0]->showsFallback());
        EXPECT_FALSE(images[1]->showsFallback());
        EXPECT_TRUE(images[2]->showsFallback());
        EXPECT_FALSE(images[2]->image().isNull());
    }
    EXPECT_EQ(ControllerRegistry::instance().find<MachineChoseController>(), nullptr);

    MachineChooseView again([&](int i) { nexts.append(i); }, QStringLiteral("SELECT_DEVICE_THREE"));
    // No wait here: the tiles must be there as soon as the picker is built, which works only from
    // the stored list.
    EXPECT_EQ(again.tiles().size(), 3);
    EXPECT_EQ(again.controller()->selectIndex, 0);
    testutil::drainEvents();
    EXPECT_EQ(typeRequests(), 1u);
}

TEST_F(PickerTest, SelectedTileShowsTheWhiteCheckAndTheOpaqueCorner) {
    int next = -1;
    MachineChooseView picker([&](int i) { next = i; }, QStringLiteral("SELECT_DEVICE_THREE"));
    picker.resize(900, 500);
    picker.show();
    ASSERT_TRUE(testutil::waitUntil([&] { return picker.tiles().size() == 3; }));
    QTest::mouseClick(picker.tiles()[1], Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return picker.controller()->selectIndex == 1; }));
    // Read the tiles again after the selection has changed, so the loop looks at those shown now.
    const auto tiles = picker.tiles();
    for (int i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        auto* frame = qobject_cast<TypeChooseView*>(tiles[i]);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->selected(), i == 1);
        EXPECT_EQ(frame->cornerOpacity(), i == 1 ? 1.0 : 0.0);
        EXPECT_EQ(checkOf(frame)->styleSheet().contains(QStringLiteral("white")), i == 1);
    }
    // next starts at -1, which is no tile's index, so a 1 shows both that the callback ran and
    // that it got the selection.
    QTest::mouseClick(static_cast<StepBtnView*>(picker.nextButton()), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return next == 1; }));
}

TEST_F(PickerTest, FailedFetchShowsNoTilesAndNextReportsZero) {
    const std::string path = "/software_v2/device/info";
    // The first fault fails by its HTTP status, the second by the code inside its JSON body. Both
    // must end the same way.
    const devcloud::Fault faults[] = {{"GET", path, 500, R"({"message":"down"})"},
                                      {"GET", path, 0, R"({"code":"500","message":"busy","data":[]})"}};
    for (const auto& fault : faults) {
        // Both rounds share one server. Without clearing, the second would count the first's
        // request too and see 2 instead of 1.
        server.clearFaults();
        server.clearRequests();
        server.addFault(fault);
        int next = -1;
        MachineChooseView picker([&](int i) { next = i; }, QStringLiteral("SELECT_DEVICE_THREE"));
        picker.show();
        // An empty tile list is also what the picker has before the reply, so the end of the fetch
        // must be awaited before it proves anything.
        ASSERT_TRUE(testutil::waitUntil([&] { return !picker.controller()->isFetching(); }));
        EXPECT_EQ(server.requestsTo(path).size(), 1u);
        EXPECT_TRUE(picker.tiles().isEmpty());
        EXPECT_TRUE(DeviceManager::instance().deviceTypes.isEmpty());
        QTest::mouseClick(static_cast<StepBtnView*>(picker.nextButton()), Qt::LeftButton);
        ASSERT_TRUE(testutil::waitUntil([&] { return next == 0; }));
    }
}

TEST_F(PickerTest, TypesArriveForTheManagerEvenAfterThePickerWent) {
    server.addFault({"GET", "/software_v2/device/info", 0, "", 300});
    { MachineChooseView picker([](int) {}, QString()); }
    // The picker was destroyed with its block, before this wait starts. The list can fill only if
    // handling the reply doesn't depend on the picker being alive.
    ASSERT_TRUE(testutil::waitUntil([] { return DeviceManager::instance().deviceTypes.size() == 3; }));
}

TEST_F(PickerTest, TilesWrapIntoRunsThatStayCentredTogether) {
    MachineChooseView picker([](int) {}, QStringLiteral("SELECT_DEVICE_THREE"));
    picker.show();
    ASSERT_TRUE(testutil::waitUntil([&] { return picker.tiles().size() == 3; }));
    // Tile boxes (frame and name), in list order, in the picker's coordinates.
    auto boxes = [&] {
        QList<QRect> out;
        for (QWidget* frame : picker.tiles()) {
            // tiles() gives the frames; the parent also holds the name. Mapping to the picker
            // makes positions comparable across tiles.
            QWidget* tile = frame->parentWidget();
            out.append(QRect(tile->mapTo(&picker, QPoint(0, 0)), tile->size()));
        }
        return out;
    };
    struct Room {
        const char* what;
        int width;
        QList<int> runOf;  // the run each tile lands in
    };
    // Tiles are 307 wide: three need at least 921, which fits 1100 but not 700, and two need at
    // least 614, which fits 700 but not 400.
    const Room rooms[] = {
        {"three fit in one run", 1100, {0, 0, 0}},
        {"two fit, the third starts a new run", 700, {0, 0, 1}},
        {"one a run", 400, {0, 1, 2}},
    };
    for (const Room& r : rooms) {
        SCOPED_TRACE(r.what);
        picker.resize(r.width, 900);
        testutil::drainEvents();
        const QList<QRect> b = boxes();
        ASSERT_EQ(b.size(), 3);
        int left = b[0].left();
        int right = b[0].right();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(b[i].width(), 307);
            // Sharing the first tile's top means being in run 0; a tile of any later run must
            // differ.
            EXPECT_EQ(b[i].top() == b[0].top(), r.runOf[i] == 0) << i;
            left = std::min(left, b[i].left());
            right = std::max(right, b[i].right());
            if (i > 0 && r.runOf[i] == r.runOf[i - 1]) {
                EXPECT_GT(b[i].left(), b[i - 1].right()) << i;
            }
            if (i > 0 && r.runOf[i] != r.runOf[i - 1]) {
                EXPECT_GT(b[i].top(), b[i - 1].bottom()) << i;
                EXPECT_EQ(b[i].left(), left) << i;  // a new run starts at the block's left
            }
        }
        // The block of runs is centred in the picker.
        EXPECT_NEAR((left + right) / 2.0, picker.width() / 2.0, 12);
    }
}
