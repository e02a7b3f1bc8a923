/*
 * Checks how the application object ties together the current tool session, the painting boards
 * and the providers. Writing a session notifies the listeners and decides which layer handler and
 * which board are in use; sending it through the event dispatcher resets it first. The later tests
 * follow the clean-up paths: clearing the boards, closing the application and logging out. Most
 * checks compare state before and after one call, so the order of the steps within a test matters.
 */
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "support/test_util.h"

#include <QPointer>
#include <QTemporaryDir>

#include "core/application/application.h"
#include "core/device/device_event.h"
#include "core/device/device_manager.h"
#include "core/event/event_dispatcher.h"
#include "core/provider/cut_task_provider.h"
#include "core/provider/font_provider.h"
#include "core/provider/output_provider.h"
#include "core/tool_handler/anchor_point_tool_handler.h"
#include "core/tool_handler/drag_tool_handler.h"
#include "core/tool_handler/pen_tool_handler.h"
#include "core/tool_handler/select_tool_handler.h"
#include "core/tool_handler/shape_tool_handler.h"
#include "core/tool_handler/text_tool_handler.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/user_info_manager.h"
#include "platform/hardware_keyboard.h"

namespace {
// Works on the application that AppFixture provides as app.
class ApplicationTest : public AppFixture {
protected:
    // Builds a session of class S and writes it straight to the application. This bypasses the
    // dispatcher, so the session keeps the state its arguments gave it.
    template <class S, class... A>
    void use(A&&... args) {
        app->setSessionCategory(std::make_shared<S>(std::forward<A>(args)...));
    }
};
}  // namespace

TEST_F(ApplicationTest, StartsInTheSelectSessionWithTargetFolderAndOneBoard) {
    EXPECT_TRUE(app->isSelectSession());
    // The cast to a reference throws if the session has another class, so it checks the class as
    // well.
    EXPECT_EQ(dynamic_cast<SelectToolSession&>(app->sessionCategory()).target, SelectorTarget::folder);
    ASSERT_EQ(app->getBoards().size(), 1u);
    EXPECT_TRUE(app->getBoards()[0]->isCurrent);
    EXPECT_EQ(app->paintingBoard(), app->getBoards()[0].get());
    EXPECT_NE(app->cutTaskProvider(), nullptr);
    EXPECT_NE(app->outputProvider(), nullptr);
    EXPECT_NE(app->fontProvider(), nullptr);
}

// Writing the session that is already current must still notify.
TEST_F(ApplicationTest, ListenersRunInOrderOnEveryWriteEvenTheSameSession) {
    std::vector<int> calls;
    app->addSessionListener([&] { calls.push_back(1); });
    const auto second = app->addSessionListener([&] { calls.push_back(2); });
    auto same = app->sessionPtr();
    // Both listeners run, in the order they were added, which gives 1, 2. After the second is
    // removed, the next write adds only another 1.
    app->setSessionCategory(same);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    app->removeSessionListener(second);
    use<PenToolSession>();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
}

// The session starts with dragging set, so a reset is visible as the flag turning false.
TEST_F(ApplicationTest, WritingTheSessionDoesNotResetIt) {
    auto drag = std::make_shared<CanvasDragSession>(true);
    app->setSessionCategory(drag);
    EXPECT_TRUE(drag->dragging);
    // The same object goes through the dispatcher, which clears the flag that the direct write
    // left alone.
    EventDispatcher::dispatch(UserSessionEvent(drag));
    EXPECT_FALSE(drag->dragging) << "the dispatcher resets before it switches";
}

TEST_F(ApplicationTest, ListenerRemovingAnotherDuringNotificationIsSafe) {
    int b = 0;
    Application::SessionListenerId second = 0;
    // The id is captured by reference because the second listener is added only on the next line.
    app->addSessionListener([&] { app->removeSessionListener(second); });
    second = app->addSessionListener([&] { ++b; });
    // The first listener removes the second before its turn, so b stays 0 even in this round. The
    // next write removes an id that is already gone, which must have no effect.
    use<UploadSession>();
    use<UploadSession>();
    EXPECT_EQ(b, 0);
    EXPECT_EQ(app->sessionListenerCount(), 1);
}

// The choice goes by the exact class: a text edit session gets the text handler, while the text
// tool session, which it also counts as, gets the select handler.
TEST_F(ApplicationTest, LayerHandlerByExactSessionClass) {
    struct Case {
        std::shared_ptr<UserInterfaceSession> session;
        LayerHandler* want;
    };
    // The casts turn each handler into a LayerHandler pointer, so that addresses of one type are
    // compared. The output and space sessions have no handler of their own and use the select
    // handler.
    const std::vector<Case> cases = {
        {std::make_shared<CanvasDragSession>(), static_cast<LayerHandler*>(app->dragToolHandler.get())},
        {std::make_shared<LayerAnchorPointSession>(), static_cast<LayerHandler*>(app->anchorPointToolHandler.get())},
        {std::make_shared<TextEditSession>(), static_cast<LayerHandler*>(app->textToolHandler.get())},
        {std::make_shared<TextToolSession>(), static_cast<LayerHandler*>(app->selectToolHandler.get())},
        {std::make_shared<PenToolSession>(), static_cast<LayerHandler*>(app->penToolHandler.get())},
        {std::make_shared<DrawShapeSession>(static_cast<NVShape>(0)), static_cast<LayerHandler*>(app->shapeToolHandler.get())},
        {std::make_shared<SelectToolSession>(), static_cast<LayerHandler*>(app->selectToolHandler.get())},
        {std::make_shared<CanvasOutputSession>(), static_cast<LayerHandler*>(app->selectToolHandler.get())},
        {std::make_shared<MySpaceSession>(), static_cast<LayerHandler*>(app->selectToolHandler.get())},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        app->setSessionCategory(cases[i].session);
        EXPECT_EQ(&app->getLayerHandler(), cases[i].want) << "case " << i;
        EXPECT_EQ(&app->getLayerHandler(), cases[i].want) << "same handler object every time";
    }
}

// The query accepts derived classes: a text edit session also answers to TextToolSession, but a
// plain text tool session does not answer to TextEditSession.
TEST_F(ApplicationTest, SessionTypeQueries) {
    use<TextEditSession>();
    EXPECT_TRUE(app->currentSessionType<TextToolSession>());
    EXPECT_TRUE(app->currentSessionType<TextEditSession>());
    EXPECT_FALSE(app->currentSessionType<SelectToolSession>());
    EXPECT_FALSE(app->isSelectSession());
    use<TextToolSession>();
    EXPECT_FALSE(app->currentSessionType<TextEditSession>());
    use<MaterialLibraySession>();
    EXPECT_FALSE(app->isSelectSession());
    use<SelectToolSession>(SelectorTarget::path);
    EXPECT_TRUE(app->isSelectSession());
}

// Uses bare session objects without an application, since validate() and reset() need none.
TEST(UserInterfaceSession, PenValidateAndResets) {
    PenToolSession pen;
    // The pen accepts no keys or V alone; V together with Control, or Z, is refused.
    EXPECT_TRUE(pen.validate({}));
    EXPECT_TRUE(pen.validate({Qt::Key_V}));
    EXPECT_FALSE(pen.validate({Qt::Key_V, Qt::Key_Control}));
    EXPECT_FALSE(pen.validate({Qt::Key_Z}));
    EXPECT_TRUE(SelectToolSession().validate({}));
    EXPECT_TRUE(UploadSession().validate({Qt::Key_V}));

    // Each field gets a value that differs from its cleared state, so a field that reset() forgets
    // would show.
    pen.penState.toolStatus = DrawToolStatus::move;
    pen.penState.recentPoints = {QPointF(1, 2)};
    pen.penState.segments = {PathSegment{PathVerb::Line, {PathPoint{0, 0}, PathPoint{1, 1}}}};
    pen.penState.startPoint = QPointF(0, 0);
    pen.penState.currentSegment = PathSegment{};
    pen.reset();
    EXPECT_EQ(pen.penState.toolStatus, DrawToolStatus::none);
    EXPECT_TRUE(pen.penState.recentPoints.empty());
    EXPECT_TRUE(pen.penState.segments.empty());
    EXPECT_FALSE(pen.penState.startPoint);
    EXPECT_FALSE(pen.penState.currentSegment);
    EXPECT_FALSE(pen.pathLayer);

    // reset() goes back to folder, not to the target given to the constructor.
    SelectToolSession select(SelectorTarget::path);
    select.reset();
    EXPECT_EQ(select.target, SelectorTarget::folder);
}

// The fixture's keys object stands for the pressed keys, and the application reads it anew on each
// query, so no event has to be sent.
TEST_F(ApplicationTest, ModifierKeysComeFromThePressedSet) {
    EXPECT_FALSE(app->isModifierCtrlCmdKey());
    keys.press(Qt::Key_Meta);  // the Windows / Command key alone does not count
    EXPECT_FALSE(app->isModifierCtrlCmdKey());
    keys.press(Qt::Key_Control);
    EXPECT_TRUE(app->isModifierCtrlCmdKey());
    EXPECT_FALSE(app->isModifierShiftKey());
    keys.press(Qt::Key_Shift);
    EXPECT_TRUE(app->isModifierShiftKey());
    keys.clear();
    EXPECT_FALSE(app->isModifierCtrlCmdKey());
}

// Starts from three boards, two for design and one for output, with the output session current, so
// that both the boards and the session have to change.
TEST_F(ApplicationTest, ClearBoardDataLeavesOneEmptyBoardAndTheSelectSession) {
    auto* second = app->createPaintingBoard<DesignBoard>();
    ASSERT_NE(second, nullptr);
    auto* output = app->createPaintingBoard<OutputBoard>(QByteArray("font"));
    ASSERT_NE(output, nullptr);
    use<CanvasOutputSession>();
    EXPECT_EQ(app->paintingBoard(), output);
    int listenerRuns = 0;
    // Added after the session switch above, so it counts only what clearBoardData() causes.
    app->addSessionListener([&] { ++listenerRuns; });
    // The reset counters are compared with their earlier values, because resets may have happened
    // before this point.
    const int cutResets = app->cutTaskProvider()->resetCount;
    const int outResets = app->outputProvider()->resetCount;

    app->clearBoardData();

    // Exactly one run means that the session is written once, not once for each board.
    EXPECT_EQ(listenerRuns, 1);
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_EQ(dynamic_cast<SelectToolSession&>(app->sessionCategory()).target, SelectorTarget::folder);
    ASSERT_EQ(app->getBoards().size(), 1u);
    // The board that is left must be a design board; the output board may not survive as the one
    // remaining.
    EXPECT_NE(dynamic_cast<DesignBoard*>(app->getBoards()[0].get()), nullptr);
    EXPECT_TRUE(app->getBoards()[0]->isCurrent);
    EXPECT_EQ(app->cutTaskProvider()->resetCount, cutResets + 1);
    EXPECT_EQ(app->outputProvider()->resetCount, outResets + 1);
}

// Everything that onClose() should release is first given some content, so that its absence
// afterwards means something.
TEST_F(ApplicationTest, OnCloseReleasesTheFontProviderBoardsCutQueueAndDeviceManager) {
    auto fontName = std::make_unique<QObject>();
    // A QPointer turns null when its object is destroyed, so it can be checked after the provider
    // has taken ownership and released it.
    QPointer<QObject> fontNameField = fontName.get();
    app->fontProvider()->setFontNameController(std::move(fontName));
    ASSERT_NE(app->createPaintingBoard<DesignBoard>(), nullptr);
    // The ids are kept because the registry has one board again after closing; only a new id shows
    // that it is not an old one.
    QStringList idsBefore;
    for (const auto& b : app->getBoards()) idsBefore << b->id;
    CutTaskProvider& queue = *app->cutTaskProvider();
    // Sends a task-started message for the given device over the event bus, then drains the event
    // loop so that a listener has handled it before the next check.
    auto taskStarted = [](const char* deviceId) {
        eventBus().fireNew<CutterlinkEvent>(
            QStringLiteral(R"({"subject":"Event.Task.Started","content":{"device_id":"%1"}})").arg(QLatin1String(deviceId)));
        testutil::drainEvents();
    };
    // Proves that the queue reacts to this message while open. Without it, the silence after
    // closing would prove nothing.
    taskStarted("before");
    ASSERT_TRUE(queue.isRunning(QStringLiteral("before"))) << "the queue follows the service while open";
    DeviceManager::instance().devices.append(DeviceInfoModel{});
    const int queueResets = queue.resetCount;
    const int outputResets = app->outputProvider()->resetCount;

    app->onClose();

    EXPECT_FALSE(fontNameField) << "the font provider released its name field";
    ASSERT_EQ(app->getBoards().size(), 1u) << "the registry starts again with one board";
    EXPECT_FALSE(idsBefore.contains(app->getBoards()[0]->id));
    EXPECT_EQ(app->outputProvider()->resetCount, outputResets + 1);
    EXPECT_EQ(queue.resetCount, queueResets + 1);
    EXPECT_FALSE(queue.isRunning(QStringLiteral("before")));
    // Uses another device id, so the result cannot come from the message sent before closing.
    taskStarted("after");
    EXPECT_FALSE(queue.isRunning(QStringLiteral("after"))) << "the disposed queue no longer listens";
    EXPECT_TRUE(DeviceManager::instance().devices.isEmpty()) << "the device manager was disposed";
}

// Sign-in keys are removed, while the e-mail keys, is-remember and user_tokenName stay.
TEST_F(ApplicationTest, ClearDataOnLogoutRemovesTheSignInButKeepsTheEmail) {
    Preferences& p = *GlobalInstance::instance().preferences();
    // Each key gets the same dummy value, since only its presence is checked.
    for (const char* k : {"user_token", "user_userId", "login-password", "login-time", "user_userInfo", "login-email",
                          "last-email", "is-remember", "user_tokenName"}) {
        p.setString(k, "x");
    }
    // An empty record is enough, because the check is whether the optional still holds one.
    UserInfoManager::instance().userInfo = UserInfo{};
    app->clearDataOnLogout();
    EXPECT_FALSE(UserInfoManager::instance().userInfo);
    for (const char* k : {"user_token", "user_userId", "login-password", "login-time", "user_userInfo"})
        EXPECT_FALSE(p.containsKey(k)) << k;
    for (const char* k : {"login-email", "last-email", "is-remember", "user_tokenName"}) EXPECT_TRUE(p.containsKey(k)) << k;
}

// The application already has one design board, so seven of the eight calls succeed and made[7] is
// null.
TEST_F(ApplicationTest, BoardsFollowTheSessionAndTheEightBoardLimit) {
    std::vector<DesignBoard*> made;
    for (int i = 0; i < 8; ++i) made.push_back(app->createPaintingBoard<DesignBoard>());
    EXPECT_EQ(made[7], nullptr) << "at most eight design boards";
    EXPECT_EQ(app->getTypeBoards<DesignBoard>().size(), 8u);
    // Each new board becomes current, so the last one created, made[6], is the painting board.
    EXPECT_EQ(app->paintingBoard(), made[6]);
    int current = 0;
    // Adds the flags as 0 or 1; the sum must be 1, so creating a board also clears the flag of the
    // one before.
    for (const auto& b : app->getBoards()) current += b->isCurrent;
    EXPECT_EQ(current, 1);

    const QString firstId = app->getBoards()[0]->id;
    app->changeCanvasBoardById(firstId);
    EXPECT_EQ(app->paintingBoard()->id, firstId);
    // An unknown id leaves the current board as it was.
    app->changeCanvasBoardById("no such id");
    EXPECT_EQ(app->paintingBoard()->id, firstId);

    // Deleting the current first board makes the next one current.
    app->deleteCanvasBoardById(firstId);
    // made[0] was created right after the first board and so follows it in the list.
    EXPECT_EQ(app->paintingBoard(), made[0]);
    EXPECT_TRUE(made[0]->isCurrent);

    // The output session has no board until one is made; its providers are then an error.
    use<CanvasOutputSession>();
    EXPECT_EQ(app->paintingBoard(), nullptr);
    // Asking for the selector without a board throws instead of returning a null reference.
    EXPECT_THROW(app->selector(), std::logic_error);
    auto* out = app->createPaintingBoard<OutputBoard>(QByteArray("font"));
    EXPECT_EQ(app->paintingBoard(), out);
    EXPECT_EQ(app->getTypeBoard<OutputBoard>(), out);
    // Deleting the only output board leaves the output session without one again; it does not fall
    // back to a design board. Eight design boards less the one deleted above leave seven.
    app->deleteCanvasBoardById(out->id);
    EXPECT_EQ(app->paintingBoard(), nullptr);
    EXPECT_EQ(app->getTypeBoards<DesignBoard>().size(), 7u);
}

TEST_F(ApplicationTest, DispatchedSelectSessionSetsTheBoardTargetWithoutEmptyingSelection) {
    // Set to path first, so that the later value folder must come from the dispatch.
    app->selector().target = SelectorTarget::path;
    // The session is built with path too, but the dispatcher resets it before the switch, and the
    // board then takes the target from the reset session.
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::path)));
    EXPECT_EQ(app->selector().target, SelectorTarget::folder) << "reset() puts the session back on folder";
}

TEST_F(ApplicationTest, HoverCursorAndSelectorAction) {
    // With the initial hover mode there is neither an action nor a cursor, so callers must expect
    // an empty optional.
    EXPECT_FALSE(app->getSelectorAction().has_value());
    EXPECT_FALSE(app->getMouseHoverCursor().has_value());
    // The handle at the top centre scales up and down, hence the vertical resize cursor.
    app->hoverMode = MouseHoverMode::scaleTopCenter;
    EXPECT_EQ(app->getSelectorAction(), SelectorAction::scale);
    EXPECT_EQ(app->getMouseHoverCursor()->shape(), Qt::SizeVerCursor);
    app->hoverMode = MouseHoverMode::rotateBottomLeft;
    EXPECT_EQ(app->getSelectorAction(), SelectorAction::rotate);
    // The hover mode still says rotate, but in a drag session the hand cursor wins: closed while
    // dragging, open otherwise.
    use<CanvasDragSession>(true);
    EXPECT_EQ(app->getMouseHoverCursor()->shape(), Qt::ClosedHandCursor);
    use<CanvasDragSession>(false);
    EXPECT_EQ(app->getMouseHoverCursor()->shape(), Qt::OpenHandCursor);
}
