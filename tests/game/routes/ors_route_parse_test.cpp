/*
 * Feeds answer texts to ParseOrsRoute and checks the points, totals and status it returns. One
 * table gives the same route in three geometry forms, which must all parse to the same points. The
 * other lists answers without a usable route and separates those that can be read but hold no
 * route from those that are malformed.
 */
#include "game/routes/ors_route_parse.h"

#include <gtest/gtest.h>

namespace kemu {
namespace {

// The size assertion returns only from this helper, which protects the loop from reading past the
// shorter list; the calling test carries on with its other checks.
void ExpectPoints(const GeoPolyline& got, const GeoPolyline& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].lon, want[i].lon, 1e-9) << i;
    EXPECT_NEAR(got[i].lat, want[i].lat, 1e-9) << i;
  }
}

// The JSON lists hold longitude first and GeoPoint holds latitude first, so [-120.2,38.5] must
// come back as {38.5, -120.2}. A swap would fail here, as the two numbers differ widely.
TEST(OrsRouteParseTest, GeometryFromEncodedPolylineCoordinateListOrGeoJson) {
  const GeoPolyline expected = {{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}};
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"encoded",
       R"({"routes":[{"summary":{"distance":512.3,"duration":368.9},"geometry":"_p~iF~ps|U_ulLnnqC_mqNvxq`@"}]})"},
      {"coordinate list", R"({"routes":[{"summary":{"distance":512.3,"duration":368.9},)"
                          R"("geometry":[[-120.2,38.5],[-120.95,40.7],[-126.453,43.252]]}]})"},
      {"geojson", R"({"type":"FeatureCollection","features":[{"geometry":{"type":"LineString",)"
                  R"("coordinates":[[-120.2,38.5],[-120.95,40.7],[-126.453,43.252]]},)"
                  R"("properties":{"summary":{"distance":512.3,"duration":368.9}}}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OrsRouteParse r = ParseOrsRoute(c.text);
    ASSERT_EQ(r.status, OrsRouteStatus::Ok) << r.error;
    ExpectPoints(r.points, expected);
    EXPECT_DOUBLE_EQ(r.distanceMeters, 512.3);
    EXPECT_DOUBLE_EQ(r.durationSeconds, 368.9);
  }
}

// SinGeometria is for an object that can be read but gives fewer than two points, such as an empty
// route list. Ilegible is for text or geometry that breaks the format, and one bad point is
// enough: [181,43.73] rejects the answer although the point before it is valid. A JSON array at
// the top level is Ilegible as well.
TEST(OrsRouteParseTest, AnswersWithoutAUsableRoute) {
  struct Case {
    const char* name;
    const char* text;
    OrsRouteStatus status;
  };
  const Case cases[] = {
      {"one point", R"({"routes":[{"summary":{},"geometry":"_p~iF~ps|U"}]})", OrsRouteStatus::SinGeometria},
      {"no routes", R"({"routes":[]})", OrsRouteStatus::SinGeometria},
      {"error object", R"({"error":{"code":2010,"message":"Could not find routable point"}})",
       OrsRouteStatus::SinGeometria},
      {"cut-off polyline", R"({"routes":[{"geometry":"_p~iF~ps|U_ulL"}]})", OrsRouteStatus::Ilegible},
      {"bad polyline character", R"({"routes":[{"geometry":"_p~iF ~ps|U"}]})", OrsRouteStatus::Ilegible},
      {"polyline summing beyond 64 bits", R"({"routes":[{"geometry":"iO`~n`~nqy_nq_NO`~nqnmqq_nq_NO`~nqnmqq"}]})",
       OrsRouteStatus::Ilegible},
      {"not JSON", "<html>bad gateway</html>", OrsRouteStatus::Ilegible},
      // Points off the globe and sums past 64 bits are a malformed answer, never drawn or cached.
      {"latitude of 500", R"({"routes":[{"geometry":"ka|iGowhl@sdz_vA?"}]})", OrsRouteStatus::Ilegible},
      {"longitude of -200", R"({"routes":[{"geometry":"ka|iGowhl@?ng_qf@"}]})", OrsRouteStatus::Ilegible},
      {"listed longitude of 181", R"({"routes":[{"geometry":[[7.42,43.73],[181,43.73]]}]})", OrsRouteStatus::Ilegible},
      {"GeoJSON latitude of -91", R"({"features":[{"geometry":{"coordinates":[[7.42,43.73],[7.42,-91]]}}]})",
       OrsRouteStatus::Ilegible},
      {"sum that overflows", R"({"routes":[{"geometry":"~bidP?~~~~~~~~~~~~N?"}]})", OrsRouteStatus::Ilegible},
      {"JSON but no object", "[1,2]", OrsRouteStatus::Ilegible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OrsRouteParse r = ParseOrsRoute(c.text);
    EXPECT_EQ(r.status, c.status) << r.error;
    // Both failing statuses must come with an error text, including answers that are valid JSON.
    EXPECT_FALSE(r.error.empty());
  }
}

}  // namespace
}  // namespace kemu
