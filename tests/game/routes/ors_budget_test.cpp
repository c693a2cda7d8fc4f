/*
 * Follows the daily request count across a UTC midnight and into a second world that shares the
 * first one's data folder. The count is kept in the preferences together with its day, and every
 * call is given the time, so moving the test clock is enough to change the day.
 */
#include "game/routes/ors_budget.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/store/preference_store.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

TEST(OrsBudgetTest, CountRestartsOnTheNextUtcDateAndSurvivesARestart) {
  test::TestWorld world;
  auto& clock = world.clock();
  clock.SetWall(sys_days{std::chrono::year{2025} / 12 / 31} + 23h + 59min + 50s);
  EXPECT_EQ(OrsBudget::UtcDay(clock.WallNow()), "20251231");
  EXPECT_TRUE(OrsBudget::OrsBudgetAvailable(2, clock.WallNow()));
  OrsBudget::OrsBudgetRegister(clock.WallNow());
  OrsBudget::OrsBudgetRegister(clock.WallNow());
  EXPECT_EQ(OrsBudget::OrsBudgetCount(clock.WallNow()), 2);
  EXPECT_FALSE(OrsBudget::OrsBudgetAvailable(2, clock.WallNow())) << "cap reached";
  EXPECT_TRUE(OrsBudget::OrsBudgetAvailable(0, clock.WallNow())) << "0 means no cap";
  EXPECT_TRUE(OrsBudget::OrsBudgetAvailable(-1, clock.WallNow()));

  // 23:59:50 plus 20 seconds is 00:00:10 on the next day, so the stored count of 2 no longer
  // applies.
  clock.Advance(20);  // past midnight UTC
  EXPECT_EQ(OrsBudget::UtcDay(clock.WallNow()), "20260101");
  EXPECT_EQ(OrsBudget::OrsBudgetCount(clock.WallNow()), 0);
  EXPECT_TRUE(OrsBudget::OrsBudgetAvailable(2, clock.WallNow()));
  OrsBudget::OrsBudgetRegister(clock.WallNow());
  EXPECT_EQ(engine::Prefs::GetString(OrsBudget::OrsBudgetDayKey), "20260101");
  EXPECT_EQ(engine::Prefs::GetInt(OrsBudget::OrsBudgetCountKey), 1);

  // The first world is still alive here, so the count cannot depend on a save at shutdown.
  test::TestWorld restarted({.dataPath = world.dataPath()});
  restarted.clock().SetWall(sys_days{std::chrono::year{2026} / 1 / 1} + 8h);
  EXPECT_EQ(OrsBudget::OrsBudgetCount(restarted.clock().WallNow()), 1) << "saved with every write";
}

}  // namespace
}  // namespace kemu
