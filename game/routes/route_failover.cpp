/*
 * Turns the end of a route request into a decision for the screen and remembers enough to degrade
 * step by step. A service outcome enters through OnOrsOutcome, which adopts the route, leaves
 * things as they are, or passes a failure to HandleRouteFailure; that one counts it and tries one
 * source after another until one answers. Routes found on the way pass through Record, and the
 * last good route and failure count kept there decide how the next failure is treated. OnNewTarget
 * has to run when the destination changes, or a failure could keep a route that leads to the old
 * one.
 */
#include "game/routes/route_failover.h"

#include <utility>

#include "engine/base/log.h"
#include "game/core/ui_strings.h"

namespace kemu {
namespace {

constexpr const char* kPrefijo = "[RouteGuideManager] ";

RouteEvent Error(std::string message) { return {RouteEvent::Kind::Error, std::move(message)}; }
RouteEvent Calculated() { return {RouteEvent::Kind::Calculated, ""}; }

}  // namespace

// The guard drops decisions that only keep or redraw, sources that EsRespaldo accepts and routes
// of fewer than two points, so none of them can replace the last good route or reset the count.
void RouteFailover::Record(const RouteDecision& d) {
  if (d.action != RouteAction::Adoptar || EsRespaldo(d.source) || d.points.size() < 2) return;
  lastGoodRouteGeoPoints = d.points;
  lastGoodSource_ = d.source;
  lastGoodDistanceMeters_ = d.distanceMeters;
  lastGoodDurationSeconds_ = d.durationSeconds;
  rutaOcultaPorZona = false;
  // Other sources leave the base alone, so TryApplyLocalRoute can still work from the last Ors or
  // Cache route after a local one was adopted.
  if (d.source == RouteSource::Ors || d.source == RouteSource::Cache) baseRouteGeo = d.points;
  // A cached route is a stand-in after failures, not a success: the back-off goes on.
  if (d.source != RouteSource::Cache) consecutiveRouteFailures = 0;
}

// With the list empty and the count at 0, the first failure for the new target finds nothing to
// keep and goes straight on to the local, baked and cached attempts.
void RouteFailover::OnNewTarget() {
  consecutiveRouteFailures = 0;
  lastGoodRouteGeoPoints.Replace({});
  baseRouteGeo.clear();
  rutaOcultaPorZona = false;
  lastGoodSource_ = RouteSource::Ninguna;
  lastGoodDistanceMeters_ = lastGoodDurationSeconds_ = -1;
}

std::optional<RouteDecision> RouteFailover::TryApplyLocalRoute(const RouteStrategySettings& s,
                                                               const RouteStrategyInputs& in, RouteSource source) {
  // The strategy reads baseRouteGeo before Record may replace it. Finding nothing leaves the whole
  // state untouched.
  auto d = RouteStrategy(s).TryLocalRoute(in, baseRouteGeo, source);
  if (d) Record(*d);
  return d;
}

std::optional<RouteDecision> RouteFailover::TryApplyNetworkRoute(const RouteStrategySettings& s,
                                                                 const RouteStrategyInputs& in, RouteSource source) {
  auto d = RouteStrategy(s).TryNetworkRoute(in, source);
  if (d) Record(*d);
  return d;
}

// HandleRouteFailure raises the count before calling this, so the logged number and the retry
// delay both include the current failure. The result does not go through Record: the count and the
// last good route stay as they were.
RouteDecision RouteFailover::KeepOrRedraw(const RouteStrategySettings& s, const std::string& reason) {
  RouteDecision d;
  d.detail = UIStrings::Format("ruta.err_recalculo", {reason});
  d.events = {Error(d.detail)};
  const std::string cabeza = std::string(kPrefijo) + "Recalculo fallo (" + reason + "), fallo consecutivo #" +
                             std::to_string(consecutiveRouteFailures) + " de " +
                             std::to_string(MaxConsecutiveFailuresBeforeFallback) + " -- ";
  const std::string cola = ", se reintenta en " + SinDecimales(CurrentRetryDelay(s)) + "s.";
  if (!rutaOcultaPorZona) {
    d.action = RouteAction::ConservarRuta;
    engine::Log::Warning(cabeza + "se conserva la ultima ruta real en pantalla" + cola);
    return d;
  }
  // The zone cleared the screen: keeping "the route on screen" would keep nothing.
  rutaOcultaPorZona = false;
  d.action = RouteAction::RedibujarUltimaBuena;
  d.points = lastGoodRouteGeoPoints.items;
  d.source = lastGoodSource_;
  d.distanceMeters = lastGoodDistanceMeters_;
  d.durationSeconds = lastGoodDurationSeconds_;
  engine::Log::Warning(cabeza + "se vuelve a dibujar la ultima ruta real, oculta al salir de la zona de servicio" +
                       cola);
  return d;
}

std::optional<RouteDecision> RouteFailover::TryCachedRoute(const RouteStrategyInputs& in, const std::string& reason,
                                                           GeoPoint start, GeoPoint end) {
  if (!in.tryLoadRouteCacheForTarget) return std::nullopt;
  std::optional<GeoPolyline> cached = in.tryLoadRouteCacheForTarget(end);
  // The cache is looked up by destination only, so the stored line may begin far from the player;
  // the distance check rejects it then.
  if (!cached || cached->size() < 2 || !CercaDePolilinea(*cached, start, CacheStartMaxMeters)) return std::nullopt;
  RouteDecision d;
  d.action = RouteAction::Adoptar;
  d.source = RouteSource::Cache;
  // Measured before the points are moved out of `cached` below, which would leave nothing to
  // measure. The duration stays -1 because the cache yields points only.
  d.distanceMeters = PolylineLengthMeters(*cached);
  d.durationSeconds = -1;
  d.points = std::move(*cached);
  d.detail = reason + "\n" + UIStrings::Get("ruta.err_sufijo_cache");
  d.events = {Error(d.detail), Calculated()};
  engine::Log::Warning(std::string(kPrefijo) + reason + ". Se dibuja la ruta por calles CACHEADA para este destino (" +
                       std::to_string(d.points.size()) + " puntos) en vez de la linea recta.");
  // This makes the cached line the last good route without resetting the count. With no earlier
  // route, failure 1 can draw it, failure 2 keeps it, and failure 3 walks the sequence again.
  Record(d);
  return d;
}

RouteDecision RouteFailover::HandleRouteFailure(const RouteStrategySettings& s, const RouteStrategyInputs& in,
                                                const std::string& reason, GeoPoint start, GeoPoint end) {
  consecutiveRouteFailures += 1;
  const bool habiaRuta = lastGoodRouteGeoPoints.size() >= 2;
  // Both conditions are needed: without a last good route even failure 1 goes on to the next
  // sources. At a count of 3 or more the old route is no longer kept, and the attempts below run
  // on every further failure.
  if (habiaRuta && consecutiveRouteFailures < MaxConsecutiveFailuresBeforeFallback) return KeepOrRedraw(s, reason);

  // A route found here is already recorded, which takes the count back to 0 unless its source is
  // Cache. The detail and flag set afterwards are not part of what Record stores.
  if (auto local = TryApplyLocalRoute(s, in, RouteSource::Local)) {
    local->detail = reason + "\n" + UIStrings::Get("ruta.err_sufijo_local");
    local->intentoLocal = true;
    return std::move(*local);
  }
  if (auto leg = RouteStrategy(s).TryBakedLeg(in, true)) {
    // TryBakedLeg is called on the strategy directly, so the route has to be recorded here;
    // TryCachedRoute below records its own.
    Record(*leg);
    leg->detail = reason + "\n" + UIStrings::Get("ruta.err_sufijo_cache");
    leg->intentoLocal = true;
    return std::move(*leg);
  }
  if (auto cached = TryCachedRoute(in, reason, start, end)) {
    cached->intentoLocal = true;
    return std::move(*cached);
  }

  engine::Log::Warning(std::string(kPrefijo) + reason + ". Usando linea recta como respaldo" +
                       (habiaRuta ? " (tras " + std::to_string(consecutiveRouteFailures) + " fallos consecutivos)."
                                  : std::string(" (sin ruta previa ni cache para este destino).")));
  // Nothing is recorded on this path, so the count keeps growing and the last good route survives
  // for a later decision.
  RouteDecision d = ApplyFallbackStraightLine(s, start, end);
  d.detail = reason + "\n" + UIStrings::Get("ruta.err_sufijo_directa");
  d.events.push_back(Error(d.detail));
  d.intentoLocal = true;
  return d;
}

RouteDecision RouteFailover::ApplyFallbackStraightLine(const RouteStrategySettings& s, GeoPoint start, GeoPoint end) {
  RouteDecision d;
  d.usedFallback = true;
  d.durationSeconds = -1;
  // The waiting decision carries no points and no Calculated event, yet usedFallback is set for it
  // as well, so followers treat both results as not being a real route.
  if (s.nuncaLineaRecta) {
    d.action = RouteAction::Esperando;
    d.source = RouteSource::Esperando;
    return d;
  }
  d.action = RouteAction::Adoptar;
  d.source = RouteSource::Fallback;
  d.points = {start, end};
  d.distanceMeters = HaversineMeters(start, end);
  d.events = {Calculated()};
  return d;
}

RouteDecision RouteFailover::AdoptOrsRoute(const OrsRouteOutcome& o) {
  RouteDecision d;
  d.action = RouteAction::Adoptar;
  d.source = RouteSource::Ors;
  d.points = o.route.points;
  d.distanceMeters = static_cast<float>(o.route.distanceMeters);
  d.durationSeconds = static_cast<float>(o.route.durationSeconds);
  d.resetSeguimiento = true;
  d.namedStreetPolylines = o.namedStreetPolylines;
  // The total over the named pieces only feeds the diagnostic text.
  std::size_t namedPoints = 0;
  for (const GeoPolyline& piece : d.namedStreetPolylines) namedPoints += piece.size();
  d.detail = "Ruta OK via Open Route Service. Puntos: " + std::to_string(d.points.size()) +
             ". Distancia: " + SinDecimales(o.route.distanceMeters) +
             "m\n[DIAG] Tramos CON nombre de calle encontrados: " + std::to_string(d.namedStreetPolylines.size()) +
             " (" + std::to_string(namedPoints) + " puntos)";
  d.events = {Calculated()};
  Record(d);
  return d;
}

RouteDecision RouteFailover::OnOrsOutcome(const RouteStrategySettings& s, const RouteStrategyInputs& in,
                                          const OrsRouteOutcome& o, bool fueraDeZona) {
  using Kind = OrsRouteOutcome::Kind;
  switch (o.kind) {
    case Kind::SinGps:
    case Kind::SinCoords: {
      RouteDecision d;
      // A missing position only reports its message: it is not counted as a failure and no other
      // source is tried.
      d.events = {Error(o.message)};
      return d;
    }
    case Kind::FueraDeZona:
      return {};
    case Kind::SinApiKey: {
      // Goes directly to the fallback without raising the count, unlike Fallo.
      RouteDecision d = ApplyFallbackStraightLine(s, o.start, o.end);
      d.events.push_back(Error(o.message));
      return d;
    }
    case Kind::Fallo:
      return HandleRouteFailure(s, in, o.message, o.start, o.end);
    case Kind::Exito:
      // The player left the zone while the answer travelled: the screen stays cleared.
      if (fueraDeZona) return {};
      return AdoptOrsRoute(o);
  }
  return {};
}

}  // namespace kemu
