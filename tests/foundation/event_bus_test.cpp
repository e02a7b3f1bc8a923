/*
 * Pins down the delivery rules of the shared event bus: firing only queues an event, and listeners
 * run once testutil::drainEvents() is called. An event reaches a listener that was subscribed when
 * it was fired, is still subscribed at delivery, and asked for the event's own type or a base of
 * it.
 */
#include <gtest/gtest.h>

#include "platform/event_bus.h"
#include "support/test_util.h"

namespace {
struct Animal : BusEvent {
    explicit Animal(int n) : n(n) {}
    int n;
};
struct Dog : Animal {
    using Animal::Animal;
};
struct Other : BusEvent {};
}  // namespace

TEST(EventBus, DeliversAfterFireReturnsInFiringOrder) {
    std::vector<int> got;
    // The handle must stay in a variable, since dropping it ends the subscription.
    auto sub = eventBus().on<Animal>([&](const std::shared_ptr<const Animal>& a) { got.push_back(a->n); });
    eventBus().fireNew<Animal>(1);
    eventBus().fireNew<Dog>(2);
    eventBus().fireNew<Animal>(3);
    EXPECT_TRUE(got.empty()) << "fire must return before any listener runs";
    testutil::drainEvents();
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
}

TEST(EventBus, FiltersBySubclass) {
    int dogs = 0, animals = 0, any = 0;
    // A Dog is also an Animal, so the three events below count 1 for Dog, 2 for Animal and 3 for
    // onAny.
    auto s1 = eventBus().on<Dog>([&](const auto&) { ++dogs; });
    auto s2 = eventBus().on<Animal>([&](const auto&) { ++animals; });
    auto s3 = eventBus().onAny([&](const auto&) { ++any; });
    eventBus().fireNew<Animal>(1);
    eventBus().fireNew<Dog>(2);
    eventBus().fireNew<Other>();
    testutil::drainEvents();
    EXPECT_EQ(dogs, 1);
    EXPECT_EQ(animals, 2);
    EXPECT_EQ(any, 3);
}

TEST(EventBus, CancelBeforeDeliveryDropsTheEvent) {
    int n = 0;
    auto sub = eventBus().on<Animal>([&](const auto&) { ++n; });
    eventBus().fireNew<Animal>(1);
    // The event is already queued here, so cancelling has to take effect at delivery time as well.
    sub.cancel();
    testutil::drainEvents();
    EXPECT_EQ(n, 0);
}

TEST(EventBus, LaterSubscriberDoesNotSeeEarlierEvents) {
    int early = 0, late = 0;
    auto a = eventBus().on<Animal>([&](const auto&) { ++early; });
    eventBus().fireNew<Animal>(1);
    auto b = eventBus().on<Animal>([&](const auto&) { ++late; });
    testutil::drainEvents();
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0);
}

TEST(EventBus, EventWithNoListenerIsDropped) {
    // With nobody subscribed at this point the event is lost, not held for the listener added
    // next.
    eventBus().fireNew<Other>();
    int n = 0;
    auto s = eventBus().on<Other>([&](const auto&) { ++n; });
    testutil::drainEvents();
    EXPECT_EQ(n, 0);
}

TEST(EventBus, SubscriptionEndsWithItsHandle) {
    int n = 0;
    {
        auto s = eventBus().on<Other>([&](const auto&) { ++n; });
    }
    eventBus().fireNew<Other>();
    testutil::drainEvents();
    EXPECT_EQ(n, 0);
}
