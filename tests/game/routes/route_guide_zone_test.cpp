/*
 * Drives a guide across the edge of a 2 km service zone and checks what changes on each side. The
 * fixture centres the zone on the player's starting place, so GoTo can state each position as
 * kilometres north of the centre and then run time until the zone test has fired. Leaving clears
 * the route, hides the line and shows a notice; returning brings guidance back. The zone-change
 * list records false for leaving and true for returning, which lets the tests count crossings as
 * well as read the present state.
 */
#include <gtest/gtest.h>

#include "engine/device/url_opener.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/canvas/button.h"
#include "game/routes/route_caches.h"
#include "game/routes/route_guide_manager.h"
#include "game/ui/kemu_modal_kit.h"
#include "tests/support/route_guide_world.h"

namespace kemu {
namespace {

using test::RouteGuideWorld;

// Length of one degree of latitude on a sphere of 6371 km radius, about 111.19 km. Moving due
// north keeps longitude out of the distance.
constexpr double kKmPerDegree = 6371.0 * 3.14159265358979323846 / 180.0;
constexpr float kRadioKm = 2;
const GeoPoint kCentro{RouteGuideWorld::kPlayerLat, RouteGuideWorld::kPlayerLon};

GeoPoint KmNorth(double km) { return {kCentro.lat + km / kKmPerDegree, kCentro.lon}; }

class RouteGuideZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.AddGuide([](RouteGuideManager& m) {
      m.settings.zone.zonaCentroLat = kCentro.lat;
      m.settings.zone.zonaCentroLon = kCentro.lon;
      m.settings.zone.zonaRadioKm = kRadioKm;
    });
    w.Step();
  }
  // Moves the player and lets the once-a-second zone test run.
  void GoTo(double kmFromCentre) {
    // The step time of 1.25 seconds is longer than the one second between zone tests, so at least
    // one falls after the move.
    w.MovePlayer(KmNorth(kmFromCentre));
    w.StepFor(1.25);
  }
  RouteGuideManager& g() { return *w.guide; }

  RouteGuideWorld w;
};

TEST_F(RouteGuideZoneTest, HysteresisKeepsEachStateUntilTheFarSideOfTheMargin) {
  struct Leg {
    double km;
    bool outside;
  };
  GoTo(kRadioKm + 0.5);
  g().StartRoute();
  // With radius 2 and the default margin of 1, the guide leaves beyond 3 km and returns within 1
  // km. The distances 2.5, 3.2, 1.5, 0.8 and 2.9 therefore give inside, outside, still outside,
  // inside, inside.
  const Leg legs[] = {
      {kRadioKm + 0.5, false},  // inside stays inside up to R + 1
      {kRadioKm + 1.2, true},   // left
      {kRadioKm - 0.5, true},   // coming back takes R - 1
      {kRadioKm - 1.2, false},  // back inside
      {kRadioKm + 0.9, false},
  };
  for (const Leg& leg : legs) {
    SCOPED_TRACE(leg.km);
    GoTo(leg.km);
    EXPECT_EQ(g().FueraDeZonaDeServicio(), leg.outside);
  }
  // Two changes for five legs: staying within the margin reports nothing.
  EXPECT_EQ(w.zoneChanges, (std::vector<bool>{false, true}));
}

TEST_F(RouteGuideZoneTest, OneNoticePerOutOfZoneSpellAndRequestsAreBlocked) {
  g().StartRoute();
  GoTo(kRadioKm + 1.5);
  ASSERT_TRUE(g().FueraDeZonaDeServicio());
  EXPECT_TRUE(g().RouteGeoPointsReadOnly().empty());
  EXPECT_FALSE(g().drawing()->line()->enabled());
  std::shared_ptr<KemuModalKit::Handle> notice = KemuModalKit::Current();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice, g().avisoZona());
  notice->Close();
  EXPECT_EQ(g().avisoZona(), nullptr) << "closing forgets the handle";

  const std::size_t errorsBefore = w.errors.size();
  // Three requests over 4.5 seconds span several zone tests, giving both the request and the
  // notice repeated chances to appear again.
  for (int i = 0; i < 3; ++i) {
    g().RequestRoute();
    w.StepFor(1.5);
  }
  EXPECT_EQ(w.errors.size(), errorsBefore) << "nothing is requested from outside the zone";
  EXPECT_EQ(KemuModalKit::Current(), nullptr) << "the notice is not shown twice in one spell";
  EXPECT_EQ(w.zoneChanges, (std::vector<bool>{false}));

  GoTo(kRadioKm - 1.5);
  EXPECT_FALSE(g().FueraDeZonaDeServicio());
  EXPECT_TRUE(g().drawing()->line()->enabled()) << "guidance resumes";
  GoTo(kRadioKm + 1.5);
  EXPECT_NE(KemuModalKit::Current(), nullptr) << "a new spell, a new notice";
  EXPECT_EQ(w.zoneChanges, (std::vector<bool>{false, true, false}));
}

TEST_F(RouteGuideZoneTest, NoticeButtonOpensDirectionsToTheLatchedDestination) {
  g().StartRoute();
  double lat = 0, lon = 0;
  ASSERT_TRUE(g().TryGetTargetGeo(lat, lon));
  GoTo(kRadioKm + 1.5);
  ASSERT_NE(g().avisoZona(), nullptr);
  g().avisoZona()->primaryButton->Click();
  const std::vector<std::string>& opened = w.world.engine().urlOpener().recorded();
  ASSERT_EQ(opened.size(), 1u);
  // Coordinates are written with six decimals in a locale-independent form, since a decimal comma
  // would run into the comma between latitude and longitude.
  EXPECT_EQ(opened[0], std::string(ServiceZoneSettings{}.direccionesBaseUrl) + InvariantFixed(lat, 6) + "," +
                           InvariantFixed(lon, 6) + "&travelmode=driving");
  EXPECT_EQ(g().avisoZona(), nullptr) << "the button closes the notice";

  // The notice is already closed, so the action is called directly. The expected coordinates are
  // those of the centre set by the fixture, not the default centre.
  g().SetTarget(nullptr);
  g().AbrirGoogleMapsAlDestino();
  EXPECT_EQ(opened.back(),
            std::string(ServiceZoneSettings{}.direccionesBaseUrl) + "43.730300,7.422800" + "&travelmode=driving")
      << "without a destination: the zone centre";
}

}  // namespace
}  // namespace kemu
