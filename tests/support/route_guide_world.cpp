/*
 * Sets up the map, avatar, building and scripted GPS in the constructor, then adds the guide on
 * request. The guide's scene hooks read this object's fields at each call, so a test steers it by
 * moving the avatar or changing the anchor. The avatar's logical and displayed positions are held
 * apart, and scene objects are placed from the displayed one. The guide's events are collected in
 * plain counters and lists for tests to check.
 */
#include "tests/support/route_guide_world.h"

#include <cmath>

#include "engine/location/location_service.h"
#include "engine/mapview/tile_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/store/preference_store.h"
#include "game/map/gps_location_service.h"
#include "game/routes/route_caches.h"
#include "game/routes/routing_service_number_text.h"
#include "tests/support/no_tile_fetcher.h"

namespace kemu::test {

GeoPoint OffsetMeters(GeoPoint from, double northMeters, double eastMeters) {
  // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees north it is half
  // as long as at the equator, so the same metres east take twice the degrees.
  const double mLon = kMetersPerDegree * std::cos(from.lat * 3.14159265358979323846 / 180.0);
  return {from.lat + northMeters / kMetersPerDegree, from.lon + eastMeters / mLon};
}

std::string OrsAnswerWith(const GeoPolyline& route, double distanceMeters, double durationSeconds) {
  std::string coordinates;
  for (const GeoPoint& p : route) {
    if (!coordinates.empty()) coordinates += ",";
    // Longitude comes first in each pair, the reverse of GeoPoint's lat, lon order.
    coordinates += "[" + ShortestRoundTripText(p.lon) + "," + ShortestRoundTripText(p.lat) + "]";
  }
  return R"({"routes":[{"summary":{"distance":)" + ShortestRoundTripText(distanceMeters) + R"(,"duration":)" +
         ShortestRoundTripText(durationSeconds) + R"(},"geometry":[)" + coordinates + "]}]}";
}

RouteGuideWorld::RouteGuideWorld() : RouteGuideWorld(Options{}) {}

RouteGuideWorld::RouteGuideWorld(Options options) {
  engine::Engine& e = world.engine();
  mapObject = e.CreateObject("Map");
  mapObject->SetTag("Map");
  map = mapObject->AddComponent<engine::MapView>();
  tiles = mapObject->AddComponent<engine::TileSetControl>();
  map->tileManager().SetFetcher(std::make_shared<NoTileFetcher>());
  tiles->Resize(4096, 4096, 840, 840);
  map->SetCenter(7.4230, 43.73125);
  map->SetZoom(options.zoom);

  player = e.CreateObject("Player");
  player->SetTag("Player");
  building = e.CreateObject("Catedral");
  anchor = {.hasGeo = true, .lat = options.target.lat, .lon = options.target.lon};

  auto owned = std::make_unique<engine::ScriptedLocationSource>();
  // The raw pointer is taken before ownership moves to the location service; gpsSource does not
  // own the source.
  gpsSource = owned.get();
  engine::LocationService::Install(e, std::move(owned));
  gpsSource->SetPosition(kPlayerLat, kPlayerLon, 5);
  e.CreateObject("GPS")->AddComponent<GPSLocationService>();
  // This also places the scene objects, so the player, the building, the tile set and the anchor
  // must be set by now.
  MoveAvatar({kPlayerLat, kPlayerLon});
  if (options.startGps) {
    // Waits at most 80 frames of 0.125 s, 10 s on the world's clock.
    world.StepUntil([] { return GPSLocationService::Instance()->HasRealFix(); }, 80, kDt);
  }
}

RouteGuideWorld::~RouteGuideWorld() = default;

RouteGuideManager& RouteGuideWorld::AddGuide(const std::function<void(RouteGuideManager&)>& configure) {
  engine::GameObject* obj = world.engine().CreateObject("RouteGuide");
  // The object stays inactive while fields, hooks and subscriptions are set. Activating it last
  // lets the guide start with all of them in place, and events raised during activation are
  // recorded too.
  obj->SetActive(false);
  guide = obj->AddComponent<RouteGuideManager>();
  guide->targetBuilding = building;
  guide->settings.overpass.overpassInterpreterUrl = refused.url("/api/interpreter");
  guide->scene.avatarLogicalGeo = [this](double& lat, double& lon) {
    // Without an avatar the hook returns false and leaves lat and lon untouched.
    if (!hasAvatar_) return false;
    lat = avatar_.lat;
    lon = avatar_.lon;
    return true;
  };
  guide->scene.avatarDisplayedGeo = [this](double& lat, double& lon) {
    if (!hasAvatar_) return false;
    lat = displayed_.lat;
    lon = displayed_.lon;
    return true;
  };
  guide->scene.buildingAnchor = [this](engine::GameObject& b) -> std::optional<RouteGuideBuildingAnchor> {
    // Other buildings get no anchor. The anchor is read at call time, so a test may change it
    // after the guide is added.
    if (&b != building) return std::nullopt;
    return anchor;
  };
  // The building's host stands on its anchor: the arrival point is the anchor itself.
  guide->scene.hostPosition = [this](engine::GameObject& b) -> std::optional<engine::Vector3> {
    if (&b != building) return std::nullopt;
    return tiles->GeoToWorld(anchor.lon, anchor.lat);
  };
  guide->OnRouteError.Subscribe([this](const std::string& m) { errors.push_back(m); });
  guide->OnRouteCalculated.Subscribe([this] { ++calculated; });
  guide->OnRouteReachedTarget.Subscribe([this] { ++reached; });
  guide->OnZonaDeServicioCambio.Subscribe([this](bool inside) { zoneChanges.push_back(inside); });
  // Runs after the defaults above, so a test can replace any of them before activation.
  if (configure) configure(*guide);
  obj->SetActive(true);
  return *guide;
}

void RouteGuideWorld::StoreAreaStreets(const std::vector<GeoPolyline>& streets) {
  std::string error;
  engine::Prefs::SetString(RouteGuideManager::CachedAreaStreetsPrefsKey, PolylineGroupToJson(streets, error));
}

void RouteGuideWorld::PlaceObjects() {
  // After ClearAvatar the player object stays where it was, while the building is still placed.
  if (hasAvatar_) player->transform().SetPosition(tiles->GeoToWorld(displayed_.lon, displayed_.lat));
  building->transform().SetPosition(tiles->GeoToWorld(anchor.lon, anchor.lat));
}

void RouteGuideWorld::MoveAvatar(GeoPoint p) {
  avatar_ = displayed_ = p;
  hasAvatar_ = true;
  PlaceObjects();
}

void RouteGuideWorld::MoveAvatarDisplayedOnly(GeoPoint p) {
  // hasAvatar_ is left alone, so this does not bring back a cleared avatar.
  displayed_ = p;
  PlaceObjects();
}

void RouteGuideWorld::MoveGps(GeoPoint p) { gpsSource->SetPosition(p.lat, p.lon, 5); }

void RouteGuideWorld::MovePlayer(GeoPoint p) {
  MoveAvatar(p);
  MoveGps(p);
  const GPSLocationService* gps = GPSLocationService::Instance();
  // Neighbouring floats near 43.73 are about 3.8e-6 apart, so a reading held as float can differ
  // from the double by up to 1.9e-6, more than the tolerance. Narrowing the target to float first
  // removes that rounding gap. The wait ends after 40 frames, 5 s, at the latest.
  world.StepUntil([&] { return std::fabs(gps->Latitude() - static_cast<float>(p.lat)) < 1e-6f; }, 40, kDt);
}

void RouteGuideWorld::SetZoom(float zoom) {
  map->SetZoom(zoom);
  // World positions were computed under the old zoom, so the objects are placed again.
  PlaceObjects();
}

double RouteGuideWorld::Now() const { return engine::Time::unscaledTime(); }

}  // namespace kemu::test
