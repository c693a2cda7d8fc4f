#pragma once
// What the route guide makes of a finished exchange: success or failure, its
// kind, whether it counts against the daily budget and proves traffic, and the
// texts it logs. Kinds come from the HTTP status and the transport outcome,
// never from searching the error text: a 404 page that mentions "401" is a
// server error, not a refused key.

#include <string>

#include "engine/net/network_reachability.h"
#include "game/routes/ors_exchange.h"
#include "game/routes/route_failure_kind.h"

namespace kemu {

struct OrsOutcomeReading {
  bool exito = false;                                 // a 2xx with a body: parse it as a route
  bool contarEnPresupuesto = false;                   // the server answered with a body or an error status
  bool reportarTrafico = false;                       // the server answered: ConnectivityService::ReportarTraficoOk
  bool claveRechazada = false;                        // 401/403/429: log OrsClaveRechazadaLog
  RouteFailureKind kind = RouteFailureKind::Ninguno;  // Ninguno on success
  std::string error;  // the failure's text E ("respuesta vacia" when none); empty on success
};

// The failure kind of a finished exchange that is not a success.
RouteFailureKind ClasificarFalloOrs(const OrsHttpResult& result);

OrsOutcomeReading LeerResultadoOrs(const OrsHttpResult& result);

// "[RouteGuideManager] ORS request (HttpClient) -> ok=True error=(ninguno) bodyLen=123"
std::string OrsExchangeLogLine(const OrsHttpResult& result);

// The error logged when the service refuses the key or its quota.
std::string OrsClaveRechazadaLog(const std::string& error);

// The forensic line of a failed route request (for KemuDeviceMemory::Log):
// "RUTA fallo ORS -> <causa> | tope hoy <count>/<max> | red=<reachability>".
std::string LineaFalloDeRuta(const std::string& causa, int countHoy, int maxPorDia, engine::Reachability red);

}  // namespace kemu
