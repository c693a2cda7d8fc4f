// The route guide's settings as a scene finds them before it sets any: every
// editor-set field with its code default, in one record.
#include "game/routes/route_guide_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/kemu_brand_colors.h"
#include "game/routes/route_guide_manager.h"
#include "tests/support/route_guide_world.h"

namespace kemu {
namespace {

// Widens a bool, an integer or a float to double so one table can hold every kind of setting. The
// widening is exact, so a float field set to 1.2f still equals the literal 1.2f in the expected
// column, and true compares as 1.
template <typename T>
double Number(T value) {
  return static_cast<double>(value);
}

TEST(RouteGuideSettingsTest, EveryEditorSetFieldHasItsDefault) {
  // A bare settings object is enough here: no world, engine or guide is created, so what is read
  // is what the member initialisers give and nothing has had a chance to adjust it.
  const RouteGuideSettings s;
  const RouteStrategySettings& r = s.strategy;
  const RouteDrawingSettings& d = s.drawing;
  // Each row pairs a field with its literal. For a float field whose default has no exact binary
  // form the literal needs its f suffix: 1.2 and 1.2f differ by about 5e-8 as doubles, far more
  // than the comparison below allows. The zone centre has no suffix because its latitude and
  // longitude are expected at double precision.
  const struct {
    const char* name;
    double value;
    double expected;
  } numbers[] = {
      {"recalculateInterval", Number(r.recalculateInterval), 8},
      {"rerouteDeviationMeters", Number(s.rerouteDeviationMeters), 25},
      {"requestTimeoutSeconds", Number(s.ors.requestTimeoutSeconds), 8},
      {"minSecondsBetweenRouteRequests", Number(r.minSecondsBetweenRouteRequests), 45},
      {"maxRetryBackoffSeconds", Number(r.maxRetryBackoffSeconds), 120},
      {"useBakedStreetNetwork", Number(r.useBakedStreetNetwork), true},
      {"networkSnapMeters", Number(r.networkSnapMeters), 120},
      {"networkRerouteMeters", Number(s.networkRerouteMeters), 14},
      {"metrosMinimosDeUnion", Number(s.metrosMinimosDeUnion), 6},
      {"localFirstRouting", Number(r.localFirstRouting), true},
      {"deviationConfirmSeconds", Number(s.deviationConfirmSeconds), 1.2f},
      {"localRerouteMinInterval", Number(s.localRerouteMinInterval), 1.5f},
      {"maxLocalGraphSnapMeters", Number(r.maxLocalGraphSnapMeters), 70},
      {"localDetourFactorLimit", Number(r.localDetourFactorLimit), 3},
      {"maxOrsRequestsPerDevicePerDay", Number(s.ors.maxOrsRequestsPerDevicePerDay), 150},
      {"lineWidthMeters", Number(d.lineWidthMeters), 2.5f},
      {"alturaSobrePisoFraccion", Number(d.alturaSobrePisoFraccion), 0.0012f},
      {"alturaSobrePisoMin", Number(d.alturaSobrePisoMin), 0.05f},
      {"alturaSobrePisoMax", Number(d.alturaSobrePisoMax), 1.2f},
      {"flechaDeInicio", Number(d.flechaDeInicio), true},
      {"flechaLargoEnAnchos", Number(d.flechaLargoEnAnchos), 2.4f},
      {"separacionNubaroEnAnchos", Number(d.separacionNubaroEnAnchos), 1},
      {"flowSpeed", Number(d.flowSpeed), 1.4f},
      {"markerPulseSpeed", Number(d.markerPulseSpeed), 2.2f},
      {"markerPulseAmount", Number(d.markerPulseAmount), 0.35f},
      {"markerRingRadius", Number(d.markerRingRadius), 10},
      {"markerCoreSize", Number(d.markerCoreSize), 3},
      {"markerSparkleCount", Number(d.markerSparkleCount), 10},
      {"markerSparkleRiseHeight", Number(d.markerSparkleRiseHeight), 12},
      {"markerSparkleSize", Number(d.markerSparkleSize), 0.9f},
      {"markerSparkleSpeed", Number(d.markerSparkleSpeed), 0.55f},
      {"arrivalPullBackUnits", Number(s.arrivalPullBackUnits), 8},
      {"arrivalPullBackMetrosAnclado", Number(s.arrivalPullBackMetrosAnclado), 6},
      {"destinoEnAnfitrion", Number(s.destinoEnAnfitrion), true},
      {"unirLineaAlMarcador", Number(d.unirLineaAlMarcador), true},
      {"arrivalDistance", Number(s.arrivalDistance), 5},
      {"arrivalDistanceMeters", Number(s.arrivalDistanceMeters), 8},
      {"maxSnapToStreetMeters", Number(s.maxSnapToStreetMeters), 40},
      {"areaStreetFetchRadiusMeters", Number(s.overpass.areaStreetFetchRadiusMeters), 500},
      {"overpassMaxIntentos", Number(s.overpass.overpassMaxIntentos), 3},
      {"overpassEsperaReintentoSegundos", Number(s.overpass.overpassEsperaReintentoSegundos), 10},
      {"limitarAZonaDeServicio", Number(s.zone.limitarAZonaDeServicio), true},
      {"zonaCentroLat", Number(s.zone.zonaCentroLat), 43.7310},
      {"zonaCentroLon", Number(s.zone.zonaCentroLon), 7.4215},
      {"zonaRadioKm", Number(s.zone.zonaRadioKm), 25},
      {"zonaHisteresisKm", Number(s.zone.zonaHisteresisKm), 1},
      {"nuncaLineaRecta", Number(r.nuncaLineaRecta), true},
      {"rejoinAdelanteMetros", Number(r.rejoinAdelanteMetros), 40},
      {"useBakedLegs", Number(r.useBakedLegs), true},
      {"bakedTargetMatchMeters", Number(r.bakedTargetMatchMeters), 70},
      {"bakedLegSnapMeters", Number(r.bakedLegSnapMeters), 60},
      {"MetersPerDegreeLatForLine", Number(RouteDrawingSettings::MetersPerDegreeLatForLine), 111320},
  };
  for (const auto& n : numbers) {
    // The trace adds the row's name to a failure message, which would otherwise show the same
    // source line for every row.
    SCOPED_TRACE(n.name);
    // Allows a difference of 4 units in the last place of a double, so in practice the default
    // must match exactly. As an EXPECT it lets the loop go on, and one run lists every default
    // that has changed.
    EXPECT_DOUBLE_EQ(n.value, n.expected);
  }
  // Text defaults have a table of their own because they cannot pass through the numeric
  // conversion. The values are held as std::string, so the comparison is by content and not by
  // address.
  const struct {
    const char* name;
    std::string value;
    std::string expected;
  } texts[] = {
      {"targetBuildingName", s.targetBuildingName, ""},
      {"orsApiKey", s.ors.orsApiKey, "PON_AQUI_TU_API_KEY_DE_OPENROUTESERVICE"},
      {"orsBaseUrl", s.ors.orsBaseUrl, "https://api.openrouteservice.org"},
      {"direccionesBaseUrl", s.zone.direccionesBaseUrl, "https://www.google.com/maps/dir/?api=1&destination="},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.value, t.expected);
  }
  // The two line colours and the marker colour share one brand colour by default, so a change to
  // any one of them alone fails here.
  for (const engine::Color& c : {d.lineColorA, d.lineColorB, d.markerColor}) {
    EXPECT_EQ(c, KeMuBrandColors::Naranja);
  }
}

// What a fresh guide reads out before any route, and its constants.
TEST(RouteGuideSettingsTest, AFreshGuideStartsFromTheDefaults) {
  // The guide is read straight after creation, with no GPS started and no step taken, so these are
  // its starting values and not the result of a first update.
  test::RouteGuideWorld w{{.startGps = false}};
  const RouteGuideManager& g = w.AddGuide();
  // Source and failure kind both have a value of their own for "none yet", so a guide that has
  // never computed a route can be told from one whose route failed.
  EXPECT_EQ(g.LastRouteSource(), RouteSource::Ninguna);
  EXPECT_EQ(g.LastRouteFailureKind(), RouteFailureKind::Ninguno);
  EXPECT_FALSE(g.IsRouteActive());
  EXPECT_FALSE(g.IsCalculating());
  EXPECT_FALSE(g.LastRouteUsedFallback());
  EXPECT_FALSE(g.FueraDeZonaDeServicio());
  EXPECT_FALSE(g.rutaOcultaPorDialogo());
  EXPECT_FALSE(g.graphRefSet());
  // The last visible route is an optional, so "nothing was ever shown" is a state apart from an
  // empty list of points.
  EXPECT_FALSE(g.lastVisibleRoute().has_value());
  EXPECT_EQ(g.avisoZona(), nullptr);
  EXPECT_TRUE(g.RouteGeoPointsReadOnly().empty());
  EXPECT_TRUE(g.lastGoodRouteGeoPoints().empty());
  EXPECT_TRUE(g.baseRouteGeo().empty());
  // Distance, duration and remaining metres start at -1, which no real route can have, while 0
  // would read as having arrived. The last local attempt starts at -999, far more than the 1.5
  // second minimum interval before time 0. The float readings widen to double without loss, and
  // the integers go through Number because braces refuse an integer variable for a double.
  const struct {
    const char* name;
    double value;
    double expected;
  } numbers[] = {
      {"LastRouteDistanceMeters", g.LastRouteDistanceMeters(), -1},
      {"LastRouteDurationSeconds", g.LastRouteDurationSeconds(), -1},
      {"routeProgressSegment", Number(g.routeProgressSegment()), 0},
      {"deviationSince", g.deviationSince(), -1},
      {"lastLocalRouteAttempt", g.lastLocalRouteAttempt(), -999},
      {"lastDeviationMeters", g.lastDeviationMeters(), 0},
      {"remainingRouteMeters", g.remainingRouteMeters(), -1},
      {"lastRecalcTime", g.lastRecalcTime(), 0},
      {"consecutiveRouteFailures", Number(g.consecutiveRouteFailures()), 0},
      {"MaxConsecutiveFailuresBeforeFallback", Number(RouteGuideManager::MaxConsecutiveFailuresBeforeFallback), 3},
  };
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.name);
    EXPECT_DOUBLE_EQ(n.value, n.expected);
  }
  // These strings name entries in the preference store, so they are part of the saved format:
  // after a rename, whatever was saved under the old key would no longer be found. The comparison
  // is of characters, not of pointers.
  EXPECT_STREQ(RouteGuideManager::CachedStreetPrefsKey, "RGM_CachedStreetGeoPoints_v1");
  EXPECT_STREQ(RouteGuideManager::CachedNamedStreetsPrefsKey, "RGM_CachedNamedStreetPolylines_v1");
  EXPECT_STREQ(RouteGuideManager::CachedAreaStreetsPrefsKey, "RGM_CachedAreaStreetPolylines_v1");
  EXPECT_STREQ(RouteGuideManager::RouteCachePrefsPrefix, "RGM_RouteToTarget_v1_");
}

TEST(RouteGuideSettingsTest, TheSnappingRadiusIsHeldWithin30To50MetresFromCreationOn) {
  // One case below the range, one inside it and one above: 10 is raised to 30, 40 stays, and 80 is
  // lowered to 50.
  const struct { float set, held; } cases[] = {{10, 30}, {40, 40}, {80, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    // Each case needs a world and guide of its own, because the value under test is the one
    // present while the guide is being created.
    test::RouteGuideWorld w{{.startGps = false}};
    // The callback writes the raw radius during creation, and the limit has been applied by the
    // time AddGuide returns. No step is taken before the check, so a limit applied in a later
    // update would fail this test.
    const RouteGuideManager& g = w.AddGuide([&](RouteGuideManager& m) { m.settings.maxSnapToStreetMeters = c.set; });
    EXPECT_FLOAT_EQ(g.settings.maxSnapToStreetMeters, c.held);
  }
}

}  // namespace
}  // namespace kemu
