/*
 * Exercises the stored route caches from text format to guide. Point lists and polyline groups are
 * written to JSON and parsed back with a status that separates damage from absence. Above that, a
 * guide reads its caches from the preferences when it is created, so these tests store values
 * first and call AddGuide afterwards. Per-target routes are stored under a key made of rounded
 * coordinates, and StreetGraphSet keeps the parsed list between loads.
 */
#include "game/routes/route_caches.h"

#include <gtest/gtest.h>

#include "engine/store/preference_store.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/street_graph_set.h"
#include "tests/support/route_guide_world.h"

namespace kemu {
namespace {

using test::RouteGuideWorld;

// Mixes a short decimal, a 14-decimal longitude, negative values and a zero, so lost digits or
// signs show up in the round trip.
const GeoPolyline kLine{{43.7310, 7.4215}, {-43.7311, 7.42161234567891}, {0, -0.5}};

TEST(RouteCachesTest, PointListAndPolylineGroupRoundTripInTheirShapes) {
  std::string error;
  const std::string list = PointListToJson(kLine, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(list.rfind("{\"items\":[{\"lat\":43.731,\"lon\":7.4215}", 0), 0u) << list;
  const PointListRead back = ParsePointList(list);
  ASSERT_EQ(back.status, CacheReadStatus::Loaded);
  EXPECT_EQ(back.points, kLine) << "doubles read back exactly";

  const std::vector<GeoPolyline> groups{kLine, {{2, 1}, {4, 3}}};
  const std::string group = PolylineGroupToJson(groups, error);
  // Whole numbers keep a decimal part, and "g" is the index of the polyline the point belongs to,
  // here 1 for the second group.
  EXPECT_NE(group.find("{\"lat\":2.0,\"lon\":1.0,\"g\":1}"), std::string::npos) << group;
  const PolylineGroupRead g = ParsePolylineGroup(group);
  ASSERT_EQ(g.status, CacheReadStatus::Loaded);
  EXPECT_EQ(g.polylines, groups);

  // Groups follow the first occurrence of each "g"; points keep their order.
  const PolylineGroupRead mixed =
      ParsePolylineGroup(R"({"items":[{"lat":1,"lon":1,"g":5},{"lat":2,"lon":2,"g":0},{"lat":3,"lon":3,"g":5}]})");
  ASSERT_EQ(mixed.status, CacheReadStatus::Loaded);
  // Group 5 comes first because it is seen first, not because of its number, and its points {1,1}
  // and {3,3} are joined across the point of group 0.
  EXPECT_EQ(mixed.polylines, (std::vector<GeoPolyline>{{{1, 1}, {3, 3}}, {{2, 2}}}));
}

TEST(RouteCachesTest, DamagedValuesAreCorruptAndRecordsWithoutItemsAreEmpty) {
  struct Case {
    const char* text;
    CacheReadStatus status;
  };
  // One bad point spoils the whole value: a missing or non-numeric coordinate, a latitude beyond
  // 90 or a fractional group. A missing or null "items" is NoItems, whereas an empty array is a
  // valid list with nothing in it.
  const Case cases[] = {
      {"", CacheReadStatus::Corrupt},
      {"{\"items\":[{\"lat\":1,", CacheReadStatus::Corrupt},
      {"[1,2]", CacheReadStatus::Corrupt},
      {R"({"items":"x"})", CacheReadStatus::Corrupt},
      {R"({"items":[{"lat":1}]})", CacheReadStatus::Corrupt},
      {R"({"items":[{"lat":"1","lon":2}]})", CacheReadStatus::Corrupt},
      {R"({"items":[{"lat":91,"lon":2}]})", CacheReadStatus::Corrupt},
      {R"({"items":[{"lat":1,"lon":2,"g":0.5}]})", CacheReadStatus::Corrupt},
      {R"({})", CacheReadStatus::NoItems},
      {R"({"items":null})", CacheReadStatus::NoItems},
      {R"({"items":[]})", CacheReadStatus::Loaded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PolylineGroupRead r = ParsePolylineGroup(c.text);
    EXPECT_EQ(r.status, c.status);
    // Only Corrupt carries an error text, so a caller can report damage without also warning about
    // a record that simply has no items.
    EXPECT_EQ(r.error.empty(), c.status != CacheReadStatus::Corrupt);
  }
  std::string error;
  // One NaN rejects the whole list: the result is empty and the error names the zero-based index
  // of the bad point.
  EXPECT_EQ(PointListToJson(GeoPolyline{{0, 0}, {1, std::nan("")}}, error), "");
  EXPECT_EQ(error, "items[1] no es un punto finito") << "a broken point is never stored";
}

TEST(RouteCachesTest, PerTargetKeyRoundsToFiveDecimalsOnBothSidesOfZero) {
  struct Case {
    double lat, lon;
    const char* key;
  };
  // 43.7310049 rounds down to 43.73100 and 43.7310051 up to 43.73101. Values that round to zero
  // lose their minus sign, otherwise points on either side of zero would get two keys for the same
  // rounded place.
  const Case cases[] = {
      {43.7310049, 7.4215, "RGM_RouteToTarget_v1_43.73100_7.42150"},
      {43.7310051, 7.42149999, "RGM_RouteToTarget_v1_43.73101_7.42150"},
      {-33.4489049, -70.6692651, "RGM_RouteToTarget_v1_-33.44890_-70.66927"},
      {-0.000004, 0.000004, "RGM_RouteToTarget_v1_0.00000_0.00000"},
      {-0.000006, -1e-9, "RGM_RouteToTarget_v1_-0.00001_0.00000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(RouteCacheKeyFor(c.lat, c.lon), c.key);
  }
  EXPECT_EQ(RouteCacheKeyFor(std::nan(""), 1), "") << "no key for a target without coordinates";
  EXPECT_EQ(InvariantFixed(-2.25, 6), "-2.250000");
}

class RouteGuideCacheTest : public ::testing::Test {
 protected:
  RouteGuideWorld w{{.startGps = false}};
};

TEST_F(RouteGuideCacheTest, CreationLoadsTheThreeCachesAndSavesWriteThemBack) {
  std::string e;
  // All three values must be in place before AddGuide, since the guide loads them on creation.
  engine::Prefs::SetString(RouteCacheKeys::CachedStreetPrefsKey, PointListToJson(kLine, e));
  engine::Prefs::SetString(RouteCacheKeys::CachedNamedStreetsPrefsKey, PolylineGroupToJson({kLine, kLine}, e));
  engine::Prefs::SetString(RouteCacheKeys::CachedAreaStreetsPrefsKey, PolylineGroupToJson({kLine}, e));
  RouteGuideManager& g = w.AddGuide();
  EXPECT_EQ(g.cachedStreetGeoPoints().items, kLine);
  // Two identical polylines stay two: loading does not merge duplicates.
  EXPECT_EQ(g.cachedNamedStreetPolylines().size(), 2u);
  EXPECT_EQ(g.AreaStreetPolylines().size(), 1u);
  EXPECT_TRUE(w.log.contains("[RouteGuideManager] Cargados 3 puntos de calle desde cache local."));
  EXPECT_TRUE(w.log.contains("[RouteGuideManager] Cargada red de calles del area desde cache local (1 calles)."));

  const GeoPolyline route{{43.73, 7.42}, {43.731, 7.421}};
  g.SaveCachedRoute(route);
  g.SaveRouteCacheForTarget(43.7310049, 7.4215, route);
  // Saving replaces the list in memory as well as the stored text, so both are checked.
  EXPECT_EQ(g.cachedStreetGeoPoints().items, route);
  EXPECT_EQ(ParsePointList(engine::Prefs::GetString(RouteCacheKeys::CachedStreetPrefsKey)).points, route);
  std::vector<GeoPoint> back;
  // 43.7310049 and 43.731001 both round to 43.73100, and 7.421504 rounds to 7.42150, so the key is
  // the same. 43.73102 below gives another key and misses.
  EXPECT_TRUE(g.TryLoadRouteCacheForTarget(43.731001, 7.421504, back)) << "same five decimals, same entry";
  EXPECT_EQ(back, route);
  EXPECT_FALSE(g.TryLoadRouteCacheForTarget(43.73102, 7.4215, back));
  g.SaveRouteCacheForTarget(1, 1, {{1, 1}});
  EXPECT_FALSE(engine::Prefs::HasKey(RouteCacheKeyFor(1, 1))) << "a single point is no route";
}

TEST_F(RouteGuideCacheTest, CorruptValuesAreIgnoredWithOneWarningEach) {
  engine::Prefs::SetString(RouteCacheKeys::CachedStreetPrefsKey, "{\"items\":[{\"lat\":");
  // A number stored where text is expected is treated as damage too and gets the same warning as a
  // broken text.
  engine::Prefs::SetInt(RouteCacheKeys::CachedAreaStreetsPrefsKey, 7);
  const std::string target = RouteCacheKeyFor(43.7310, 7.4207);
  // The JSON is well formed, but 1e999 does not fit in a double, so the second point is not finite
  // and the whole route is refused.
  engine::Prefs::SetString(target, R"({"items":[{"lat":43.7,"lon":7.4},{"lat":1e999,"lon":7}]})");
  RouteGuideManager& g = w.AddGuide();
  EXPECT_TRUE(g.cachedStreetGeoPoints().empty());
  EXPECT_TRUE(g.AreaStreetPolylines().empty());
  EXPECT_EQ(w.log.count(engine::LogLevel::Warning, "No se pudo cargar cache de calle: "), 1);
  EXPECT_EQ(w.log.count(engine::LogLevel::Warning, "No se pudo cargar cache de red de calles del area: "), 1);

  std::vector<GeoPoint> out;
  // Each of the five loads fails, yet one warning is logged; without that limit a repeated lookup
  // would flood the log.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(g.TryLoadRouteCacheForTarget(43.7310, 7.4207, out));
  EXPECT_EQ(w.log.count(engine::LogLevel::Warning, "No se pudo leer el cache de ruta del destino: "), 1)
      << "read on every failure, reported once";
  engine::Prefs::SetString(target, "otra cosa");
  EXPECT_FALSE(g.TryLoadRouteCacheForTarget(43.7310, 7.4207, out));
  EXPECT_EQ(w.log.count(engine::LogLevel::Warning, "No se pudo leer el cache de ruta del destino: "), 2)
      << "a different damage is news";
}

TEST_F(RouteGuideCacheTest, TargetCacheMemoRereadsOnlyWhenTheStoredTextChangesLength) {
  const RouteStrategySettings strategy;
  const OverpassAreaSettings overpass;
  StreetGraphSet streets(strategy, overpass);
  const GeoPoint target{43.7310, 7.4207};
  // Asking before anything is stored also checks that this miss does not hide the entry saved
  // next.
  EXPECT_EQ(streets.TryLoadRouteCacheForTargetCached(target), nullptr);
  EXPECT_FALSE(streets.HasRouteCacheForTarget(target));
  streets.SaveRouteCacheForTarget(target, {{43.73, 7.42}, {43.731, 7.421}});
  const SignedList<GeoPoint>* first = streets.TryLoadRouteCacheForTargetCached(target);
  ASSERT_NE(first, nullptr);
  // The identity is compared because the points alone could not show whether the list was kept or
  // parsed again into an equal one.
  const std::uint32_t id = first->identity();
  EXPECT_EQ(streets.TryLoadRouteCacheForTargetCached(target)->identity(), id) << "not parsed again";
  // The third point lengthens the stored text, so the next load must drop the remembered two-point
  // list and return three points.
  streets.SaveRouteCacheForTarget(target, {{43.73, 7.42}, {43.731, 7.421}, {43.732, 7.422}});
  ASSERT_NE(streets.TryLoadRouteCacheForTargetCached(target), nullptr);
  EXPECT_EQ(streets.TryLoadRouteCacheForTargetCached(target)->size(), 3u);
  EXPECT_TRUE(streets.HasRouteCacheForTarget(target));
}

}  // namespace
}  // namespace kemu
