#pragma once
// The one routing-service request of a route guide: at most one in flight,
// never sent without a key, from outside the service zone or past the daily
// budget; its outcome handed to the guide as one value.
//
//   Start -> (checks, in the starting frame) -> POST -> wait, one poll per
//   frame, giving up 3 s after the exchange's own limit -> read -> onDone
//
// Every answered exchange (any HTTP status) is counted against the budget and
// reported to the connectivity service as good traffic; a refused key or quota
// is told apart by its status only. Failures leave a forensic line.
//
// Stop ends the routine and cancels its exchange: a late answer is dropped
// and onDone is never called. Main thread only; the host component runs the
// routine, and the object must outlive it (the guide owns both).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "game/routes/ors_exchange.h"
#include "game/routes/ors_settings.h"
#include "game/routes/route_failover.h"
#include "game/routes/route_failure_kind.h"
#include "game/routes/service_zone.h"

namespace kemu {

class OrsRequestRoutine {
 public:
  using Done = std::function<void(const OrsRouteOutcome&)>;

  OrsRequestRoutine() = default;
  OrsRequestRoutine(const OrsRequestRoutine&) = delete;
  OrsRequestRoutine& operator=(const OrsRequestRoutine&) = delete;
  ~OrsRequestRoutine() { Stop(); }

  // RequestOrsRoute after the guide's zone block: false (and nothing started)
  // while a request is in flight. `player` and `target` are TryGetPlayerGeo and
  // TryGetTargetGeo now; `onDone` runs once, with IsCalculating already false.
  // The request keeps the settings as they are at its start.
  bool Start(engine::Component& host, const OrsSettings& ors, const ServiceZoneSettings& zone,
             std::optional<GeoPoint> player, std::optional<GeoPoint> target, Done onDone);
  // StopRoute, EntrarFueraDeZona: ends the request without an outcome.
  void Stop();

  bool IsCalculating() const { return isCalculating_; }
  // A route adopted from another source ends the wait: guidance may ask
  // again, and a new Start then replaces this request. Until then its answer
  // is still read when it comes.
  void ClearCalculating() { isCalculating_ = false; }
  double lastRecalcTime = 0;                                          // unscaled time the last request started
  RouteFailureKind LastRouteFailureKind = RouteFailureKind::Ninguno;  // Ninguno after a route

 private:
  engine::Routine Run(OrsSettings ors, ServiceZoneSettings zone, std::optional<GeoPoint> player,
                      std::optional<GeoPoint> target, Done onDone);
  void Finish(const Done& onDone, OrsRouteOutcome outcome);
  OrsRouteOutcome LeerRespuesta(const OrsSettings& ors, const OrsHttpResult& result, GeoPoint start, GeoPoint end);
  void RegistrarFalloDeRuta(const OrsSettings& ors, const std::string& causa) const;

  engine::RoutineHandle routeRoutine_;
  std::shared_ptr<OrsExchange> exchange_;
  bool isCalculating_ = false;
};

}  // namespace kemu
