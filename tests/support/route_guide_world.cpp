#include "tests/support/route_guide_world.h"

#include <cmath>

#include "engine/location/location_service.h"
#include "engine/mapview/tile_fetcher.h"
#include "engine/mapview/tile_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/core/ui_strings.h"
#include "game/map/geo_anchor_origin.h"
#include "game/map/gps_location_service.h"
#include "game/routes/baked_route_legs.h"
#include "game/routes/baked_street_network.h"

namespace kemu::test {
namespace {

// Tiles never arrive: the tests need the map's geometry, not its pictures.
class NoTileFetcher final : public engine::TileFetcher {
 public:
  std::shared_ptr<engine::TileFetch> Fetch(const engine::TileFetchRequest&, Callback) override { return nullptr; }
};

void ResetProcessState() {
  GeoAnchorOrigin::ResetForNewRun();
  BakedStreetNetwork::Reset();
  BakedRouteLegs::Invalidate();
  UIStrings::ResetStatics();
  engine::TileManager::ResetStatics();
}

}  // namespace

GeoPoint OffsetMeters(GeoPoint from, double northMeters, double eastMeters) {
  const double mLon = kMetersPerDegree * std::cos(from.y * 3.14159265358979323846 / 180.0);
  return {from.x + eastMeters / mLon, from.y + northMeters / kMetersPerDegree};
}

RouteGuideWorld::RouteGuideWorld() : RouteGuideWorld(Options{}) {}

RouteGuideWorld::RouteGuideWorld(Options options) {
  ResetProcessState();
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
  anchor = {.hasGeo = true, .lat = options.target.y, .lon = options.target.x};

  auto owned = std::make_unique<engine::ScriptedLocationSource>();
  gpsSource = owned.get();
  engine::LocationService::Install(e, std::move(owned));
  gpsSource->SetPosition(kPlayerLat, kPlayerLon, 5);
  e.CreateObject("GPS")->AddComponent<GPSLocationService>();
  MoveAvatar({kPlayerLon, kPlayerLat});
  if (options.startGps) {
    world.StepUntil([] { return GPSLocationService::Instance()->HasRealFix(); }, 80, kDt);
  }
}

RouteGuideWorld::~RouteGuideWorld() { ResetProcessState(); }

RouteGuideManager& RouteGuideWorld::AddGuide(const std::function<void(RouteGuideManager&)>& configure) {
  engine::GameObject* obj = world.engine().CreateObject("RouteGuide");
  obj->SetActive(false);
  guide = obj->AddComponent<RouteGuideManager>();
  guide->targetBuilding = building;
  guide->areaStreets.settings.overpassInterpreterUrl = refused.url("/api/interpreter");
  guide->scene.avatarLogicalGeo = [this](double& lat, double& lon) {
    if (!hasAvatar_) return false;
    lat = avatar_.y;
    lon = avatar_.x;
    return true;
  };
  guide->scene.avatarDisplayedGeo = [this](double& lat, double& lon) {
    if (!hasAvatar_) return false;
    lat = displayed_.y;
    lon = displayed_.x;
    return true;
  };
  guide->scene.buildingAnchor = [this](engine::GameObject& b) -> std::optional<RouteGuideBuildingAnchor> {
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
  if (configure) configure(*guide);
  obj->SetActive(true);
  return *guide;
}

void RouteGuideWorld::PlaceObjects() {
  if (hasAvatar_) player->transform().SetPosition(tiles->GeoToWorld(displayed_.x, displayed_.y));
  building->transform().SetPosition(tiles->GeoToWorld(anchor.lon, anchor.lat));
}

void RouteGuideWorld::MoveAvatar(GeoPoint p) {
  avatar_ = displayed_ = p;
  hasAvatar_ = true;
  PlaceObjects();
}

void RouteGuideWorld::MoveAvatarDisplayedOnly(GeoPoint p) {
  displayed_ = p;
  PlaceObjects();
}

void RouteGuideWorld::MoveGps(GeoPoint p) { gpsSource->SetPosition(p.y, p.x, 5); }

void RouteGuideWorld::MovePlayer(GeoPoint p) {
  MoveAvatar(p);
  MoveGps(p);
  const GPSLocationService* gps = GPSLocationService::Instance();
  world.StepUntil([&] { return std::fabs(gps->Latitude() - static_cast<float>(p.y)) < 1e-6f; }, 40, kDt);
}

void RouteGuideWorld::SetZoom(float zoom) {
  map->SetZoom(zoom);
  PlaceObjects();
}

double RouteGuideWorld::Now() const { return engine::Time::unscaledTime(); }

}  // namespace kemu::test
