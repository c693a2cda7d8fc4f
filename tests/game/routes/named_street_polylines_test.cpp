/*
 * Checks how the JSON of a routing answer is cut into one polyline for each step that lies on a
 * named street. Each test passes ExtractNamedStreetPolylines the answer text and, separately, a
 * list of geometry points; the steps refer to that list by index. The shared answer mixes steps
 * that must give a piece with steps that must not, and the list of ten distinct points lets a
 * piece be traced back to the indexes it came from. Malformed input has to end in an empty result.
 */
#include "game/routes/named_street_polylines.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"

namespace kemu {
namespace {

// A walking answer shaped like the routing service's: two segments, a step
// without a name of its own, an unnamed step, the route's own stops in
// "way_points" (which name no street), and an alternative route whose indexes
// refer to another geometry.
constexpr const char* kAnswer = R"({
  "bbox": [7.4190, 43.7300, 7.4260, 43.7320],
  "routes": [
    {
      "summary": {"distance": 812.4, "duration": 585.0},
      "segments": [
        {
          "distance": 420.1, "duration": 302.5,
          "steps": [
            {"distance": 80.0, "duration": 57.6, "type": 11, "instruction": "Head east on Place du Palais",
             "name": "Place du Palais", "way_points": [0, 2]},
            {"distance": 120.0, "duration": 86.4, "type": 1, "instruction": "Turn right",
             "name": "-", "way_points": [2, 4]},
            {"distance": 220.1, "duration": 158.5, "type": 10, "instruction": "Arrive",
             "name": "Rue Colonel Bellando de Castro", "way_points": [4, 6]}
          ]
        },
        {
          "distance": 392.3, "duration": 282.5,
          "steps": [
            {"distance": 150.0, "duration": 108.0, "type": 0, "instruction": "Continue",
             "way_points": [6, 8]},
            {"distance": 242.3, "duration": 174.5, "type": 10, "instruction": "Arrive",
             "name": "Avenue Saint-Martin", "way_points": [8, 9]},
            {"distance": 0.0, "duration": 0.0, "type": 10, "instruction": "Arrive",
             "name": "Avenue Saint-Martin", "way_points": [9, 9]}
          ]
        }
      ],
      "geometry": "encoded-polyline-text",
      "way_points": [0, 6, 9]
    },
    {
      "segments": [{"steps": [{"name": "Elsewhere", "way_points": [0, 3]}]}],
      "way_points": [0, 3]
    }
  ],
  "metadata": {"service": "routing", "query": {"profile": "foot-walking"}}
})";

// Ten points on one latitude, with the longitude growing by 0.0005 each time. No two are equal, so
// comparing the ends of a piece with the full list proves which indexes it was cut at. Ten is just
// enough for kAnswer, whose highest index is 9.
std::vector<GeoPoint> TenPoints() {
  std::vector<GeoPoint> points;
  for (int i = 0; i < 10; ++i) points.push_back({43.731, 7.42 + i * 0.0005});
  return points;
}

TEST(NamedStreetPolylinesTest, ExtractNamedStreetPolylinesTakesTheStepsOfTheFirstRoute) {
  const std::vector<GeoPoint> all = TenPoints();
  const std::vector<GeoPolyline> pieces = ExtractNamedStreetPolylines(kAnswer, all);
  // Place du Palais 0..2, Rue Colonel 4..6, the nameless step inherits it 6..8,
  // Avenue Saint-Martin 8..9; "-" and the empty [9, 9] give nothing, and
  // neither the route's stops nor the alternative route count.
  const std::vector<std::pair<int, int>> expected = {{0, 2}, {4, 6}, {6, 8}, {8, 9}};
  // A wrong count must stop the test here, because the loop indexes pieces by the expected
  // positions.
  ASSERT_EQ(pieces.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const auto [a, b] = expected[i];
    // Both indexes are included, so [4, 6] gives 6 - 4 + 1 = 3 points, and it shares point 6 with
    // the piece from [6, 8].
    ASSERT_EQ(pieces[i].size(), static_cast<size_t>(b - a + 1));
    EXPECT_EQ(pieces[i].front(), all[a]);
    EXPECT_EQ(pieces[i].back(), all[b]);
  }
}

TEST(NamedStreetPolylinesTest, IndexesOutsideTheGeometryAreSkipped) {
  const std::vector<GeoPoint> all = TenPoints();
  // Indexes 0 to 6 remain valid, so [4, 6], which ends on the last point, is kept. A step that
  // runs past the end is dropped whole, not shortened: [6, 8] gives nothing although point 6
  // exists.
  const std::vector<GeoPoint> shortRoute(all.begin(), all.begin() + 7);
  // [6, 8] and [8, 9] run past the 7 points.
  EXPECT_EQ(ExtractNamedStreetPolylines(kAnswer, shortRoute).size(), 2u);
}

TEST(NamedStreetPolylinesTest, GeoJsonAnswerReadsTheFirstFeature) {
  constexpr const char* answer = R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {
       "segments": [{"steps": [{"name": "Rue Basse", "way_points": [1, 3]},
                               {"name": "", "way_points": [3, 5]}]}],
       "way_points": [0, 5]},
     "geometry": {"type": "LineString", "coordinates": []}}]})";
  // In this form the steps sit under the feature's properties. The points still come from the
  // second argument, since the answer's own coordinate list is empty.
  const std::vector<GeoPolyline> pieces = ExtractNamedStreetPolylines(answer, TenPoints());
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].size(), 3u);
}

TEST(NamedStreetPolylinesTest, NothingFromEmptyOrBrokenInput) {
  const std::vector<GeoPoint> all = TenPoints();
  EXPECT_TRUE(ExtractNamedStreetPolylines("", all).empty());
  EXPECT_TRUE(ExtractNamedStreetPolylines(kAnswer, {}).empty());
  EXPECT_TRUE(ExtractNamedStreetPolylines(R"({"routes": []})", all).empty());
  // Each step fails for its own reason: an index given as text, a single index, a negative index
  // and a fractional one.
  EXPECT_TRUE(ExtractNamedStreetPolylines(R"({"routes": [{"segments": [{"steps": [
      {"name": "A", "way_points": ["0", 2]}, {"name": "B", "way_points": [3]},
      {"name": "C", "way_points": [-1, 2]}, {"name": "D", "way_points": [2.5, 4]}]}]}]})",
                                          all)
                  .empty());
  // Capturing starts after the earlier calls, so the one warning expected belongs to the truncated
  // JSON below.
  engine::LogCapture log;
  EXPECT_TRUE(ExtractNamedStreetPolylines(R"({"routes": [{"way_points": [0, 3)", all).empty());
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "no es JSON valido"), 1);
}

}  // namespace
}  // namespace kemu
