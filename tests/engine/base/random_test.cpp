/*
 * Checks that random numbers are reproducible and stay in range. A seed fixes the whole sequence,
 * and a few pinned values keep it the same across machines. Each engine draws from its own source,
 * so one world's draws cannot shift another's.
 */
#include "engine/base/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "tests/support/test_world.h"

namespace engine {
namespace {

// Advances the generator by n draws, so a second call on the same one continues the sequence
// instead of repeating it.
std::vector<std::uint32_t> Draw(Random& r, int n) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.NextUInt());
  return out;
}

TEST(RandomTest, OneSeedGivesOneSequence) {
  Random a(42), b(42), c(43);
  const auto first = Draw(a, 64);
  EXPECT_EQ(first, Draw(b, 64));
  EXPECT_NE(first, Draw(c, 64)) << "a neighbouring seed starts elsewhere";
  a.Seed(42);
  EXPECT_EQ(Draw(a, 64), first) << "seeding again starts the sequence again";
  EXPECT_EQ(a.seed(), 42u);
  // Pinned: the same numbers on every machine, and after any change here.
  Random pinned(1);
  EXPECT_EQ(Draw(pinned, 3), (std::vector<std::uint32_t>{2919710556u, 60701350u, 4120798428u}));
}

TEST(RandomTest, FloatRangesAreClosedAndIntegerRangesHalfOpen) {
  Random r(7);
  std::set<int> ints;
  float lo = 10, hi = -10;
  for (int i = 0; i < 20000; ++i) {
    const float f = r.Range(1.5f, 4.5f);
    ASSERT_GE(f, 1.5f);
    ASSERT_LE(f, 4.5f);
    const float back = r.Range(3.0f, 1.0f);  // given the wrong way round
    ASSERT_GE(back, 1.0f);
    ASSERT_LE(back, 3.0f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
    const int n = r.Range(-2, 3);
    ASSERT_GE(n, -2);
    ASSERT_LT(n, 3);
    ints.insert(n);
  }
  EXPECT_EQ(ints, (std::set<int>{-2, -1, 0, 1, 2})) << "every value of the range comes up, the end never";
  // Values within 0.01 of an end are about 1 in 300, so 20000 draws give some 67 near each. The
  // fixed seed makes the outcome the same on every run.
  EXPECT_LT(lo, 1.51f);
  EXPECT_GT(hi, 4.49f);
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
  EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its start";
  EXPECT_EQ(r.Range(5, 4), 5);
  for (int i = 0; i < 100; ++i) {
    // The span is 2^32 - 1, more than an int can hold.
    const int wide = r.Range(INT_MIN, INT_MAX);  // the widest span does not overflow
    ASSERT_LT(wide, INT_MAX);
  }
}

TEST(RandomTest, EachEngineOwnsASourceOnItsSeed) {
  kemu::test::TestWorldOptions options;
  options.randomSeed = 99;
  Random expected(99);
  const std::uint32_t first = expected.NextUInt();
  {
    // The inner scope destroys this world before the next one is made.
    kemu::test::TestWorld w(options);
    EXPECT_EQ(w.engine().random().seed(), 99u);
    EXPECT_EQ(w.engine().random().NextUInt(), first);
  }
  kemu::test::TestWorld again(options);
  EXPECT_EQ(again.engine().random().NextUInt(), first) << "nothing of the last engine's draws carries over";

  kemu::test::TestWorld a, b;
  EXPECT_EQ(a.engine().random().NextUInt(), b.engine().random().NextUInt()) << "test worlds draw the same";
}

}  // namespace
}  // namespace engine
