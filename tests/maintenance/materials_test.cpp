// The materials of the pressure test, from the local cloud stand-in.
#include "maintenance_fixture.h"

namespace {

// The tests count and read the requests that reached the local server, as well as the controller's
// state, because a list taken from the cache shows itself only by a missing request.
class CalibrationMaterials : public MaintenanceFixture {
protected:
    std::vector<devcloud::Request> relationshipQueries() const {
        return server.requestsTo("/software_v2/materials/device/relationship");
    }
    std::string path(const char* tail) const { return std::string("/software_v2") + tail; }
};

TEST_F(CalibrationMaterials, TheQueryNamesNorvelAndOrdinaryCuttingInItsOrder) {
    addMachine("usb-1", "SN0001");
    CalibrationController& c = makeController();
    c.calibrationType = CalibrationType::pressure;
    c.getMaterialInfo();
    // Both ids travel in the material query, so they must have arrived before the machine is
    // confirmed.
    ASSERT_TRUE(testutil::waitUntil([&] { return !c.materialParam("brandId").isEmpty() && !c.materialParam("modeId").isEmpty(); }));
    c.machineConnectSure();
    // The flag goes up within the call itself, so the wait below cannot pass before the request
    // has begun.
    EXPECT_TRUE(c.materialLoading);
    ASSERT_TRUE(testutil::waitUntil([&] { return !c.materialLoading; }));
    const auto queries = relationshipQueries();
    ASSERT_EQ(queries.size(), 1u);
    // Comparing the whole string also pins the order of the parameters.
    EXPECT_EQ(queries[0].queryText,
              "consumableType=1&deviceModel=K310&modeId=1714532454435000322&brandId=1710840261396553729");
    ASSERT_EQ(c.materialTypeList.size(), 3);
    EXPECT_EQ(c.materialItem.materialName, QStringLiteral("HEAT_TRANSFER_VINYL"));
    EXPECT_TRUE(c.materialTypeMap.contains("K310"));
}

// The list loaded for the V9 machine is stored under K310, the model code its request carries.
// Going to the K310 machine therefore finds it in the cache, while going back to V9 finds nothing
// under V9 and loads again: two requests for three choices.
TEST_F(CalibrationMaterials, TheListIsCachedUnderTheRequestsModelCode) {
    addMachine("usb-1", "SN0001", "S", true, false, "K310");
    addMachine("usb-2", "SN0002", "S", true, false, "V9");
    CalibrationController& c = makeController();
    c.calibrationType = CalibrationType::pressure;
    c.getMaterialInfo();
    ASSERT_TRUE(testutil::waitUntil([&] { return !c.materialParam("brandId").isEmpty() && !c.materialParam("modeId").isEmpty(); }));
    c.machineConnectSure();  // the V9 machine, newest: loads
    ASSERT_TRUE(testutil::waitUntil([&] { return !c.materialLoading; }));
    // machineChange() takes the displayed name, so the test renders it from the list entry; index
    // 1 is the machine added first.
    c.machineChange(CalibrationController::machineNameRender(c.machineList[1]));  // K310: cached
    EXPECT_FALSE(c.materialLoading);
    c.machineChange(CalibrationController::machineNameRender(c.machineList[0]));  // V9: loads again
    EXPECT_TRUE(c.materialLoading);
    ASSERT_TRUE(testutil::waitUntil([&] { return !c.materialLoading; }));
    EXPECT_EQ(relationshipQueries().size(), 2u);
}

TEST_F(CalibrationMaterials, FailedOrRefusedRequestsChangeNothing) {
    addMachine("usb-1", "SN0001");
    // The three rows fail in different places: the HTTP status, the code inside a 200 answer, and
    // an accepted answer with an empty list. In each case loading must end and leave list, item
    // and cache as they were.
    for (const devcloud::Fault& f :
         {devcloud::Fault{"GET", path("/materials/device/relationship"), 500, "", 0, 1, -1},
          devcloud::Fault{"GET", path("/materials/device/relationship"), 200, R"({"code":"500","message":"no","data":[]})", 0, 1, -1},
          devcloud::Fault{"GET", path("/materials/device/relationship"), 200, R"({"code":"200","message":"ok","data":[]})", 0, 1, -1}}) {
        server.addFault(f);
        CalibrationController& c = makeController();
        c.calibrationType = CalibrationType::pressure;
        c.machineConnectSure();
        ASSERT_TRUE(testutil::waitUntil([&] { return !c.materialLoading; }));
        EXPECT_TRUE(c.materialTypeList.isEmpty());
        // The id is optional, so this asks for an id that is present but empty, not for a missing
        // one.
        EXPECT_EQ(c.materialItem.id, QString());
        EXPECT_TRUE(c.materialTypeMap.isEmpty());
        // Each round needs a new controller, so that its empty lists come from this round's fault.
        // The null pointer keeps TearDown() from deleting the last one again.
        ControllerRegistry::instance().remove<CalibrationController>();
        delete controller;
        controller = nullptr;
    }
}

// One request fails by its HTTP status and the other by the code in its body; both must leave the
// lists and the query parameters empty.
TEST_F(CalibrationMaterials, RefusedBrandAndModeRequestsLeaveTheQueryEmpty) {
    server.addFault({"GET", path("/materials/brands"), 500, "", 0, 1, -1});
    server.addFault({"GET", path("/materials/pattern"), 200, R"({"code":"401","message":"no"})", 0, 1, -1});
    CalibrationController& c = makeController();
    c.getMaterialInfo();
    // A refused request changes nothing in the controller that could be waited for, so the test
    // waits for the server to have seen both requests.
    ASSERT_TRUE(testutil::waitUntil([&] {
        return server.requestsTo(path("/materials/brands")).size() == 1 && server.requestsTo(path("/materials/pattern")).size() == 1;
    }));
    // A request seen by the server may not have been answered to the controller yet, so pending
    // events run before the checks.
    testutil::drainEvents();
    EXPECT_TRUE(c.brandList.isEmpty());
    EXPECT_TRUE(c.patternList.isEmpty());
    EXPECT_EQ(c.materialParam("brandId"), QString());
    EXPECT_EQ(c.materialParam("modeId"), QString());
}

}  // namespace
