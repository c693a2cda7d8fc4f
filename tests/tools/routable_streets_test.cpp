// Only the streets a walker can be routed along may face a door.

#include "tools/routable_streets.h"

#include <gtest/gtest.h>

#include <string>

namespace kemu::tools {
namespace {

std::vector<GeoPolyline> SegmentsOf(const std::string& lines) {
  const StreetNetworkParse parse = ParseStreetNetwork("v1 44.99 8.99 45.01 9.01\n" + lines);
  EXPECT_EQ(parse.status, StreetNetworkParseStatus::Loaded);
  return RoutableStreetSegments(parse.network);
}

TEST(RoutableStreetsTest, ADetachedScrapOfStreetIsLeftOut) {
  // An L of two streets meeting at a shared point (and one 0.5 m off, which
  // the game joins too), and a scrap of street that joins nothing.
  const std::vector<GeoPolyline> segments = SegmentsOf(
      "45.0000000,9.0000000 45.0010000,9.0000000\n"
      "45.0010000,9.0000000 45.0010000,9.0010000\n"
      "45.0010040,9.0010000 45.0010040,9.0020000 45.0020000,9.0020000\n"
      "45.0001000,9.0005000 45.0002000,9.0005000\n");
  ASSERT_EQ(segments.size(), 4u);
  for (const GeoPolyline& segment : segments) {
    ASSERT_EQ(segment.size(), 2u);
    for (const GeoPoint& p : segment) EXPECT_NE(p.lon, 9.0005) << p.lat;
  }
}

TEST(RoutableStreetsTest, OfEquallyLargePartsTheFirstIsKept) {
  const std::vector<GeoPolyline> segments = SegmentsOf(
      "45.0000000,9.0000000 45.0010000,9.0000000\n"
      "45.0000000,9.0050000 45.0010000,9.0050000\n");
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_NEAR(segments[0][0].lon, 9.0, 1e-6);
  EXPECT_TRUE(SegmentsOf("").empty());
}

}  // namespace
}  // namespace kemu::tools
