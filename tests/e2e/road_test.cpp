// The main road end to end: from the start of the application to a design cut on a simulated
// machine and back to a second start, driven only through the widgets.
#include "road_fixture.h"

namespace {

class MainRoad : public RoadTest {
protected:
    // Start, sign in, design, MAKE: the part every road shares.
    void designAndMake() {
        ASSERT_NO_FATAL_FAILURE(startApp());
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(drawRectangleAndEllipse());
        ASSERT_NO_FATAL_FAILURE(addAndEditText());
        ASSERT_NO_FATAL_FAILURE(dropSvg());
        ASSERT_NO_FATAL_FAILURE(weldRectangleAndEllipse());
        ASSERT_NO_FATAL_FAILURE(undoAndRedo());
        ASSERT_NO_FATAL_FAILURE(recolourText());
        ASSERT_NO_FATAL_FAILURE(groupTwoLayers());
        ASSERT_NO_FATAL_FAILURE(changeUnit());
        ASSERT_NO_FATAL_FAILURE(pressMake());
    }
};

TEST_F(MainRoad, usbMachineCutsTheDesignAndTheNextStartKeepsTheSession) {
    ASSERT_NO_FATAL_FAILURE(designAndMake());
    ASSERT_NO_FATAL_FAILURE(connectMachine(ConnectMode::usb));
    ASSERT_NO_FATAL_FAILURE(addGroupsToTask());
    ASSERT_NO_FATAL_FAILURE(runTaskToCompletion());
    ASSERT_NO_FATAL_FAILURE(checkJobFile());
    ASSERT_NO_FATAL_FAILURE(changeLanguage());
    ASSERT_NO_FATAL_FAILURE(quitWithConfirmation());
    ASSERT_NO_FATAL_FAILURE(restartKeepsSignInUnitAndLanguage());
}

TEST_F(MainRoad, bluetoothMachineCutsTheDesign) {
    ASSERT_NO_FATAL_FAILURE(designAndMake());
    ASSERT_NO_FATAL_FAILURE(connectMachine(ConnectMode::bluetooth));
    ASSERT_NO_FATAL_FAILURE(addGroupsToTask());
    ASSERT_NO_FATAL_FAILURE(runTaskToCompletion());
    ASSERT_NO_FATAL_FAILURE(checkJobFile());
}

TEST_F(MainRoad, runningTaskPausesResumesAndStops) {
    ASSERT_NO_FATAL_FAILURE(designAndMake());
    ASSERT_NO_FATAL_FAILURE(connectMachine(ConnectMode::usb));
    ASSERT_NO_FATAL_FAILURE(addGroupsToTask());
    ASSERT_NO_FATAL_FAILURE(pauseResumeAndStop());
}

// The second start of the first road, run by that road in a process of its own.
class RestartedRoad : public RoadTest {};

TEST_F(RestartedRoad, DISABLED_keepsTheSession) {
    if (qEnvironmentVariableIsEmpty("E2E_ROOT")) GTEST_SKIP() << "started by the USB road";
    ASSERT_NO_FATAL_FAILURE(startAgain());
}

}  // namespace
