/*
 * Checks the zoom and nudge arithmetic in EventUtils, which turns board bounds and an action into
 * an event carrying a matrix. Most tests pass in bounds of a known zoom ratio and read the
 * resulting factor back out of the matrix. The last one leaves the bounds out, so that they come
 * from the registered Application; it sets up the preferences before creating that application and
 * clears both global instances at the end.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/layer_operation_event.h"
#include "core/utils/event_utils.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"

namespace {
// The board layer at a zoom ratio: its width is ratio x 10808.
QRectF boardAt(double ratio) { return QRectF(-300, 40, ratio * 10808, ratio * 10808); }

// The matrix is the identity but for equal x and y scale entries; answers that factor.
double xyFactor(const Matrix4& m) {
    // Works on a copy with the two scale entries put back to 1; if anything else was set, such as
    // a translation, the copy is no identity and the check fails.
    Matrix4 rest = m;
    rest.set(0, 0, 1);
    rest.set(1, 1, 1);
    // EXPECT is used because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(rest.isIdentity()) << "only the x and y scale entries are set";
    EXPECT_DOUBLE_EQ(m.at(0, 0), m.at(1, 1));
    return m.at(0, 0);
}
}  // namespace

TEST(EventUtils, ZoomStepsAreClampedToTheZoomRange) {
    // The ratio falls on zoomIn and rises on zoomOut, by a positive delta, and is then held
    // between 0.25 and 5. For 4.9 zoomed out by 0.25 the sum 5.15 becomes 5; for 0.3 zoomed in,
    // 0.05 becomes 0.25.
    struct Case {
        double ratio;
        ZoomAction action;
        double delta;
        double newRatio;
    } cases[] = {
        {1, ZoomAction::zoomIn, 0.25, 0.75},
        {1, ZoomAction::zoomOut, 0.25, 1.25},
        {4.9, ZoomAction::zoomOut, 0.25, 5},     // ceiling
        {5, ZoomAction::zoomOut, 0.25, 5},       // at the ceiling: no change
        {0.25, ZoomAction::zoomIn, 0.25, 0.25},  // at the floor: no change
        {0.3, ZoomAction::zoomIn, 0.25, 0.25},   // floor
        {1, ZoomAction::zoomIn, 0.01, 0.99},     // one ctrl+wheel signal
        {1, ZoomAction::zoomOut, 0.01, 1.01},
        {0.5, ZoomAction::zoomOut, 0.25, 0.75},  // page setup towards 75 %
        {1.2, ZoomAction::zoomIn, std::abs(0.75 - 1.2), 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " action " << int(c.action) << " delta " << c.delta);
        const auto e = EventUtils::zoomByAction(boardAt(c.ratio), c.action, c.delta);
        EXPECT_EQ(e->action, c.action);
        ASSERT_TRUE(e->matrix.has_value());
        // The matrix is relative to the current zoom, so it holds the quotient and not the new
        // ratio: going from 0.5 to 0.75 gives 1.5.
        EXPECT_NEAR(xyFactor(*e->matrix), c.newRatio / c.ratio, 1e-12);
        EXPECT_NEAR(c.ratio * e->matrix->at(0, 0), c.newRatio, 1e-12);
    }
}

TEST(EventUtils, ZoomWithoutABoardLayerChangesNothing) {
    // No bounds and bounds of zero width both leave no usable ratio to divide by. The event still
    // carries a matrix, the identity, so a caller can apply it without a special case.
    for (const std::optional<QRectF>& bounds : {std::optional<QRectF>(), std::optional<QRectF>(QRectF(0, 0, 0, 10))}) {
        const auto e = EventUtils::zoomByAction(bounds, ZoomAction::zoomOut);
        ASSERT_TRUE(e->matrix.has_value());
        EXPECT_TRUE(e->matrix->isIdentity());
        EXPECT_TRUE(EventUtils::zoomByPercent(bounds)->transform.isIdentity());
    }
}

// The factor is 0.75 divided by the current ratio: 0.75 / 0.5 = 1.5, and 0.75 / 3 = 0.25.
TEST(EventUtils, ResetBringsTheZoomTo75Percent) {
    EXPECT_NEAR(xyFactor(EventUtils::zoomByPercent(boardAt(0.5))->transform), 1.5, 1e-12);
    EXPECT_NEAR(xyFactor(EventUtils::zoomByPercent(boardAt(1))->transform), 0.75, 1e-12);
    EXPECT_NEAR(xyFactor(EventUtils::zoomByPercent(boardAt(3))->transform), 0.25, 1e-12);
    // 8106 is exactly 0.75 x 10808, so the board is already at the target and the tolerance can be
    // 0.
    EXPECT_NEAR(xyFactor(EventUtils::zoomByPercent(QRectF(0, 0, 8106, 8106))->transform), 1, 0);
}

// The y axis points down, so up is a negative dy.
TEST(EventUtils, NudgeDirectionsAndSteps) {
    struct Case {
        TranslateAction action;
        double delta;
        double dx, dy;
    } cases[] = {
        {TranslateAction::up, 1, 0, -1},     {TranslateAction::down, 1, 0, 1},
        {TranslateAction::left, 1, -1, 0},   {TranslateAction::right, 1, 1, 0},
        {TranslateAction::left, 10, -10, 0},  // Shift+Arrow Left
        {TranslateAction::down, 10, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        const Matrix4 m = EventUtils::translateLayerAction(c.action, c.delta)->matrix;
        EXPECT_EQ(m, Matrix4::translation(c.dx, c.dy));
        double x = 0, y = 0;
        // Mapping a point confirms the direction in which the matrix acts: left by 10 takes (5, 7)
        // to (-5, 7).
        m.mapPoint(5, 7, &x, &y);
        EXPECT_DOUBLE_EQ(x, 5 + c.dx);
        EXPECT_DOUBLE_EQ(y, 7 + c.dy);
    }
    // Without a delta the step is 1.
    EXPECT_EQ(EventUtils::translateLayerAction(TranslateAction::right)->matrix, Matrix4::translation(1, 0));
}

TEST(EventUtils, CurrentBoardIsReadThroughTheApplication) {
    LoggerManager::instance().setConsoleEnabled(false);
    QTemporaryDir dir;
    GlobalInstance::instance().setPreferences(std::make_unique<Preferences>(dir.filePath("prefs.json")));
    // Removes any application left registered by an earlier test, so the case without one really
    // applies.
    Application::registerInstance(nullptr);
    EXPECT_FALSE(EventUtils::currentBoardLayerBounds().has_value()) << "no application";
    EXPECT_TRUE(EventUtils::zoomByPercent()->transform.isIdentity());

    QWidget context;
    Application::registerInstance(std::make_unique<Application>(&context));
    Application::instance()->onInit();
    ASSERT_NE(Application::instance()->paintingBoard(), nullptr);
    EXPECT_EQ(EventUtils::currentBoardLayerBounds(), Application::instance()->paintingBoard()->boardLayerBounds());
    Application::instance()->setSessionCategory(std::make_shared<CanvasOutputSession>());
    // A session without a board counts as having no bounds, so the zoom below falls back to the
    // identity.
    EXPECT_FALSE(EventUtils::currentBoardLayerBounds().has_value()) << "the output session has no board yet";
    EXPECT_TRUE(EventUtils::zoomByAction(ZoomAction::zoomIn)->matrix->isIdentity());
    // Unregistered while `context` and the preferences still exist, since the application was
    // created with a pointer to that widget.
    Application::registerInstance(nullptr);
    GlobalInstance::instance().setPreferences(nullptr);
}
