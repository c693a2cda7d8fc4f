// The service zone without the guide: the hysteresis and the once-a-second
// test, the blocked requests, and the external map link.
#include "game/routes/service_zone.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace kemu {
namespace {

// Kilometres in one degree of latitude on a sphere of radius 6371 km, about 111.19. It holds along
// a meridian only, which is why KmNorth leaves the longitude at the centre's.
constexpr double kKmPerDegree = 6371.0 * 3.14159265358979323846 / 180.0;

class ServiceZoneTest : public ::testing::Test {
 protected:
  ServiceZoneTest() {
    settings.zonaCentroLat = 43.7303;
    settings.zonaCentroLon = 7.4228;
    settings.zonaRadioKm = 2;
  }
  GeoPoint KmNorth(double km) const { return {settings.zonaCentroLat + km / kKmPerDegree, settings.zonaCentroLon}; }

  ServiceZoneSettings settings;
  // Declared after settings, which it is built from. The constructor body and several tests change
  // settings later and expect the zone to follow, so it must not work from a copy taken here.
  ServiceZone zone{settings};
};

TEST_F(ServiceZoneTest, RevisarChangesStateAcrossTheFarSideOfTheMarginAtMostOnceASecond) {
  struct Step {
    double now;
    double km;  // < 0: no position
    ServiceZone::Cambio cambio;
  };
  using C = ServiceZone::Cambio;
  // With R = 2 and a margin of 1, leaving takes more than 3 km and coming back less than 1 km. The
  // rows share one zone, so their order matters: 1.5 km is within the radius, yet gives Ninguno
  // because the zone is already outside.
  const Step steps[] = {
      {0, 2.9, C::Ninguno},    // inside stays inside up to R + 1
      {1, 3.1, C::Entrar},     // left
      {1.5, 0, C::Ninguno},    // not tested again within the second
      {2.5, -1, C::Ninguno},   // no position: the state stays
      {3.5, 1.5, C::Ninguno},  // coming back takes R - 1
      {4.5, 0.9, C::Salir},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    // A value no distance can have, so the check after Entrar proves that Revisar wrote the
    // distance.
    float km = -5;
    const auto position = s.km >= 0 ? std::optional<GeoPoint>(KmNorth(s.km)) : std::nullopt;
    EXPECT_EQ(zone.Revisar(s.now, position, km), s.cambio);
    if (s.cambio == C::Entrar) {
      EXPECT_NEAR(km, s.km, 0.001);
      zone.Entrar();
    }
    if (s.cambio == C::Salir) zone.Salir();
  }
  EXPECT_FALSE(zone.FueraDeZona());

  zone.Entrar();
  settings.limitarAZonaDeServicio = false;
  float km = 0;
  // Second 9 is well past the last test at 4.5, and 50 km is far outside, so only the switched-off
  // limit can explain Salir.
  EXPECT_EQ(zone.Revisar(9, KmNorth(50), km), C::Salir) << "switching the limit off leaves the outside state";
}

TEST_F(ServiceZoneTest, RequestsAreBlockedOnlyOutsideWithAPosition) {
  EXPECT_FALSE(zone.Bloqueo(KmNorth(2.9)).has_value());
  ASSERT_TRUE(zone.Bloqueo(KmNorth(3.5)).has_value());
  EXPECT_NEAR(*zone.Bloqueo(KmNorth(3.5)), 3.5, 0.001);
  EXPECT_FALSE(zone.Bloqueo(std::nullopt).has_value()) << "no position, no block";
  EXPECT_TRUE(settings.FueraDelRadioConMargen(KmNorth(3.1)));
  EXPECT_FALSE(settings.FueraDelRadioConMargen(KmNorth(2.9)));
  settings.limitarAZonaDeServicio = false;
  EXPECT_FALSE(zone.Bloqueo(KmNorth(30)).has_value());
  EXPECT_FALSE(settings.FueraDelRadioConMargen(KmNorth(30)));
  EXPECT_TRUE(zone.EnZonaDeServicio(KmNorth(30)).dentro);
}

TEST_F(ServiceZoneTest, TheExternalLinkLeadsToTheDestinationOrTheCentre) {
  test::TestWorld world;
  zone.AbrirMapaExterno(GeoPoint{1.5, -2.25});
  // Held by reference, so links opened further down show up here without asking again.
  const std::vector<std::string>& opened = world.engine().urlOpener().recorded();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], settings.direccionesBaseUrl + "1.500000,-2.250000&travelmode=driving");
  EXPECT_TRUE(opened[0].ends_with("?api=1&destination=1.500000,-2.250000&travelmode=driving"));
  zone.AbrirMapaExterno(std::nullopt);
  EXPECT_EQ(opened.back(), settings.direccionesBaseUrl + "43.730300,7.422800&travelmode=driving")
      << "without a destination: the zone centre";
  // The count stays at the two links opened above.
  zone.AbrirMapaExterno(GeoPoint{std::nan(""), 0});
  EXPECT_EQ(opened.size(), 2u) << "no link to a destination without coordinates";
}

}  // namespace
}  // namespace kemu
