#pragma once
// A map scene for route-guide tests: a fresh engine on a manual clock with
// the map view and tile-set on an object tagged "Map" (centred on the baked
// street network, no tile downloads), the avatar tagged "Player" driven by
// the test, a scripted GPS, a target building anchored at a chosen point,
// and the guide wired to them. Area-street downloads go to a refused port.
// Every step first hands over the HTTP answers already on their way, so a
// request to a loopback server ends in the frame after it was sent.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/location/location_scripted_source.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "game/routes/route_guide_manager.h"
#include "tests/support/http_frames.h"
#include "tests/support/refused_port.h"
#include "tests/support/test_world.h"

namespace kemu::test {

// Metres north/east of a point, in degrees (flat, as the route code measures).
GeoPoint OffsetMeters(GeoPoint from, double northMeters, double eastMeters);

// The routing service's answer carrying `route` exactly (a coordinate list).
std::string OrsAnswerWith(const GeoPolyline& route, double distanceMeters, double durationSeconds);
// The path a guide posts to when its base address is `base` + "/ors".
inline constexpr const char* kOrsAnswerPath = "/ors/v2/directions/foot-walking";

class RouteGuideWorld {
 public:
  static constexpr double kDt = 0.125;  // exact in binary: waits end on whole frames
  // Inside the baked network, on the Cathedral's square.
  static constexpr double kPlayerLat = 43.7303, kPlayerLon = 7.4228;

  struct Options {
    bool startGps = true;              // wait for the first real fix before adding the guide
    float zoom = 20;                   // map zoom
    GeoPoint target{43.7310, 7.4207};  // anchored target building (by the Palace)
  };

  RouteGuideWorld();
  explicit RouteGuideWorld(Options options);
  ~RouteGuideWorld();

  // Adds the guide on a fresh object; `configure` runs before its creation,
  // as a scene sets fields first.
  RouteGuideManager& AddGuide(const std::function<void(RouteGuideManager&)>& configure = {});

  // The avatar's logical and displayed position (and its world transform).
  void MoveAvatar(GeoPoint p);
  void MoveAvatarDisplayedOnly(GeoPoint p);
  void ClearAvatar() { hasAvatar_ = false; }
  // The GPS reading; published at the service's next tick.
  void MoveGps(GeoPoint p);
  // Both, then steps until the GPS published it.
  void MovePlayer(GeoPoint p);
  void SetZoom(float zoom);

  void Step(double dt = kDt) { StepAfterAnswers(world, dt); }
  void StepFor(double seconds) { RunAfterAnswersFor(world, seconds, kDt); }
  // Steps until `done` holds, at most `maxFrames` frames; whether it held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) Step();
    return done();
  }
  // A routing service that refuses every connection, with a key to ask it.
  void RefuseRoutingService(RouteGuideManager& g) { UseRoutingService(g, refused.url("/")); }
  // The routing service at `baseUrl`, with a key to ask it.
  static void UseRoutingService(RouteGuideManager& g, const std::string& baseUrl) {
    g.settings.ors.orsApiKey = "clave-de-prueba";
    g.settings.ors.orsBaseUrl = baseUrl;
  }
  // Streets stored as the downloaded area before the guide is added, so it
  // finds them at creation.
  void StoreAreaStreets(const std::vector<GeoPolyline>& streets);
  double Now() const;

  engine::LogCapture log;           // before the world: components log until shutdown
  std::vector<std::string> errors;  // OnRouteError messages
  int calculated = 0, reached = 0;
  std::vector<bool> zoneChanges;
  test::RefusedPort refused;
  TestWorld world;
  engine::ScriptedLocationSource* gpsSource = nullptr;
  engine::GameObject* mapObject = nullptr;
  engine::MapView* map = nullptr;
  engine::TileSetControl* tiles = nullptr;
  engine::GameObject* player = nullptr;
  engine::GameObject* building = nullptr;
  RouteGuideBuildingAnchor anchor;
  RouteGuideManager* guide = nullptr;

 private:
  void PlaceObjects();
  GeoPoint avatar_{};
  GeoPoint displayed_{};
  bool hasAvatar_ = false;
};

}  // namespace kemu::test
