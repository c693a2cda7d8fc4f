// The avatar over scripted GPS fixes: smoothing, jumps, turning, the run flag,
// street snapping through the snapper slot, the zoom scale and the building push.

#include "game/map/map_player_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/map/map_geo_metrics.h"
#include "game/map/map_zoom_scale_reference.h"
#include "tests/game/map/live_map_fixture.h"

namespace kemu::test {
namespace {

using engine::Vector2;
using kemu::MapPlayerController;

// Drives a live map at 32 frames a second and compares what the avatar shows with the fixes it was
// fed. WalkTo moves the simulated position, the world steps, and the tests read back the displayed
// place, yaw, running state and map centre. The last tests call the building-push functions
// directly on hand-made boxes, with the avatar at the origin. The step is a power of two, so whole
// seconds split into whole frames without rounding.
constexpr double kDt = 1.0 / 32.0;

float YawDistance(float a, float b) { return std::fabs(engine::DeltaAngle(a, b)); }

// Steps `seconds` and returns the largest shown speed (m/s) and largest turn rate (deg/s) seen.
struct Motion {
  double maxSpeed = 0, maxTurn = 0;
};
// Takes the pose once before the loop, so the first step counts too, then compares each frame with
// the one before. A jump shows up as a huge speed, since 25 m/s is only 0.78 m per frame.
Motion StepWatching(LiveMap& m, double seconds) {
  Motion out;
  double lat = 0, lon = 0;
  m.avatar->TryGetDisplayedGeo(lat, lon);
  float yaw = m.Yaw();
  for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
    m.world.Step(kDt);
    double nLat = 0, nLon = 0;
    m.avatar->TryGetDisplayedGeo(nLat, nLon);
    out.maxSpeed = std::max(out.maxSpeed, FlatMeters(lat, lon, nLat, nLon) / kDt);
    out.maxTurn = std::max(out.maxTurn, static_cast<double>(YawDistance(yaw, m.Yaw())) / kDt);
    lat = nLat, lon = nLon, yaw = m.Yaw();
  }
  return out;
}

TEST(MapPlayerControllerTest, WalksSmoothlyToEachFixTurnsAndRuns) {
  LiveMap m;
  ASSERT_TRUE(m.world.StepUntil([&] { return m.gps->HasRealFix(); }, 100, kDt));
  m.world.Step(kDt);
  EXPECT_LT(m.ShownMetersFromFix(kLat0, kLon0), 0.01) << "the first fix is drawn at once";
  EXPECT_NEAR(m.Yaw(), 0, 1e-3);

  // Standing still with 1 m of jitter: no new direction.
  for (int i = 0; i < 6; ++i) {
    m.WalkTo(i % 2 ? 0.5 : -0.5, 0);
    m.world.StepFor(1.0, kDt);
  }
  EXPECT_NEAR(m.Yaw(), 0, 1e-3) << "jitter below 1.5 m does not turn the avatar";

  struct Leg {
    double east, north;
    float yaw;
  };
  // Offsets are from the start, not from the previous leg: 20 m east, 15 m south, then 20 m west.
  // Yaw runs clockwise from north.
  for (const Leg leg : {Leg{20, 0, 90}, Leg{20, -15, 180}, Leg{0, -15, 270}}) {
    SCOPED_TRACE(leg.yaw);
    m.WalkTo(leg.east, leg.north);
    ASSERT_TRUE(m.world.StepUntil([&] { return m.avatar->corriendo(); }, 64, kDt)) << "a fast walk runs";
    const Motion motion = StepWatching(m, 5.0);
    EXPECT_LE(motion.maxSpeed, 25.0 + 1e-3);
    EXPECT_LE(motion.maxTurn, 360.0 + 1.0) << "turns at most 360 degrees per second";
    EXPECT_LT(m.ShownMetersFromFix(kLat0 + NorthDeg(leg.north), kLon0 + EastDeg(leg.east)), 0.05);
    EXPECT_LT(YawDistance(m.Yaw(), leg.yaw), 0.5f);
    EXPECT_FALSE(m.animator->GetBool("IsRunning")) << "idle again after slowing down for 0.6 s";
    const engine::GeoPoint c = m.view->center();
    EXPECT_LT(m.ShownMetersFrom(c.lat, c.lon), 0.05) << "the map follows the avatar";
  }
}

TEST(MapPlayerControllerTest, LargeGapsJumpAndSmallerOnesAreWalkedUnderTheSpeedCap) {
  LiveMap m;
  ASSERT_TRUE(m.world.StepUntil([&] { return m.gps->HasRealFix(); }, 100, kDt));
  m.world.StepFor(1.0, kDt);
  struct Case {
    double north;
    bool jumps;
  };
  // Holds where the last case ended, since jump or walk depends on the gap and not on the distance
  // from the start: 130 m is walked because 80 m are already behind the avatar.
  double from = 0;
  for (const Case c : {Case{80, true}, Case{130, false}}) {  // 80 m, then 50 m on from there
    SCOPED_TRACE(c.north);
    m.WalkTo(0, c.north);
    // Stops on the first frame that leaves the old place by more than 1 cm, so the next line
    // measures a single step. On a walk that step may be at most 25 / 32 = 0.78 m, but a jump
    // covers the full 80 m.
    ASSERT_TRUE(m.world.StepUntil([&] { return m.ShownMetersFromFix(kLat0 + NorthDeg(from), kLon0) > 0.01; }, 64, kDt));
    const double moved = m.ShownMetersFromFix(kLat0 + NorthDeg(from), kLon0);
    if (c.jumps) {
      EXPECT_LT(m.ShownMetersFromFix(kLat0 + NorthDeg(c.north), kLon0), 0.01) << "beyond 60 m the avatar jumps";
    } else {
      EXPECT_LE(moved, 25.0 * kDt + 1e-3) << "the first step of a 50 m walk stays under 25 m/s";
      EXPECT_LE(StepWatching(m, 4.0).maxSpeed, 25.0 + 1e-3);
    }
    m.world.StepFor(3.0, kDt);
    EXPECT_LT(m.ShownMetersFromFix(kLat0 + NorthDeg(c.north), kLon0), 0.05);
    from = c.north;
  }
}

TEST(MapPlayerControllerTest, SnapsToTheStreetOnlyWhenAskedAndASnapperAnswers) {
  // The fake street runs east-west 4 m south of the start; it remembers the edge it was asked with.
  const double streetLat = kLat0 - NorthDeg(4);
  int edgeSeen = -2;
  // Builds a snapper that does or does not answer. The flag is captured by value because the
  // parameter is gone once this lambda returns; edgeSeen and streetLat stay references to the
  // test's locals.
  auto snapper = [&](bool answers) {
    return [&, answers](double, double lon, int& sticky, double& sLat, double& sLon, float& dist) {
      // Read before the 7 is written below, so a 7 here can only come from an earlier call's
      // answer. That is why the test steps several frames.
      edgeSeen = sticky;
      if (!answers) return false;
      sticky = 7;
      sLat = streetLat;
      sLon = lon;
      dist = 4;
      return true;
    };
  };
  struct Case {
    bool snapOn, installed, answers, snapped;
  };
  const Case cases[] = {
      {true, true, true, true}, {false, true, true, false}, {true, true, false, false}, {true, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.snapOn) + std::to_string(c.installed) + std::to_string(c.answers));
    LiveMap m({.before = [&](MapPlayerController& a, kemu::RumbalMapSetup*) { a.snapToStreets = c.snapOn; }});
    int owner = 0;
    // The slot belongs to the class and not to this LiveMap, so it has to be cleared under the
    // same &owner at the end of the row, or a row that installs none would find it filled.
    if (c.installed) MapPlayerController::SetStreetSnapper(&owner, snapper(c.answers));
    edgeSeen = -2;
    ASSERT_TRUE(m.world.StepUntil([&] { return m.gps->HasRealFix(); }, 100, kDt));
    m.world.StepFrames(3, kDt);
    double lat = 0, lon = 0;
    ASSERT_TRUE(m.avatar->TryGetLogicalGeo(lat, lon));
    // Without a snap the fix is expected at float precision, since rounding a latitude to float
    // can move it by more than the 1e-7 tolerance.
    EXPECT_NEAR(lat, c.snapped ? streetLat : static_cast<double>(static_cast<float>(kLat0)), 1e-7);
    EXPECT_LT(m.ShownMetersFrom(lat, lon), 0.01);
    if (c.snapped) {
      EXPECT_EQ(edgeSeen, 7) << "the sticky edge comes back on the next frame";
    }
    MapPlayerController::ClearStreetSnapper(&owner);
  }
}

TEST(MapPlayerControllerTest, KeepsItsModelledSizeAtTheReferenceZoom) {
  LiveMap m;
  m.player->transform().SetLocalScale({2, 2, 2});
  ASSERT_TRUE(m.world.StepUntil([&] { return m.gps->HasRealFix(); }, 100, kDt));
  // Makes the map's present scale the reference. Each zoom level below it halves the size of a
  // metre on the map, so a model of 2 becomes 1 at zoom 19 and 0.5 at 18.
  kemu::MapZoomScaleReference::Configure(kemu::MapGeoMetrics::UnitsPerMeterNorth(*m.tileSet, kLat0, kLon0));
  for (auto [zoom, scale] : {std::pair{20.0f, 2.0f}, {19.0f, 1.0f}, {18.0f, 0.5f}}) {
    SCOPED_TRACE(zoom);
    m.view->SetZoom(zoom);
    m.world.Step(kDt);
    EXPECT_NEAR(m.player->transform().localScale().x, scale, 1e-3 * scale);
  }
}

TEST(MapPlayerControllerTest, AZeroReferenceScaleLeavesTheDefault) {
  TestWorld fresh;
  kemu::MapZoomScaleReference::Configure(0);
  EXPECT_FLOAT_EQ(kemu::MapZoomScaleReference::ReferenceUnitsPerMeter(), 1.41f) << "0 is ignored";
}

// The axes are unturned, with y as north, and c is relative to the avatar at the origin. Boxes
// made without an id share 1, so pass different ids where an axis is remembered per box.
MapPlayerController::Obb Box(Vector2 c, float hx, float hz, engine::ObjectId id = 1) {
  MapPlayerController::Obb o;
  o.boxId = id;
  o.c = c;
  o.ax = {1, 0};
  o.az = {0, 1};
  o.hx = hx;
  o.hz = hz;
  return o;
}

void ExpectNear(Vector2 a, Vector2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
}

TEST(MapPlayerControllerTest, HardRuleTakesTheNearestExitOutsideEveryBox) {
  std::vector<Vector2> candidates;
  // 1 m inside the north side of one box: drawn 0.1 m beyond it.
  ExpectNear(MapPlayerController::ResolverReglaDura({Box({0, -4}, 10, 5)}, false, {}, candidates), {0, 1.1f});
  // In the middle of a square every side is as near: the first wins, then the side taken before.
  const auto square = std::vector{Box({0, 0}, 5, 5)};
  ExpectNear(MapPlayerController::ResolverReglaDura(square, false, {}, candidates), {5.1f, 0});
  ExpectNear(MapPlayerController::ResolverReglaDura(square, true, {0, -5.1f}, candidates), {0, -5.1f});
  // An exit inside a second box is never taken; that box's exits compete too.
  const auto overlap = std::vector{Box({0, -4}, 10, 5), Box({0, 3}, 2, 2)};
  // The large box's own north exit at (0, 1.1) falls inside the small one, which spans x -2 to 2
  // and y 1 to 5. Passing that box's east side gives (2.1, 1.1), about 2.4 m away and shorter than
  // 9.1 m south or 10.1 m east.
  ExpectNear(MapPlayerController::ResolverReglaDura(overlap, false, {}, candidates), {2.1f, 1.1f});
  // Outside every box: no push.
  ExpectNear(MapPlayerController::ResolverReglaDura({Box({0, 20}, 5, 5)}, false, {}, candidates), {0, 0});
}

TEST(MapPlayerControllerTest, BoundedPushFadesOutForDeepPenetrations) {
  // The limits come to about 5.7 and 7.1 m. A depth of 3 m is below the first and is pushed out in
  // full, plus 1 cm of clearance; 30 m is past even their sum.
  const float ref = 1.41f, maxM = 8 / ref, fadeM = 10 / ref;
  struct Case {
    MapPlayerController::Obb box;
    Vector2 push;
  };
  const Case cases[] = {
      {Box({-17, 0}, 20, 20), {3.01f, 0}},  // 3 m deep from the east side: pushed out completely
      {Box({-10, 0}, 40, 40), {0, 0}},      // 30 m deep: faded out
      {Box({0, 30}, 5, 5), {0, 0}},         // outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box.c.x);
    std::map<engine::ObjectId, int> sticky;
    ExpectNear(MapPlayerController::ResolverEmpujeAcotado({c.box}, maxM, fadeM, sticky), c.push);
  }
}

TEST(MapPlayerControllerTest, BoundedPushRemembersItsAxisPerBoxObjectOnlyWhileTheBoxHoldsTheAvatar) {
  using Sticky = std::map<engine::ObjectId, int>;
  // 3 m from the east side and from the north side: by itself the push goes north.
  const auto at = [](engine::ObjectId id) { return Box({-2, -3}, 5, 6, id); };
  // The high limit leaves the 3 m pushes at full length, so only the choice of axis is tested.
  const float maxM = 100, fadeM = 10;
  Sticky sticky = {{7, 0}, {99, 1}};  // box 7 was pushed east; box 99 has been destroyed
  ExpectNear(MapPlayerController::ResolverEmpujeAcotado({at(7)}, maxM, fadeM, sticky), {3.01f, 0});
  EXPECT_EQ(sticky, (Sticky{{7, 0}})) << "the remembered axis holds; a box that is gone is forgotten";
  // Box 7 keeps east and box 8, with no entry yet, takes north; the two pushes add up.
  ExpectNear(MapPlayerController::ResolverEmpujeAcotado({at(7), at(8)}, maxM, fadeM, sticky), {3.01f, 3.01f});
  EXPECT_EQ(sticky, (Sticky{{7, 0}, {8, 1}})) << "another object keeps its own axis";
  ExpectNear(MapPlayerController::ResolverEmpujeAcotado({Box({0, 30}, 5, 5, 7), at(8)}, maxM, fadeM, sticky),
             {0, 3.01f});
  EXPECT_EQ(sticky, (Sticky{{8, 1}})) << "a box that no longer holds the avatar forgets its axis";
}

}  // namespace
}  // namespace kemu::test
