/*
 * Follows one material from its id to the drawing board: the address is asked for, the file is
 * fetched within the limits, its text becomes a layer group, and a record of the outcome is sent.
 * The road ends in code "200" when the group is placed, "100" when the text cannot be read as a
 * drawing, and "1" for the other failures in the table. A table-driven test checks code, toast and
 * record for each case, and the remaining tests look at single effects such as undo, request
 * headers, tab switching and the notice timer.
 */
#include <QDateTime>
#include <cmath>

#include "core/application/user_interface_session.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "localization/string_ext.h"
#include "materials_fixture.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/material/material_new_all_controller.h"
#include "widgets/easy_loading/easy_loading.h"

using mfx::MaterialsTest;

namespace {

// Localisation keys, not texts: this one goes with code "1" and the next with code "100".
// Comparisons pass them through localString first.
const char* const kFailToAdd = "FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER";
const char* const kNotRead = "JOINING_THE_DRAWING_BOARD_FAILED";

// One road through the add, named by the material that leads to it, with what the user and the
// server should see at its end.
struct JoinCase {
    const char* name;
    const char* id;
    const char* code;       // the result code
    const char* toast;      // nullptr: none
    bool fileRequested;     // a request reached devcloud's file server
    // Used for both the connect and the receive limit. Only the stalled case lowers it, to 300 ms,
    // so that the test does not wait ten seconds.
    int connectTimeoutMs = 10000;
};

// Serves table-driven and plain tests alike; GetParam() may be called only in the former.
class JoinRoadTest : public MaterialsTest, public ::testing::WithParamInterface<JoinCase> {
protected:
    void SetUp() override {
        MaterialsTest::SetUp();
        home = new MaterialNewController();
        home->timer = timers.source();
        // A cap of 65536 bytes, so an over-cap file can be small and quick to send.
        home->fetchLimits.maxBytes = 64 * 1024;
        ControllerRegistry::instance().put<MaterialNewController>(home);
    }
    void TearDown() override {
        delete home;
        MaterialsTest::TearDown();
    }
    // Runs one add and waits for its onDone; answers how often onDone ran.
    int join(const QString& id, bool goToCanvas) {
        // Waits for the first onDone and then drains the event queue, so a second call would be
        // counted too; callers compare the result with 1. A timeout returns 0. The wait uses
        // EXPECT because a fatal assertion cannot be used in a function that returns a value.
        int done = 0;
        home->joinDraw(id, [&] { ++done; }, goToCanvas);
        EXPECT_TRUE(testutil::waitUntil([&] { return done > 0; }));
        testutil::drainEvents();
        return done;
    }

    MaterialNewController* home = nullptr;
    mfx::ManualTimers timers;
};

// Takes each case down the road twice: first through requestSelectedSvg, which exposes the bare
// result code, then through joinDraw, which turns the code into toast, notice and record.
TEST_P(JoinRoadTest, ResultCodeToastAndRecord) {
    const JoinCase& c = GetParam();
    home->fetchLimits.connectTimeoutMs = c.connectTimeoutMs;
    home->fetchLimits.receiveTimeoutMs = c.connectTimeoutMs;
    std::vector<QString> codes;
    int done = 0;
    const QString id = QString::fromLatin1(c.id);
    home->isJoining.set(true);
    home->requestSelectedSvg(id, [&](const QString& code) { codes.push_back(code); });
    ASSERT_TRUE(testutil::waitUntil([&] { return !codes.empty(); }));
    // Comparing the whole vector also checks that the callback ran just once up to here.
    EXPECT_EQ(codes, std::vector<QString>{QString::fromLatin1(c.code)});

    home->joinDraw(id, [&] { ++done; }, false);
    ASSERT_TRUE(testutil::waitUntil([&] { return done > 0; }));
    EXPECT_FALSE(home->isJoining.value());
    if (c.toast) { EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QString::fromLatin1(c.toast))); }
    EXPECT_EQ(home->showJoinSuccess.value(), QString::fromLatin1(c.code) == "200");
    // Looks at both runs together: where false is expected, neither of them may have reached the
    // file server.
    EXPECT_EQ(!requestsUnder("/files/materials/").empty(), c.fileRequested);
    const auto record = waitForRecord(1);
    // The default of -1 is neither valid status, so a record without the field fails in every
    // case.
    EXPECT_EQ(record.value("status", -1), QString::fromLatin1(c.code) == "200" ? 1 : 0);
    EXPECT_EQ(record.value("mateId", ""), c.id);
    // Drained once more, so that an onDone arriving late would raise the count above 1.
    testutil::drainEvents();
    EXPECT_EQ(done, 1);
}

// Code "100" is kept for files that arrive as text but give no drawing. A file that is missing,
// too large, not UTF-8 or holds a bad picture ends in "1" although it was requested. An empty,
// refused or file-scheme address ends in "1" before any file request.
INSTANTIATE_TEST_SUITE_P(
    Materials, JoinRoadTest,
    ::testing::Values(JoinCase{"Placed", "mat-001", "200", nullptr, true},
                      JoinCase{"EmptyAddress", devcloud::kFixtureEmptyAddress, "1", kFailToAdd, false},
                      JoinCase{"Refused", devcloud::kFixtureRefused, "1", kFailToAdd, false},
                      JoinCase{"UnknownMaterial", "no-such-material", "1", kFailToAdd, false},
                      JoinCase{"Missing", devcloud::kFixtureMissing, "1", kFailToAdd, true},
                      JoinCase{"FileAddress", devcloud::kFixtureFileUrl, "1", kFailToAdd, false},
                      JoinCase{"OverTheCap", devcloud::kFixtureOverCap, "1", kFailToAdd, true},
                      JoinCase{"OverTheCapUnannounced", devcloud::kFixtureOverCapChunked, "1", kFailToAdd, true},
                      JoinCase{"Stalled", devcloud::kFixtureSlow, "1", kFailToAdd, false, 300},
                      JoinCase{"NotUtf8", devcloud::kFixtureNotUtf8, "1", kFailToAdd, true},
                      JoinCase{"BadPicture", devcloud::kFixtureBadPicture, "1", kFailToAdd, true},
                      JoinCase{"NotSvg", devcloud::kFixtureNotSvg, "100", kNotRead, true},
                      JoinCase{"NothingReadable", devcloud::kFixtureNothingReadable, "100", kNotRead, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoinRoadTest, SuccessPlacesOneUndoableGroupAndSendsTheRecordInOrder) {
    const size_t before = provider().getLayers().size();
    EXPECT_EQ(join(QStringLiteral("mat-001"), false), 1);
    ASSERT_TRUE(testutil::waitUntil([&] { return provider().getLayers().size() == before + 1; }));
    EXPECT_TRUE(home->showJoinSuccess.value());
    EXPECT_FALSE(home->isJoining.value());
    // A five-pointed star of radius 90 is 90 * (1 + cos 36 deg) high: the group keeps that times the zoom.
    const auto bounds = provider().getLayers().front()->boundingBox(false);
    ASSERT_TRUE(bounds);
    // Without a board view the default one supplies the zoom.
    const double zoom = provider().boardView().value_or(LayerProvider::BoardView{}).zoom;
    // cos 36 degrees is about 0.809, so the height is about 162.8 times the zoom. The tolerance is
    // one unit before zooming.
    EXPECT_NEAR(bounds->height(), 90 * (1 + std::cos(M_PI / 5)) * zoom, 1 * zoom);
    // A single entry on the stack means one undo takes the whole group away again.
    EXPECT_EQ(provider().undoStack.size(), 1u);
    LayerCommonOperation().layerUndo();
    EXPECT_EQ(provider().getLayers().size(), before);

    const auto record = waitForRecord(1);
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    // Guards the begin() + 4 below, which would run past the end of a shorter list.
    ASSERT_GE(keys.size(), 4u);
    // status before mateId is not alphabetical, so this checks that the order of the fields as
    // sent is kept. Fields after the fourth are free.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
              (std::vector<std::string>{"behaviorCode", "behaviorType", "status", "mateId"}));
    EXPECT_EQ(record["behaviorCode"], "MATERIAL_DESIGN");
    EXPECT_EQ(record["behaviorType"], 1);
    EXPECT_EQ(record["status"], 1);

    // The notice has no other end here: it stays up until this timer is fired.
    EXPECT_EQ(timers.pending(MaterialNewController::kJoinNoticeMs), 1);
    timers.fire(MaterialNewController::kJoinNoticeMs);
    EXPECT_FALSE(home->showJoinSuccess.value());
}

// The add makes two requests with different clients: the address call carries the token, while the
// file call must not pass it or the app's headers on to the file server.
TEST_F(JoinRoadTest, TheFileRequestCarriesNoTokenAndNoAppHeaders) {
    join(QStringLiteral("mat-002"), false);
    const auto address = requestsUnder(materialPath("/download/"));
    ASSERT_EQ(address.size(), 1u);
    EXPECT_EQ(address[0].method, "GET");
    EXPECT_EQ(address[0].header("content-length"), "2") << "the body {} travels with the GET";
    EXPECT_EQ(address[0].header("penwick-token"), token) << "the address call goes through the shared client";
    const auto files = requestsUnder("/files/materials/");
    ASSERT_EQ(files.size(), 1u);
    // A header that was not sent reads as an empty string.
    for (const char* h : {"penwick-token", "operating-system", "version-number", "user-source", "content-type"})
        EXPECT_EQ(files[0].header(h), "") << h;
}

TEST_F(JoinRoadTest, GoToCanvasSwitchesToTheDesignTabAndTheSelectSession) {
    MainWindowController window;
    window.onInit();
    window.onReady();
    // Starts from the material tab and its session, so that the switch back to tab 0 and to the
    // select tool can be observed.
    window.selectTab(1);
    ASSERT_TRUE(testutil::waitUntil([&] { return app->currentSessionType<MaterialLibraySession>(); }));
    EXPECT_EQ(join(QStringLiteral("mat-003"), true), 1);
    EXPECT_EQ(window.tabIndex.value(), 0);
    EXPECT_TRUE(testutil::waitUntil([&] { return app->currentSessionType<SelectToolSession>(); }));
    EXPECT_FALSE(home->showJoinSuccess.value()) << "no notice when going to the canvas";
    window.onClose();
}

TEST_F(JoinRoadTest, AnEmptyIdEndsAtOnceWithoutRequestOrRecord) {
    // onDone still runs once for an empty id, so a caller waiting for it is released.
    EXPECT_EQ(join(QString(), false), 1);
    EXPECT_FALSE(home->isJoining.value());
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QString::fromLatin1(kFailToAdd)));
    testutil::drainEvents();
    EXPECT_TRUE(requestsUnder(materialPath("/download")).empty());
    EXPECT_TRUE(requestsUnder(std::string(devcloud::kSoftware) + "/record").empty());
}

TEST_F(JoinRoadTest, UnparseableTextOrNothingReadableLeavesTheBoardUnchanged) {
    // Taken once before the loop: both files are measured against the same untouched board.
    const size_t before = provider().getLayers().size();
    for (const char* id : {devcloud::kFixtureNotSvg, devcloud::kFixtureNothingReadable}) {
        SCOPED_TRACE(id);
        join(QString::fromLatin1(id), false);
        testutil::drainEvents();
        EXPECT_EQ(provider().getLayers().size(), before);
        EXPECT_TRUE(provider().undoStack.empty());
        EXPECT_FALSE(home->showJoinSuccess.value()) << "no \"Added to canvas\"";
    }
}

TEST_F(JoinRoadTest, TwoQuickSuccessesEndTheNoticeWithTheFirstReset) {
    join(QStringLiteral("mat-004"), false);
    join(QStringLiteral("mat-005"), false);
    // Each success starts its own reset and does not cancel the earlier one. The first to fire
    // ends the notice, even though the second add came later.
    EXPECT_EQ(timers.pending(MaterialNewController::kJoinNoticeMs), 2);
    timers.fire(MaterialNewController::kJoinNoticeMs);
    EXPECT_FALSE(home->showJoinSuccess.value());
    timers.fire(MaterialNewController::kJoinNoticeMs);
    EXPECT_FALSE(home->showJoinSuccess.value());
}

TEST_F(JoinRoadTest, TheAllMaterialsControllerShowsTheHomeNotice) {
    // Built with the home controller, whose notice it uses: the add runs here, but showJoinSuccess
    // is raised and reset on home.
    auto* all = new MaterialNewAllController(home);
    all->timer = timers.source();
    int done = 0;
    all->joinDraw(QStringLiteral("mat-006"), [&] { ++done; }, false);
    ASSERT_TRUE(testutil::waitUntil([&] { return done > 0; }));
    EXPECT_FALSE(all->isJoining.value());
    EXPECT_TRUE(home->showJoinSuccess.value());
    timers.fire(MaterialNewController::kJoinNoticeMs);
    EXPECT_FALSE(home->showJoinSuccess.value());
}

}  // namespace
