// Values attached to an object: released outside the object's lock, held strongly or weakly, and
// kept by the object rather than its copies.

#include "platform/associated_objects.h"

#include <memory>

#include <gtest/gtest.h>

namespace zoral::platform {
namespace {

TEST(AssociatedObjects, AReplacedValueIsReleasedOutsideTheObjectsLock) {
    struct Owner : AssociatedObjects {};
    Owner owner;
    static const char key = 0;
    static const char other = 0;

    // Its release attaches a value to the same object: under the lock this would deadlock.
    struct Reattaching {
        Owner* owner;
        ~Reattaching() { owner->setAssociatedObject(&other, std::make_shared<int>(2), true); }
    };
    owner.setAssociatedObject(&key, std::make_shared<Reattaching>(Reattaching{&owner}), true);
    owner.setAssociatedObject(&key, nullptr, true);
    EXPECT_EQ(owner.associatedObject(&key), nullptr);
    ASSERT_NE(owner.associatedObject(&other), nullptr);
    EXPECT_EQ(*std::static_pointer_cast<int>(owner.associatedObject(&other)), 2);

    // Held weakly, a value that is gone reads as none.
    auto value = std::make_shared<int>(3);
    owner.setAssociatedObject(&key, value, false);
    EXPECT_EQ(owner.associatedObject(&key), value);
    value.reset();
    EXPECT_EQ(owner.associatedObject(&key), nullptr);

    // Values belong to the object, not to its copies.
    const Owner copy = owner;
    EXPECT_EQ(copy.associatedObject(&other), nullptr);
}

}  // namespace
}  // namespace zoral::platform
