/*
 * Runs one route request as a coroutine: checks, exchange, polling, then reading the answer into
 * an OrsRouteOutcome. Each co_return in Run goes through Finish, which clears the request's state
 * before calling onDone; Stop is the other way out and reports nothing. The daily budget is read
 * before sending but charged in LeerRespuesta, so a wait that is given up is not charged by this
 * routine.
 */
#include "game/routes/ors_request_routine.h"

#include <exception>
#include <utility>

#include "engine/base/log.h"
#include "engine/net/network_reachability.h"
#include "engine/scene/time.h"
#include "game/accounts/connectivity_service.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/ui_strings.h"
#include "game/routes/full_exception_chain.h"
#include "game/routes/named_street_polylines.h"
#include "game/routes/ors_budget.h"
#include "game/routes/ors_outcome.h"
#include "game/routes/ors_request.h"
#include "game/routes/ors_route_parse.h"
#include "game/routes/route_strategy.h"

namespace kemu {
namespace {

constexpr const char* kPrefijo = "[RouteGuideManager] ";
using Kind = OrsRouteOutcome::Kind;

OrsRouteOutcome Outcome(Kind kind, std::string message, GeoPoint start = {}, GeoPoint end = {}) {
  OrsRouteOutcome o;
  o.kind = kind;
  o.message = std::move(message);
  o.start = start;
  o.end = end;
  return o;
}

}  // namespace

bool OrsRequestRoutine::Start(engine::Component& host, const OrsSettings& ors, const ServiceZoneSettings& zone,
                              std::optional<GeoPoint> player, std::optional<GeoPoint> target, Done onDone) {
  // Both conditions are needed: after ClearCalculating the flag is false while the old routine may
  // still be running, and Start must then go on and replace it.
  if (isCalculating_ && routeRoutine_.IsRunning()) return false;
  Stop();
  routeRoutine_ = host.StartRoutine(Run(ors, zone, player, target, std::move(onDone)));
  return true;
}

void OrsRequestRoutine::Stop() {
  // The routine ends before its exchange is cancelled, so it cannot poll a cancelled exchange and
  // report that as an outcome. Start and the destructor call this with nothing running too, so
  // each step has to tolerate an empty state.
  routeRoutine_.Stop();
  routeRoutine_ = {};
  if (exchange_) exchange_->Cancel();
  exchange_.reset();
  isCalculating_ = false;
}

// The outcome is built in place from the routine's temporary and stays valid
// whatever onDone does to that routine.
// NOLINTNEXTLINE(performance-unnecessary-value-param): callers pass temporaries; onDone may end their routine
void OrsRequestRoutine::Finish(const Done& onDone, OrsRouteOutcome outcome) {
  // The state is cleared before the callback because onDone may call Start, which refuses while
  // the flag is set and the routine runs. Clearing it afterwards would wipe the exchange of the
  // request just started.
  isCalculating_ = false;
  exchange_.reset();
  // The guide may start the next request from onDone; this routine is over.
  routeRoutine_ = {};
  if (onDone) onDone(outcome);
}

void OrsRequestRoutine::RegistrarFalloDeRuta(const OrsSettings& s, const std::string& causa) const {
  try {
    const int hoy = OrsBudget::OrsBudgetCount(engine::Time::utcNow());
    KemuDeviceMemory::Log(
        LineaFalloDeRuta(causa, hoy, s.maxOrsRequestsPerDevicePerDay, engine::NetworkReachability::Current()));
  } catch (...) {
    // A breadcrumb never costs the route.
  }
}

// Settings, points and callback are taken by value: the coroutine lives on after Start returns,
// and references to the caller's temporaries would dangle after the first suspension.
engine::Routine OrsRequestRoutine::Run(OrsSettings ors, ServiceZoneSettings zone, std::optional<GeoPoint> player,
                                       std::optional<GeoPoint> target, Done onDone) {
  isCalculating_ = true;
  lastRecalcTime = engine::Time::unscaledTime();
  // The order matters: the player must exist before the zone test dereferences it, and a player
  // outside the zone gets FueraDeZona even when the target is missing as well. These three
  // outcomes carry default points; the later ones carry start and end.
  if (!player) co_return Finish(onDone, Outcome(Kind::SinGps, UIStrings::Get("ruta.err_sin_gps")));
  if (zone.FueraDelRadioConMargen(*player)) co_return Finish(onDone, Outcome(Kind::FueraDeZona, ""));
  if (!target) co_return Finish(onDone, Outcome(Kind::SinCoords, UIStrings::Get("ruta.err_sin_coords")));
  const GeoPoint start = *player, end = *target;

  const auto request = BuildOrsRouteRequest(ors, start, end);
  if (!request) {
    engine::Log::Warning(std::string(kPrefijo) +
                         "Falta configurar orsApiKey (openrouteservice.org). Usando linea recta como respaldo.");
    co_return Finish(onDone, Outcome(Kind::SinApiKey, UIStrings::Get("ruta.err_sin_api_key"), start, end));
  }
  if (!OrsBudget::OrsBudgetAvailable(ors.maxOrsRequestsPerDevicePerDay, engine::Time::utcNow())) {
    LastRouteFailureKind = RouteFailureKind::Presupuesto;
    const std::string max = std::to_string(ors.maxOrsRequestsPerDevicePerDay);
    RegistrarFalloDeRuta(ors, "tope diario por dispositivo alcanzado (" +
                                  std::to_string(OrsBudget::OrsBudgetCount(engine::Time::utcNow())) + "/" + max + ")");
    co_return Finish(onDone, Outcome(Kind::Fallo, UIStrings::Format("ruta.err_tope_diario", {max}), start, end));
  }

  const double limit = OrsTimeLimitSeconds(ors);
  try {
    // An exception that left the coroutine here would skip Finish, so it becomes an ordinary
    // failure: the flag is cleared and onDone still hears of it.
    exchange_ = SendOrsViaHttpClientAsync(request->url, request->body, request->headers, limit);
  } catch (...) {
    co_return Finish(onDone, Outcome(Kind::Fallo,
                                     "Fallo inesperado preparando la peticion de ruta (" +
                                         GetFullExceptionChain(std::current_exception()) + ")",
                                     start, end));
  }
  if (!exchange_)
    co_return Finish(
        onDone, Outcome(Kind::Fallo, "Fallo inesperado preparando la peticion de ruta (httpTask nulo)", start, end));

  for (;;) {
    // The first poll comes in the same frame as the send. Unscaled time keeps the wait independent
    // of the game's time scale.
    const OrsExchange::Espera espera = exchange_->Poll(engine::Time::unscaledDeltaTime());
    if (espera == OrsExchange::Espera::Terminado) break;
    if (espera == OrsExchange::Espera::Abandonado) {
      LastRouteFailureKind = RouteFailureKind::Timeout;
      // The text names the exchange's own limit, 8 s with the default settings, although the wait
      // ends somewhat later than that.
      const std::string t = SinDecimales(limit);
      RegistrarFalloDeRuta(ors, "timeout de " + t + " s");
      co_return Finish(onDone, Outcome(Kind::Fallo, UIStrings::Format("ruta.err_timeout", {t}), start, end));
    }
    co_await engine::NextFrame{};
  }
  // The answer is read in full before Finish drops the exchange it comes from.
  co_return Finish(onDone, LeerRespuesta(ors, exchange_->result(), start, end));
}

OrsRouteOutcome OrsRequestRoutine::LeerRespuesta(const OrsSettings& ors, const OrsHttpResult& result, GeoPoint start,
                                                 GeoPoint end) {
  // The outcome starts as a failure and turns into Exito only at the very end, so an early return
  // needs to set no more than its message.
  OrsRouteOutcome o = Outcome(Kind::Fallo, "", start, end);
  const OrsOutcomeReading reading = LeerResultadoOrs(result);
  // Charged before the answer is judged, so an answered request counts even if its route proves
  // unusable, and the count in the failure line below already includes it.
  if (reading.contarEnPresupuesto) OrsBudget::OrsBudgetRegister(engine::Time::utcNow());
  if (reading.reportarTrafico) ConnectivityService::ReportarTraficoOk();
  engine::Log::Info(OrsExchangeLogLine(result));
  if (!reading.exito) {
    if (reading.claveRechazada) engine::Log::Error(OrsClaveRechazadaLog(reading.error));
    LastRouteFailureKind = reading.kind;
    RegistrarFalloDeRuta(ors, std::string(RouteFailureKindText(reading.kind)) + ": " + reading.error);
    o.message = UIStrings::Format("ruta.err_sin_ruta", {reading.error});
    return o;
  }
  OrsRouteParse parse = ParseOrsRoute(result.text);
  if (parse.status == OrsRouteStatus::Ilegible) {
    engine::Log::Error(std::string(kPrefijo) + "Excepcion procesando la ruta de ORS: " + parse.error);
    o.message = "Error al procesar la ruta por calles: " + parse.error;
    return o;
  }
  if (!parse.ok()) {
    o.message = "Respuesta de ORS sin geometria de ruta valida.";
    return o;
  }
  // This must come before the move on the next line, which hands parse's points over to the
  // outcome.
  o.namedStreetPolylines = ExtractNamedStreetPolylines(result.text, parse.points);
  o.route = std::move(parse);
  o.kind = Kind::Exito;
  LastRouteFailureKind = RouteFailureKind::Ninguno;
  return o;
}

}  // namespace kemu
