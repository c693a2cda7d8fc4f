/*
 * Runs the guide's life cycle and turns start, stop and target requests into calls on its parts.
 * Awake finds the map and player, builds the drawing and loads the caches; Start then resolves the
 * target and subscribes to GPS, and OnDestroy undoes the connections. Starting a route checks the
 * target first and the service zone second, and only then asks for a route. The active flag and
 * the latched destination are the state these steps share.
 */
#include "game/routes/route_guide_manager.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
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
      // Set before Destroy so that Start and OnDestroy return early for this instance, which has
      // no drawing, caches or listeners of its own.
      duplicate_ = true;
      engine::Log::Warning("[RouteGuideManager] Ya hay un guia de ruta en '" + gameObject().name() +
                           "'; se elimina el duplicado.");
      gameObject().engine().Destroy(this);
      return;
    }
  }
  engine::Engine& e = gameObject().engine();
  if (engine::GameObject* map = e.FindWithTag("Map")) {
    tileSet_ = map->GetComponent<engine::TileSetControl>();
    mapRef_ = map->GetComponent<engine::MapView>();
  }
  if (engine::GameObject* player = e.FindWithTag("Player")) playerTransform_ = player;
  // Forces the configured distance into 30..50 m: 10 becomes 30 and 80 becomes 50.
  settings.maxSnapToStreetMeters = std::clamp(settings.maxSnapToStreetMeters, 30.0f, 50.0f);
  if (engine::MapView* view = mapRef_.get()) {
    // The line's width and the marker follow the zoom; the map redraws so they do at once.
    zoomListener_ = view->zoomChanged.Subscribe([ref = engine::Ref<engine::MapView>(view)](float, float) {
      // The view is looked up through the weak reference at each zoom change, so nothing is
      // redrawn once it is gone.
      if (engine::MapView* v = ref.get()) v->Redraw();
    });
  }
  drawing_ = std::make_unique<RouteDrawing>(gameObject(), settings.drawing);
  drawing_->BuildLineRenderer();
  drawing_->BuildMarker();
  // A key already in the settings wins; the loader is consulted only when there is none.
  if (!TieneOrsApiKey(settings.ors)) settings.ors.orsApiKey = CargarOrsApiKey();
  LoadCachedRoute();
  LoadCachedNamedStreetPolylines();
  LoadCachedAreaStreetPolylines();
  ConnectMapScene();
}

void RouteGuideManager::Start() {
  if (duplicate_) return;
  // The name is a fallback: a target assigned before Start is kept.
  if (!targetBuilding && !settings.targetBuildingName.empty()) {
    targetBuilding = gameObject().engine().Find(settings.targetBuildingName);
  }
  gps_ = GPSLocationService::Instance();
  SubscribeGps();
  SetVisible(false);
  // Start leaves the guide idle, so a route has to be started after it; an earlier StartRoute
  // would lose its active flag here.
  isRouteActive_ = false;
}

void RouteGuideManager::OnDestroy() {
  if (duplicate_) return;
  DisconnectMapScene();
  UnsubscribeGps();
  if (engine::MapView* view = mapRef_.get(); view && zoomListener_ != 0) view->zoomChanged.Unsubscribe(zoomListener_);
  zoomListener_ = 0;
  zone_.CerrarAviso();
  ors_.Stop();
}

void RouteGuideManager::SubscribeGps() {
  GPSLocationService* service = gps_.get();
  if (!service) return;
  // The three handlers capture this, so their ids must be kept until UnsubscribeGps runs.
  // Subscribing twice without it would overwrite the ids and leave the first listeners connected.
  gpsTargetListener_ =
      service->OnLocationUpdated.Subscribe([this](float lat, float lon) { OnGpsForTargetGeo(lat, lon); });
  gpsAreaListener_ =
      service->OnLocationUpdated.Subscribe([this](float lat, float lon) { FetchAreaStreetsIfNeeded(lat, lon); });
  gpsRetryListener_ =
      service->OnLocationUpdated.Subscribe([this](float lat, float lon) { RetryRouteAsSoonAsRealFix(lat, lon); });
}

void RouteGuideManager::UnsubscribeGps() {
  if (GPSLocationService* service = gps_.get()) {
    for (engine::ListenerId id : {gpsTargetListener_, gpsAreaListener_, gpsRetryListener_}) {
      if (id != 0) service->OnLocationUpdated.Unsubscribe(id);
    }
  }
  // Zero marks a listener as absent, which makes a second call harmless.
  gpsTargetListener_ = gpsAreaListener_ = gpsRetryListener_ = 0;
}

engine::Transform* RouteGuideManager::PlayerTransform() const {
  engine::GameObject* player = playerTransform_.get();
  return player ? &player->transform() : nullptr;
}

void RouteGuideManager::StartRoute() {
  if (!targetBuilding) {
    OnRouteError.InvokeIsolated("[RouteGuideManager] OnRouteError", UIStrings::Get("ruta.err_sin_objetivo"));
    return;
  }
  engine::Engine& e = gameObject().engine();
  if (!playerTransform_) {
    if (engine::GameObject* player = e.FindWithTag("Player")) playerTransform_ = player;
  }
  if (!gps_) gps_ = GPSLocationService::Instance();
  TryLatchTargetGeoFromAnchor();
  follow_.ForgetRemainingMeters();
  isRouteActive_ = true;
  float km = 0;
  bool sinGps = false;
  // A negative answer blocks the route only when sinGps is false; with sinGps set, the request
  // still goes ahead. On the blocked path the guide stays active, because the flag was set above.
  if (!EnZonaDeServicio(km, sinGps) && !sinGps) {
    EntrarFueraDeZona(km);
    return;
  }
  zone_.Despejar();
  SetVisible(true);
  RequestRoute();
}

void RouteGuideManager::StopRoute() {
  follow_.ForgetVisibleRoute();
  isRouteActive_ = false;
  ors_.Stop();
  SetVisible(false);
}

void RouteGuideManager::SetTarget(engine::Transform* newTarget) {
  // Stopping comes first so that a request in flight for the old building is ended before the
  // target changes. A null newTarget leaves no target, and StartRoute then reports an error.
  StopRoute();
  targetBuilding = newTarget ? &newTarget->gameObject() : nullptr;
  // Cleared before latching, so the old building's coordinates cannot remain when the new one
  // yields none.
  hasTargetGeo_ = false;
  TryLatchTargetGeoFromAnchor();
  failover_.OnNewTarget();
  follow_.OnNewTarget();
}

void RouteGuideManager::SetVisible(bool visible) {
  if (drawing_) drawing_->SetVisible(visible, rutaOcultaPorDialogo_);
  // Recorded even without a drawing. A visible request during a dialogue gives false here.
  lineShown_ = visible && !rutaOcultaPorDialogo_;
}

bool RouteGuideManager::TryGetRouteHeading(float ahead, double& fromLat, double& fromLon, double& toLat,
                                           double& toLon) const {
  GeoPoint from, to;
  // An idle guide skips the lookup, yet the four outputs are overwritten below either way, so
  // callers must test the result before using them.
  const bool found = isRouteActive_ && follow_.TryGetRouteHeading(ahead, from, to);
  fromLat = from.lat;
  fromLon = from.lon;
  toLat = to.lat;
  toLon = to.lon;
  return found;
}

int RouteGuideManager::OrsRequestsToday() const { return OrsBudget::OrsBudgetCount(std::chrono::system_clock::now()); }

std::string RouteGuideManager::LastErrorDetail() const {
  return liveSnapDebug_.empty() ? baseErrorDetail_ : baseErrorDetail_ + "\n" + liveSnapDebug_;
}

float RouteGuideManager::HaversineMeters(double lat1, double lon1, double lat2, double lon2) {
  // The kemu:: qualifier is required: inside the class the plain name finds this member, which
  // hides the free function.
  return kemu::HaversineMeters({lat1, lon1}, {lat2, lon2});
}

}  // namespace kemu
