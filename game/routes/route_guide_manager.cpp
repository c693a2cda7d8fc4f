#include "game/routes/route_guide_manager.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "game/core/ui_strings.h"
#include "game/map/gps_location_service.h"
#include "game/routes/ors_budget.h"

namespace kemu {

RouteGuideManager* RouteGuideManager::Find() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  return e ? e->FindObjectOfType<RouteGuideManager>() : nullptr;
}

double RouteGuideManager::Now() const { return engine::Time::unscaledTime(); }

void RouteGuideManager::Awake() {
  for (RouteGuideManager* other : gameObject().GetComponents<RouteGuideManager>()) {
    if (other != this) {
      duplicate_ = true;
      engine::Log::Warning("[RouteGuideManager] Ya hay un guia de ruta en '" + gameObject().name() +
                           "'; se elimina el duplicado.");
      gameObject().engine().Destroy(this);
      return;
    }
  }
  engine::Engine& e = gameObject().engine();
  if (engine::GameObject* map = e.FindWithTag("Map")) {
    tileSet = map->GetComponent<engine::TileSetControl>();
    mapRef = map->GetComponent<engine::MapView>();
  }
  if (engine::GameObject* player = e.FindWithTag("Player")) playerTransform = player;
  settings.maxSnapToStreetMeters = std::clamp(settings.maxSnapToStreetMeters, 30.0f, 50.0f);
  if (engine::MapView* view = mapRef.get()) {
    // The line's width and the marker follow the zoom; the map redraws so they do at once.
    zoomListener_ = view->zoomChanged.Subscribe([ref = engine::Ref<engine::MapView>(view)](float, float) {
      if (engine::MapView* v = ref.get()) v->Redraw();
    });
  }
  drawing_ = std::make_unique<RouteDrawing>(gameObject(), settings.drawing);
  drawing_->BuildLineRenderer();
  drawing_->BuildMarker();
  if (!TieneOrsApiKey(settings.ors)) settings.ors.orsApiKey = CargarOrsApiKey();
  areaStreets.onAreaReplaced = [this](const std::vector<GeoPolyline>& polylines) {
    areaStreetsIdentity_ = NextListIdentity();
    SaveCachedAreaStreetPolylines(polylines);
  };
  LoadCachedRoute();
  LoadCachedNamedStreetPolylines();
  LoadCachedAreaStreetPolylines();
  ConnectMapScene();
}

void RouteGuideManager::Start() {
  if (duplicate_) return;
  if (!targetBuilding && !settings.targetBuildingName.empty()) {
    targetBuilding = gameObject().engine().Find(settings.targetBuildingName);
  }
  gps = GPSLocationService::Instance();
  SubscribeGps();
  SetVisible(false);
  IsRouteActive = false;
}

void RouteGuideManager::OnDestroy() {
  if (duplicate_) return;
  DisconnectMapScene();
  UnsubscribeGps();
  if (engine::MapView* view = mapRef.get(); view && zoomListener_ != 0) view->zoomChanged.Unsubscribe(zoomListener_);
  zoomListener_ = 0;
  if (avisoZona) avisoZona->Close();
  ors.Stop();
}

void RouteGuideManager::SubscribeGps() {
  GPSLocationService* service = gps.get();
  if (!service) return;
  gpsTargetListener_ = service->OnLocationUpdated.Subscribe([this](float lat, float lon) { OnGpsForTargetGeo(lat, lon); });
  gpsAreaListener_ = service->OnLocationUpdated.Subscribe([this](float lat, float lon) { FetchAreaStreetsIfNeeded(lat, lon); });
  gpsRetryListener_ =
      service->OnLocationUpdated.Subscribe([this](float lat, float lon) { RetryRouteAsSoonAsRealFix(lat, lon); });
}

void RouteGuideManager::UnsubscribeGps() {
  if (GPSLocationService* service = gps.get()) {
    for (engine::ListenerId id : {gpsTargetListener_, gpsAreaListener_, gpsRetryListener_}) {
      if (id != 0) service->OnLocationUpdated.Unsubscribe(id);
    }
  }
  gpsTargetListener_ = gpsAreaListener_ = gpsRetryListener_ = 0;
}

engine::Transform* RouteGuideManager::PlayerTransform() const {
  engine::GameObject* player = playerTransform.get();
  return player ? &player->transform() : nullptr;
}

engine::Transform* RouteGuideManager::TargetTransform() const {
  engine::GameObject* target = targetBuilding.get();
  return target ? &target->transform() : nullptr;
}

void RouteGuideManager::StartRoute() {
  if (!targetBuilding) {
    OnRouteError.InvokeIsolated("[RouteGuideManager] OnRouteError", UIStrings::Get("ruta.err_sin_objetivo"));
    return;
  }
  engine::Engine& e = gameObject().engine();
  if (!playerTransform) {
    if (engine::GameObject* player = e.FindWithTag("Player")) playerTransform = player;
  }
  if (!gps) gps = GPSLocationService::Instance();
  TryLatchTargetGeoFromAnchor();
  remainingRouteMeters = -1;
  IsRouteActive = true;
  float km = 0;
  bool sinGps = false;
  if (!EnZonaDeServicio(km, sinGps) && !sinGps) {
    EntrarFueraDeZona(km);
    return;
  }
  // Inside again: the spell's notice and its flag stay as they are.
  fueraDeZona = false;
  SetVisible(true);
  RequestRoute();
}

void RouteGuideManager::StopRoute() {
  lastVisibleRoute.reset();
  remainingRouteMeters = -1;
  IsRouteActive = false;
  ors.Stop();
  SetVisible(false);
}

void RouteGuideManager::SetTarget(engine::Transform* newTarget) {
  StopRoute();
  targetBuilding = newTarget ? &newTarget->gameObject() : nullptr;
  hasTargetGeo = false;
  TryLatchTargetGeoFromAnchor();
  failover.OnNewTarget();
  routeGeoPoints = {};
  routeProgressSegment = 0;
  deviationSince = -1;
}

void RouteGuideManager::SetVisible(bool visible) {
  if (drawing_) drawing_->SetVisible(visible, rutaOcultaPorDialogo);
  lineShown_ = visible && !rutaOcultaPorDialogo;
}

RouteDrawingContext RouteGuideManager::DrawingContext() {
  RouteDrawingContext ctx;
  ctx.tileSet = tileSet.get();
  ctx.avatar = PlayerTransform();
  ctx.camera = engine::Camera::main();
  if (engine::GameObject* target = targetBuilding.get()) ctx.arrivalPoint = ResolveArrivalWorldPosition(target);
  if (const GPSLocationService* service = gps.get(); service && service->IsRunning()) {
    ctx.gpsRunning = true;
    ctx.gpsLat = service->Latitude();
    ctx.gpsLon = service->Longitude();
    ctx.referenceUnitsPerMeter = ReferenceUnitsPerMeter(ctx.gpsLat);
  }
  return ctx;
}

float RouteGuideManager::GetRouteDistanceMeters() const {
  if (LastRouteDistanceMeters < 0) return -1;
  return remainingRouteMeters >= 0 ? remainingRouteMeters : LastRouteDistanceMeters;
}

float RouteGuideManager::GetRouteDurationSeconds() const {
  if (LastRouteDurationSeconds < 0) return -1;
  if (remainingRouteMeters < 0 || LastRouteDistanceMeters <= 1) return LastRouteDurationSeconds;
  return LastRouteDurationSeconds * std::clamp(remainingRouteMeters / LastRouteDistanceMeters, 0.0f, 1.0f);
}

bool RouteGuideManager::TryGetRouteHeading(float ahead, double& fromLat, double& fromLon, double& toLat,
                                           double& toLon) const {
  fromLat = fromLon = toLat = toLon = 0;
  if (!IsRouteActive || !lastVisibleRoute || lastVisibleRoute->size() < 2) return false;
  const std::vector<GeoPoint>& v = *lastVisibleRoute;
  fromLat = v[0].lat;
  fromLon = v[0].lon;
  double walked = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const double len = kemu::HaversineMeters(v[i - 1], v[i]);
    if (len > 0.01 && walked + len >= ahead) {
      const double t = std::clamp((ahead - walked) / len, 0.0, 1.0);
      const GeoPoint to = Lerp(v[i - 1], v[i], t);
      toLat = to.lat;
      toLon = to.lon;
      return true;
    }
    walked += len;
  }
  toLat = v.back().lat;
  toLon = v.back().lon;
  return HaversineMeters(fromLat, fromLon, toLat, toLon) > 1;
}

int RouteGuideManager::OrsRequestsToday() const {
  return OrsBudget::OrsBudgetCount(std::chrono::system_clock::now());
}

std::string RouteGuideManager::LastErrorDetail() const {
  return liveSnapDebug.empty() ? baseErrorDetail : baseErrorDetail + "\n" + liveSnapDebug;
}

float RouteGuideManager::HaversineMeters(double lat1, double lon1, double lat2, double lon2) {
  return kemu::HaversineMeters(GeoPoint{lat1, lon1}, GeoPoint{lat2, lon2});
}

}  // namespace kemu
