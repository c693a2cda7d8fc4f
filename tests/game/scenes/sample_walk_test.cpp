// The main job's scenario end to end: boot, the map scene on the recorded
// walk, the route guide leading to the cathedral over the baked streets, and
// the arrival. Offline, as every test world is, so nothing leaves the machine.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "game/accounts/connectivity_service.h"
#include "tests/support/sample_walk.h"

namespace kemu {
namespace {

TEST(SampleWalkTest, TheGuideLeadsAlongTheStreetsToTheCathedralAndArrives) {
  engine::LogCapture log;
  test::TestWorld w;
  const std::string problem = test::BootSampleWalk(w);
  ASSERT_EQ(problem, "");

  const bool arrived = w.StepUntil([&] { return log.contains("[Paseo] Llegada a la catedral."); }, 1400, 0.05);
  EXPECT_TRUE(arrived);
  EXPECT_TRUE(log.contains("[Paseo] Ruta network: ")) << "the route comes from the baked street network";
  EXPECT_EQ(log.count(engine::LogLevel::Error, ""), 0);
  // Probes, tiles and routing requests were all refused on the machine: the
  // network stack was never set up.
  ASSERT_NE(ConnectivityService::Instance(), nullptr);
  EXPECT_GT(ConnectivityService::Instance()->generacion(), 1) << "the connectivity probes went out";
  EXPECT_FALSE(w.engine().http().started());
}

}  // namespace
}  // namespace kemu
