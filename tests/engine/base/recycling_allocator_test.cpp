#include "engine/base/recycling_allocator.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

// A size of its own, so no other user of the allocator shares its blocks.
struct Probe {
  char bytes[1237] = {};
};

TEST(RecyclingAllocatorTest, AFreedObjectsBlockServesTheNextOneOnlyOnceNoHandleIsLeft) {
  RecyclingAllocator<Probe> alloc;
  auto shared = std::allocate_shared<Probe>(alloc);
  const void* first = shared.get();
  std::weak_ptr<Probe> weak = shared;
  shared.reset();
  const auto other = std::allocate_shared<Probe>(alloc);
  EXPECT_NE(other.get(), first) << "a weak handle still holds the block";
  weak.reset();
  const auto again = std::allocate_shared<Probe>(alloc);
  EXPECT_EQ(again.get(), first) << "the block came back instead of a new one";
}

}  // namespace
}  // namespace engine
