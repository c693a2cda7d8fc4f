// Route requests: the local attempt over the baked network, the paced
// routing-service request, failures and the waiting route. The rest of the
// local strategy (rejoin, baked legs, merged graph) and the routing-service
// exchange plug in behind TryApplyLocalRoute and RequestOrsRoute.
#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "game/core/ui_strings.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {
namespace {

constexpr const char* kTag = "[RouteGuideManager] ";
constexpr float kWalkingMetersPerSecond = 1.3f;
constexpr float kNetworkCoverMarginMeters = 80;

std::string Whole(float v) { return InvariantFixed(v, 0); }

}  // namespace

void RouteGuideManager::RequestRoute() {
  if (BloqueadoPorZona()) return;
  if (TryApplyLocalRoute("local")) return;
  RequestOrsRoute();
}

bool RouteGuideManager::TryApplyLocalRoute(const std::string&) {
  lastLocalRouteAttempt = Now();
  return TryApplyNetworkRoute("network");
}

bool RouteGuideManager::TryApplyNetworkRoute(const std::string& source) {
  double pLat = 0, pLon = 0;
  if (!TryGetPlayerGeo(pLat, pLon) || !hasTargetGeo || !useBakedStreetNetwork) return false;
  if (!BakedStreetNetwork::Covers(pLat, pLon, kNetworkCoverMarginMeters) ||
      !BakedStreetNetwork::Covers(targetLat, targetLon, kNetworkCoverMarginMeters)) {
    return false;
  }
  LocalStreetGraph* net = GetNetworkGraph();
  if (!net || net->IsEmpty()) return false;
  StreetPath path;
  if (!net->FindPath(net->ToLocal(pLat, pLon), net->ToLocal(targetLat, targetLon), networkSnapMeters, path)) {
    return false;
  }
  std::vector<GeoPoint> geo;
  geo.reserve(path.points.size());
  for (const engine::Vector2& p : path.points) geo.push_back(net->ToGeo(p));
  const std::string detalle = "Ruta por calles (red horneada, 0 peticiones). Puntos: " + std::to_string(geo.size()) +
                              ". Distancia: " + Whole(path.lengthMeters) + "m. Peticiones ORS hoy: " +
                              std::to_string(OrsRequestsToday());
  AplicarRuta(std::move(geo), source, path.lengthMeters, detalle);
  return true;
}

void RouteGuideManager::AplicarRuta(std::vector<GeoPoint> points, const std::string& source, float lengthMeters,
                                    const std::string& detalle) {
  IsCalculating = false;
  LastRouteUsedFallback = false;
  consecutiveRouteFailures = 0;
  routeGeoPoints = std::move(points);
  lastGoodRouteGeoPoints = routeGeoPoints;
  LastRouteDistanceMeters = lengthMeters;
  LastRouteSource = source;
  LastRouteDurationSeconds = LastRouteDistanceMeters / kWalkingMetersPerSecond;
  routeProgressSegment = 0;
  deviationSince = -1;
  routeWorldPoints = ProjectGeoPointsToWorld(routeGeoPoints);
  DrawRoute(routeWorldPoints);
  baseErrorDetail = detalle;
  OnRouteCalculated.InvokeIsolated("[RouteGuideManager] OnRouteCalculated");
}

void RouteGuideManager::RequestOrsRoute() {
  if (BloqueadoPorZona()) return;
  if (IsCalculating && routeRoutine.IsRunning()) return;
  routeRoutine.Stop();
  routeRoutine = {};
  lastRecalcTime = Now();
  double sLat = 0, sLon = 0, eLat = 0, eLon = 0;
  lastRequestHadPlayerGeo_ = TryGetPlayerGeo(sLat, sLon);
  if (!lastRequestHadPlayerGeo_) {
    OnRouteError.InvokeIsolated("[RouteGuideManager] OnRouteError", UIStrings::Get("ruta.err_sin_gps"));
    return;
  }
  if (!TryGetTargetGeo(eLat, eLon)) {
    OnRouteError.InvokeIsolated("[RouteGuideManager] OnRouteError", UIStrings::Get("ruta.err_sin_coords"));
    return;
  }
  // No routing-service client is wired into the guide yet: every request
  // fails as an unreachable service would, through the same failover.
  HandleRouteFailure(UIStrings::Format("ruta.err_sin_ruta", {"servicio de rutas no disponible"}), sLat, sLon, eLat,
                     eLon);
}

void RouteGuideManager::HandleRouteFailure(const std::string& reason, double startLat, double startLon, double endLat,
                                           double endLon) {
  ++consecutiveRouteFailures;
  const std::string count = std::to_string(consecutiveRouteFailures);
  const bool hadGoodRoute = lastGoodRouteGeoPoints.size() >= 2;
  if (hadGoodRoute && consecutiveRouteFailures < MaxConsecutiveFailuresBeforeFallback) {
    engine::Log::Warning(std::string(kTag) + "Recalculo fallo (" + reason + "), fallo consecutivo #" + count + " de " +
                         std::to_string(MaxConsecutiveFailuresBeforeFallback) +
                         " -- se conserva la ultima ruta real en pantalla, se reintenta en " +
                         Whole(CurrentRetryDelay()) + "s.");
    baseErrorDetail = UIStrings::Format("ruta.err_recalculo", {reason});
    OnRouteError.InvokeIsolated("[RouteGuideManager] OnRouteError", baseErrorDetail);
    return;
  }
  if (TryApplyLocalRoute("local")) {
    baseErrorDetail = reason + "\n" + UIStrings::Get("ruta.err_sufijo_local");
    return;
  }
  engine::Log::Warning(std::string(kTag) + reason + ". Usando linea recta como respaldo" +
                       (hadGoodRoute ? " (tras " + count + " fallos consecutivos)."
                                     : std::string(" (sin ruta previa ni cache para este destino).")));
  ApplyFallbackStraightLine(startLat, startLon, endLat, endLon);
  baseErrorDetail = reason + "\n" + UIStrings::Get("ruta.err_sufijo_directa");
  OnRouteError.InvokeIsolated("[RouteGuideManager] OnRouteError", baseErrorDetail);
}

void RouteGuideManager::ApplyFallbackStraightLine(double startLat, double startLon, double endLat, double endLon) {
  LastRouteUsedFallback = true;
  routeProgressSegment = 0;
  if (nuncaLineaRecta) {
    LastRouteSource = "esperando";
    routeGeoPoints.clear();
    routeWorldPoints.clear();
    DrawRoute({});
    LastRouteDistanceMeters = -1;
    return;
  }
  LastRouteSource = "fallback";
  routeGeoPoints = {{startLon, startLat}, {endLon, endLat}};
  routeWorldPoints = ProjectGeoPointsToWorld(routeGeoPoints);
  DrawRoute(routeWorldPoints);
  LastRouteDistanceMeters = HaversineMeters(startLat, startLon, endLat, endLon);
  LastRouteDurationSeconds = -1;
  OnRouteCalculated.InvokeIsolated("[RouteGuideManager] OnRouteCalculated");
}

float RouteGuideManager::CurrentRetryDelay() const {
  const float b = std::max(recalculateInterval, 1.0f);
  const int k = std::clamp(consecutiveRouteFailures, 0, 6);
  return std::min(b * static_cast<float>(1 << k), std::max(b, maxRetryBackoffSeconds));
}

float RouteGuideManager::MinSecondsBetweenOrsRequestsNow() {
  const float floor = std::max(minSecondsBetweenRouteRequests, 5.0f);
  double pLat = 0, pLon = 0;
  if (!TryGetPlayerGeo(pLat, pLon) || !hasTargetGeo) return floor;
  const float km = HaversineMeters(pLat, pLon, targetLat, targetLon) / 1000.0f;
  return std::clamp(km * 30.0f, floor, 300.0f);
}

}  // namespace kemu
