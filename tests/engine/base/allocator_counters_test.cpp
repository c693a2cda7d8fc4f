// The allocator's counters against a block this test holds: it must show in
// the allocated count (a block this large is mapped on its own, outside the
// arenas), and what the allocator holds is never less than what it hands out.

#include "engine/base/allocator_counters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace kemu::test {
namespace {

TEST(AllocatorCountersTest, ALargeLiveBlockShowsInTheAllocatedAndReservedCounts) {
  // Above the largest threshold glibc moves its mapping limit to.
  constexpr std::size_t kBytes = std::size_t{40} << 20;
  const engine::AllocatorCounters before = engine::ReadAllocatorCounters();
  EXPECT_GE(before.reservedBytes, before.allocatedBytes);
  EXPECT_GT(before.allocatedBytes, 0);

  auto block = std::make_unique<unsigned char[]>(kBytes);
  for (std::size_t i = 0; i < kBytes; i += 4096) block[i] = static_cast<unsigned char>(i >> 12);
  const engine::AllocatorCounters live = engine::ReadAllocatorCounters();
  volatile unsigned char touched = block[kBytes - 4096];
  static_cast<void>(touched);

  EXPECT_GE(live.allocatedBytes - before.allocatedBytes, static_cast<std::int64_t>(kBytes));
  EXPECT_GE(live.reservedBytes, live.allocatedBytes);
  EXPECT_GE(live.reservedBytes - before.reservedBytes, static_cast<std::int64_t>(kBytes) / 2)
      << "the block's memory comes from the system";
  block.reset();
  EXPECT_LT(engine::ReadAllocatorCounters().allocatedBytes, live.allocatedBytes - static_cast<std::int64_t>(kBytes) / 2);
}

}  // namespace
}  // namespace kemu::test
