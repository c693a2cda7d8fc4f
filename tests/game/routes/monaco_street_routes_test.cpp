// Routes over the real street network of Monaco (OpenStreetMap data among the
// test fixtures), built the way the game builds its baked-network graph.

#include <gtest/gtest.h>

#include <cmath>

#include "game/routes/baked_street_network.h"
#include "game/routes/local_street_graph.h"
#include "tests/support/reference_street_routes.h"
#include "tests/support/test_data.h"

namespace kemu {
namespace {

using engine::Vector2;

constexpr float kNetworkSnapMeters = 120.0f;

struct Landmark {
  const char* name;
  double lat, lon;
};

// Points on the street in front of each place.
constexpr Landmark kPalace{"Place du Palais", 43.7310, 7.4207};
constexpr Landmark kCathedral{"Cathedral", 43.7303, 7.4224};
constexpr Landmark kMuseum{"Oceanographic Museum", 43.7309, 7.4252};
constexpr Landmark kFort{"Fort Antoine", 43.7324, 7.4268};
constexpr Landmark kCasino{"Casino de Monte-Carlo", 43.7394, 7.4276};
constexpr Landmark kStadium{"Stade Louis II", 43.7271, 7.4164};
constexpr Landmark kMarket{"Condamine market", 43.7353, 7.4205};
constexpr Landmark kGarden{"Jardin Exotique", 43.7312, 7.4117};

class MonacoStreetRoutesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string text = test::ReadTestData("streets/monaco-StreetNetwork.txt");
    network_ = new BakedStreetNetworkData(ParseStreetNetwork(text).network);
    graph_ = new LocalStreetGraph(network_->BuildGraph());
    std::vector<std::vector<Vector2>> lines;
    for (const GeoPolyline& polyline : network_->polylines) {
      auto& line = lines.emplace_back();
      for (const GeoPoint& p : polyline) line.push_back(graph_->ToLocal(p));
    }
    reference_ = new test::ReferenceNetwork(test::ReferenceNetworkFromLines(lines));
  }
  static void TearDownTestSuite() {
    delete reference_;
    delete graph_;
    delete network_;
  }

  // True when both ends of the step lie on one street segment of the data,
  // allowing for the 1 m node merging.
  static bool StepFollowsAStreet(Vector2 from, Vector2 to) {
    constexpr float kSlack = 1.01f;
    for (const auto& [a, b] : reference_->segments) {
      const Vector2 pa = reference_->nodes[a], pb = reference_->nodes[b];
      if (DistanceToSegment(from, pa, pb) <= kSlack && DistanceToSegment(to, pa, pb) <= kSlack) {
        return true;
      }
    }
    return false;
  }

  static float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float l2 = ab.sqrMagnitude();
    const float t = l2 > 0 ? std::clamp(Vector2::Dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return Vector2::Distance(p, a + ab * t);
  }

  static inline BakedStreetNetworkData* network_ = nullptr;
  static inline LocalStreetGraph* graph_ = nullptr;
  static inline test::ReferenceNetwork* reference_ = nullptr;
};

TEST_F(MonacoStreetRoutesTest, LandmarkRoutesFollowStreetsAndAreShortest) {
  ASSERT_GT(graph_->EdgeCount(), 20000);
  const std::vector<std::pair<Landmark, Landmark>> pairs = {
      {kPalace, kCathedral}, {kCathedral, kMuseum}, {kMuseum, kFort},    {kPalace, kCasino},
      {kFort, kStadium},     {kMarket, kGarden},    {kCasino, kStadium}, {kGarden, kPalace}};
  StreetPath path;
  for (const auto& [from, to] : pairs) {
    SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
    const Vector2 start = graph_->ToLocal(from.lat, from.lon);
    const Vector2 goal = graph_->ToLocal(to.lat, to.lon);
    ASSERT_LT(test::ReferenceDistanceToNetwork(*reference_, start), 15);
    ASSERT_LT(test::ReferenceDistanceToNetwork(*reference_, goal), 15);
    ASSERT_TRUE(graph_->FindPath(start, goal, kNetworkSnapMeters, path));
    const size_t lastStreetPoint = path.points.size() - (path.points.back() == goal ? 2 : 1);
    for (size_t i = 0; i < lastStreetPoint; ++i) {
      EXPECT_TRUE(StepFollowsAStreet(path.points[i], path.points[i + 1])) << "step " << i << " leaves the streets";
    }
    const test::ReferenceRoute shortest =
        test::ReferenceShortestRoute(*reference_, start, goal, kNetworkSnapMeters);
    ASSERT_TRUE(shortest.found);
    // Merging nodes within 1 m may join streets the data leaves a hair apart,
    // so the route may come out marginally shorter, never notably longer.
    EXPECT_LE(path.lengthMeters, 1.05 * shortest.lengthMeters);
    EXPECT_GE(path.lengthMeters, 0.95 * shortest.lengthMeters);
  }
}

}  // namespace
}  // namespace kemu
