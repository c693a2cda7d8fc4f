// A steady frame allocates nothing on the heap: the map following the walker,
// its tiles asked for and drawn, the guide trimming and drawing the route and
// animating its marker. Counted with the replaced operator new of this test
// executable (counting_allocator.cpp).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/mapview/map_view.h"
#include "game/accounts/connectivity_service.h"
#include "game/routes/route_guide_manager.h"
#include "tests/frame/counting_allocator.h"
#include "tests/support/sample_walk.h"

namespace kemu::test {
namespace {

// Keeps the compiler from leaving out a new and delete pair it can see whole.
void Keep(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

TEST(AllocationCountTest, CountsEveryFormOfNewOnItsOwnThreadOnly) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  AllocationCount count;
  {
    auto p = std::make_unique<int>(1);
    Keep(p.get());
    std::vector<int> v(100);
    Keep(v.data());
    auto* wide = new Wide;
    Keep(wide);
    delete wide;
    auto* ints = new (std::nothrow) int[8];
    Keep(ints);
    delete[] ints;
  }
  const std::size_t own = count.allocations(), ownFreed = count.deallocations();
  std::thread([] {
    std::string s(100, 'x');
    Keep(s.data());
  }).join();
  const std::size_t withThread = count.allocations();
  count.Stop();
  std::string after(100, 'y');
  Keep(after.data());
  EXPECT_EQ(own, 4u) << count.Where();
  EXPECT_EQ(ownFreed, 4u);
  EXPECT_EQ(withThread - own, 1u) << "the thread's start-up state is made here; its string is not counted";
  EXPECT_EQ(count.allocations(), withThread) << "nothing after Stop";
}

TEST(SteadyFrameTest, GuidanceOnTheSampleWalkAllocatesNothing) {
  constexpr double kDt = 1.0 / 60;
  TestWorld w;
  ASSERT_EQ(BootSampleWalk(w), "");
  kemu::RouteGuideManager* guide = nullptr;
  ASSERT_TRUE(w.StepUntil(
      [&] {
        guide = kemu::RouteGuideManager::Find();
        return guide && guide->IsRouteActive() && guide->LastRouteSource() == kemu::RouteSource::Network;
      },
      1200, kDt));
  // The connectivity probes are network work of their own every second or
  // so, not part of the frame: they are put off beyond the measured frames.
  if (auto* connectivity = kemu::ConnectivityService::Instance()) {
    connectivity->settings.intervaloConConexion = 3600;
    connectivity->settings.intervaloSinConexion = 3600;
  }
  w.StepFor(3.0, kDt);  // the probe still due runs, the route's buffers reach their size
  auto* map = w.engine().FindObjectOfType<engine::MapView>();
  ASSERT_NE(map, nullptr);
  const engine::GeoPoint before = map->center();
  const engine::TilePoint tileBefore = map->CenterTile(map->zoomLevel());

  AllocationCount count;
  w.StepFrames(300, kDt);
  count.Stop();

  EXPECT_EQ(count.allocations(), 0u) << count.Where();
  EXPECT_TRUE(guide->IsRouteActive()) << "the walk is still being guided";
  EXPECT_NE(map->center(), before) << "the map followed the walker";
  const engine::TilePoint tileAfter = map->CenterTile(map->zoomLevel());
  EXPECT_TRUE(std::floor(tileAfter.x) != std::floor(tileBefore.x) ||
              std::floor(tileAfter.y) != std::floor(tileBefore.y))
      << "the view crossed into new tiles";
}

}  // namespace
}  // namespace kemu::test
