/*
 * Tests the registry that finds screen controllers by class and optional tag, using two small
 * controller classes and the one shared registry instance.
 */
#include <gtest/gtest.h>

#include "platform/screen_controller.h"

namespace {

class FirstController : public ScreenController {
public:
    int closes = 0;
    void onClose() override { ++closes; }
};
class SecondController : public ScreenController {};

class ControllerRegistryTest : public ::testing::Test {
protected:
    // The registry is shared by the tests and holds pointers to their local controllers, so it
    // must be emptied before the next test.
    void TearDown() override { ControllerRegistry::instance().clear(); }
    ControllerRegistry& registry = ControllerRegistry::instance();
};

// The same tag under another class finds nothing, so class and tag form the key together.
TEST_F(ControllerRegistryTest, FindsByTypeAndTagApart) {
    FirstController plain, tagged;
    SecondController other;
    registry.put(&plain);
    registry.put(&tagged, QStringLiteral("font_picker"));
    registry.put(&other);
    EXPECT_EQ(registry.find<FirstController>(), &plain);
    EXPECT_EQ(registry.find<FirstController>(QStringLiteral("font_picker")), &tagged);
    EXPECT_EQ(registry.find<SecondController>(), &other);
    EXPECT_EQ(registry.find<SecondController>(QStringLiteral("font_picker")), nullptr);
}

// Replacing a controller does not close it: a stays at 0, and only b, which is registered at
// removal, gets onClose().
TEST_F(ControllerRegistryTest, PutAgainReplacesAndRemoveCloses) {
    FirstController a, b;
    registry.put(&a);
    registry.put(&b);
    EXPECT_EQ(registry.find<FirstController>(), &b);
    registry.remove<FirstController>();
    EXPECT_EQ(b.closes, 1);
    EXPECT_EQ(a.closes, 0);
    EXPECT_FALSE(registry.isRegistered<FirstController>());
}

// The registry does not own the controller, but it must notice the deletion and not return a
// dangling pointer.
TEST_F(ControllerRegistryTest, DestroyedControllerIsNotFound) {
    auto* c = new FirstController;
    registry.put(c);
    delete c;
    EXPECT_EQ(registry.find<FirstController>(), nullptr);
    registry.remove<FirstController>();  // nothing left to close
}

}  // namespace
