// The write commands of the two calibrations and the calibration cut task, as sent.
#include "maintenance_fixture.h"

namespace {

// One set of stored offsets and table values with the exact command text they must give.
struct CmvCase {
    const char* name;
    double x, y, z;
    QList<double> values;  // A, B, C, D
    const char* expected;
};

class PrintOffsetCommand : public ::testing::TestWithParam<CmvCase> {};

// The table values are steps of 0.2: C is added to the x offset and A to the y offset, while B and
// D have no effect. With x = 0.1 and C = 1 the first field is 0.1 + 0.2, written in full as
// 0.30000000000000004.
TEST_P(PrintOffsetCommand, WritesTheFiveFields) {
    const CmvCase& t = GetParam();
    // Both compensations are zero in every case and appear as a bare 0, while a zero offset is
    // written 0.0.
    const QHash<QString, double> offsets = {{"x_offset", t.x}, {"x_compens", 0.0}, {"y_offset", t.y},
                                            {"y_compens", 0.0}, {"z_offset", t.z}};
    EXPECT_EQ(CalibrationController::printOffsetCommand(offsets, t.values).toStdString(), t.expected);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cmv, PrintOffsetCommand,
    ::testing::Values(CmvCase{"nothingRead", 0, 0, 0, {0, 0, 0, 0}, "$CMV 0.0,0,0.0,0,0.0"},
                      CmvCase{"cAddsAFifthToX", 0.1, 0, 0, {0, 0, 1, 0}, "$CMV 0.30000000000000004,0,0.0,0,0.0"},
                      CmvCase{"cBringsXBackToZero", -0.2, 0, 0, {0, 0, 1, 0}, "$CMV 0.0,0,0.0,0,0.0"},
                      CmvCase{"aFiveAddsOneToY", 0, 0.5, 0, {5, 0, 0, 0}, "$CMV 0.0,0,1.5,0,0.0"},
                      CmvCase{"bAndDChangeNothing", 0.3, -0.4, 0.12, {0, 7, 0, -3}, "$CMV 0.3,0,-0.4,0,0.12"},
                      CmvCase{"negativeSteps", 0, 0, 0, {-10, 0, -10, 0}, "$CMV -2.0,0,-2.0,0,0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CzvCase {
    const char* name;
    double value, z;
    const char* expected;
};

class PressureOffsetCommand : public ::testing::TestWithParam<CzvCase> {};

// Each table step adds 0.12 to z: one step over 0.1 gives 0.22, and five steps from zero give 0.6.
// The map holds z_offset alone, so the command has to work without the x and y entries.
TEST_P(PressureOffsetCommand, AddsTheTableStepToZ) {
    const CzvCase& t = GetParam();
    const QHash<QString, double> offsets = {{"z_offset", t.z}};
    EXPECT_EQ(CalibrationController::pressureOffsetCommand(offsets, t.value).toStdString(), t.expected);
}

INSTANTIATE_TEST_SUITE_P(Czv, PressureOffsetCommand,
                         ::testing::Values(CzvCase{"zeroKeepsZ", 0, 0.0, "$CZV 0.0"},
                                           CzvCase{"lowestStep", -5, 0.0, "$CZV -0.6"},
                                           CzvCase{"threeOverZ", 3, 0.1, "$CZV 0.45999999999999996"},
                                           CzvCase{"oneOverZ", 1, 0.1, "$CZV 0.22"},
                                           CzvCase{"highestStep", 5, 0.0, "$CZV 0.6"}),
                         [](const auto& info) { return std::string(info.param.name); });

class CalibrationWrites : public MaintenanceFixture {};

TEST_F(CalibrationWrites, TheWriteGoesToTheChosenMachineAndAwaitsItsReply) {
    addMachine("usb-1", "SN0001");
    CalibrationController& c = makeController();
    choose(c, CalibrationType::print);
    c.offsetMap["x_offset"] = 0.1;
    // The values are A to D: C = 1 turns x into 0.1 + 0.2, and A = 2 turns y into 0 + 0.4. The
    // nines stand in the places that must not matter.
    c.calibrationPrintSet({2, 9, 1, 9});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["mid"], "usb-1");
    EXPECT_EQ(sent[0]["subject"], "Ctrl.Action.RunCmd");
    EXPECT_EQ(sent[0]["content"]["device_id"], "usb-1");
    EXPECT_EQ(sent[0]["content"]["gcommand"], "$CMV 0.30000000000000004,0,0.4,0,0.0");
    // No reply has been injected, so the controller still counts the write as under way.
    EXPECT_TRUE(c.isSetting);
}

// The calibration cut task, from the template with the pattern and the page, by controller kind.
class CutTaskText : public MaintenanceFixture {
protected:
    // Builds the whole message as text rather than as JSON, so key order and number spelling are
    // compared too. The svg part comes from dump(), which already adds the quotes and escapes, and
    // the origin is passed as text to keep 2 apart from 2.0.
    std::string expected(const std::string& id, const std::string& origin) {
        const std::string svg = Json(asset(":/assets/svg/deviceCalibration.svg").toStdString()).dump();
        return R"({"mid":")" + id + R"(","subject":"Ctrl.Task.RunSvg","content":{"device_id":")" + id +
               R"(","jobname":"task_0.33603693853915395","svg":)" + svg +
               R"(,"pressure":"600","speed":"9","channel":"2","jobid":"777854715664089982","job_model":"0",)"
               R"("dimensions":[595.3,841.9],"origin_offset":)" + origin +
               R"(,"repeat":"1","tolerance":"0.1","close_comps":"2","tip_comps":"0.8","mode":"0","flip_x":false,"flip_y":false}})";
    }
    // Starts the print calibration cut on the newest machine and answers its marks with `marks`.
    std::string cutAfterMarks(const std::string& id, const std::string& marks) {
        CalibrationController& c = makeController();
        choose(c, CalibrationType::print);
        // Cutting takes two steps: the call only asks the machine to seek its marks, and the cut
        // task goes out once the matching result arrives.
        c.calibrationPrintCutting();
        EXPECT_EQ(lastSubject(), "Ctrl.Action.SeekMark");
        // The marks are spliced in as raw JSON, which lets a test choose between whole and decimal
        // numbers.
        inject(Json::parse(R"({"mid":"e","subject":"Event.Dev.ActionResult","content":{"active":"SeekMark","status":true,"device_id":")" +
                           id + R"(",)" + marks + "}}"));
        EXPECT_EQ(lastSubject(), "Ctrl.Task.RunSvg");
        return sentText.empty() ? std::string() : sentText.back();
    }
    std::string lastSubject() const { return sent.empty() ? std::string() : sent.back().value("subject", std::string()); }
};

// The marks at 10, 10 leave no trace in the origin, which is a constant for this kind.
TEST_F(CutTaskText, AnSMachineCutsFromItsFixedOrigin) {
    addMachine("usb-1", "SN0001", "S");
    EXPECT_EQ(cutAfterMarks("usb-1", R"("x":10.0,"y":10.0,"a":0.0,"xr":300.0,"yr":300.0)"),
              expected("usb-1", "[-12,-13,0,1,1]"));
}

// Numbers keep the form in which they came: y stays 2 and a stays 0.0, so the values must not all
// be turned into doubles on the way.
TEST_F(CutTaskText, AGMachineCutsFromTheMarksAsReceived) {
    addMachine("usb-2", "SN0002", "G");
    EXPECT_EQ(cutAfterMarks("usb-2", R"("x":3.5,"y":2,"a":0.0,"xr":300.0,"yr":300)"),
              expected("usb-2", "[3.5,2,0.0,300.0,300]"));
}

// The marks are the same as for the G machine, so the different origin can only come from the
// controller kind.
TEST_F(CutTaskText, AnotherControllerKeepsTheTemplateOrigin) {
    addMachine("usb-3", "SN0003", "Q");
    EXPECT_EQ(cutAfterMarks("usb-3", R"("x":3.5,"y":2,"a":0.0,"xr":300.0,"yr":300)"),
              expected("usb-3", "[0,0,0,1,1]"));
}

}  // namespace
